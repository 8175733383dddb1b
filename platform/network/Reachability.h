// The device's network reachability: the machine's own interfaces, watched on a worker thread,
// or an answer set by a playtest script or a development key that overrides them.
//
// Contract: Current(), SetOverride() and the Changed listeners belong to the main thread. The
// watcher's thread only stores its latest answer, so reading it never blocks a frame. Without a
// watcher and without an override the device counts as reachable through a local network (the
// headless front-end and the tests, where scripts decide).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/engine/Event.h"

namespace Engine::Network {

enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,  // a mobile data link
    ReachableViaLocalAreaNetwork,    // wired or wireless local network
};

std::string_view ReachabilityName(NetworkReachability value);

// One network interface of the machine, as the system lists it.
struct InterfaceInfo {
    std::string name;
    bool up = false;          // administratively up and running (the link has a carrier)
    bool loopback = false;
    bool hasAddress = false;  // an IPv4 or IPv6 address is assigned
};

// Any interface other than loopback that is up and has an address makes the machine reachable:
// through the carrier network when it is a mobile data link (wwan*, wwp*, rmnet*, ppp*, ccmni*)
// and no local one is there, through the local network otherwise.
NetworkReachability Classify(const std::vector<InterfaceInfo>& interfaces);
// The machine's interfaces now (empty when the system can't list them).
std::vector<InterfaceInfo> ReadInterfaces();

// Re-reads the interfaces every `period` on a thread of its own and keeps the last answer. The
// first answer is read before the constructor returns, so the first frame already knows it.
class InterfaceWatcher {
public:
    using Reader = std::function<std::vector<InterfaceInfo>()>;
    explicit InterfaceWatcher(std::chrono::milliseconds period, Reader read = ReadInterfaces);
    ~InterfaceWatcher();
    InterfaceWatcher(const InterfaceWatcher&) = delete;
    InterfaceWatcher& operator=(const InterfaceWatcher&) = delete;

    NetworkReachability Latest() const { return _latest.load(std::memory_order_relaxed); }
    // How many answers the thread has stored (the constructor's first one included).
    int Reads() const { return _reads.load(); }

private:
    void Run();

    Reader _read;
    std::chrono::milliseconds _period;
    std::atomic<NetworkReachability> _latest{NetworkReachability::NotReachable};
    std::atomic<int> _reads{0};
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stop = false;
    std::thread _thread;
};

class Reachability {
public:
    // The answer the game sees: the override when one is set, else the watcher's, else reachable.
    // Raises Changed (source "interfaces") when the watcher's answer differs from the last one
    // the game saw.
    static NetworkReachability Current();
    // Sets (or, with nullopt, clears) the override; raises Changed with `source` when what the
    // game sees changes.
    static void SetOverride(std::optional<NetworkReachability> value, const std::string& source);
    static std::optional<NetworkReachability> Override();
    // Starts watching the machine's interfaces (the window front-end does).
    static void WatchInterfaces(std::chrono::milliseconds period = std::chrono::milliseconds(500));
    // No override and no watcher: back to the default of a fresh run.
    static void Reset();

    // (what the game now sees, what made it change: "start" for the first answer of a run, then
    // "script", "key" or "interfaces").
    static inline Event<NetworkReachability, const std::string&> Changed;

private:
    static NetworkReachability Seen();
    static void Report(const std::string& source);
};

} // namespace Engine::Network
