// The development key that forces the network off and on.
#include "services/offline/NetworkKeyToggle.h"

#include "platform/network/Reachability.h"

namespace NuvraGameKit::Offline {

using Engine::Network::NetworkReachability;
using Engine::Network::Reachability;

// Goes through the frame's key events and flips the network override on each one matching KEY.
void NetworkKeyToggle::Update() {
    for (const Engine::KeyEvent& key : runtime().FrameKeyEvents()) {
        if (key.key != KEY) continue;
        // Read again for each event, so two matches in one frame undo each other.
        bool forcedOff = Reachability::Override() == NetworkReachability::NotReachable;
        // An empty optional lifts the override.
        Reachability::SetOverride(forcedOff ? std::nullopt : std::optional(NetworkReachability::NotReachable), "key");
        Engine::Log::Info(forcedOff ? "Network: back to the machine's own state" : "Network: forced off");
    }
}

} // namespace NuvraGameKit::Offline
