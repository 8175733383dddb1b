// Development builds: the N key turns the network off and back to the machine's own state, so
// the offline pop-up can be tried in the window.
#pragma once

#include "platform/engine/Engine.h"

namespace NuvraGameKit::Offline {

class NetworkKeyToggle : public Engine::Component {
public:
    static constexpr const char* KEY = "N";
    void Update() override;
};

} // namespace NuvraGameKit::Offline
