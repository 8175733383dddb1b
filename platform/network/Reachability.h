// The device's network reachability: the machine's own interfaces (watched on a worker thread,
// or re-read on the frame loop where the game may start no threads), or a value the front-end
// sets from what its platform says (a page's navigator.onLine), behind one source interface;
// and an answer set by a playtest script or a development key that overrides either.
//
// Contract: Current(), SetOverride(), SetFrontEndValue() and the Changed listeners belong to the
// main thread. A watcher's thread only stores its latest answer, so reading it never blocks a
// frame. Without a source and without an override the device counts as reachable through a
// local network (the headless front-end and the tests, where scripts decide).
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

// Where the device's own answer comes from when no override is set. Latest() is asked on the
// main thread.
class ReachabilitySource {
public:
    virtual ~ReachabilitySource() = default;
    virtual NetworkReachability Latest() = 0;
    // The `source` that Changed names when this source's answer changes.
    virtual std::string_view Name() const = 0;
};

// Re-reads the interfaces every `period`: on a thread of its own, or, without `thread`, inside
// Latest() on the caller's thread once `period` has passed since the last read. The first answer
// is read before the constructor returns, so the first frame already knows it. With `onChange`
// (the machine's own interfaces), a thread that can hear the system announce a change of link
// or address re-reads only then, so that a steady game reads (and allocates) nothing; where the
// system can't say, it reads every `period` as before.
class InterfaceWatcher final : public ReachabilitySource {
public:
    using Reader = std::function<std::vector<InterfaceInfo>()>;
    explicit InterfaceWatcher(std::chrono::milliseconds period, Reader read = ReadInterfaces, bool thread = true,
                              bool onChange = false);
    ~InterfaceWatcher() override;
    InterfaceWatcher(const InterfaceWatcher&) = delete;
    InterfaceWatcher& operator=(const InterfaceWatcher&) = delete;

    NetworkReachability Latest() override;
    std::string_view Name() const override { return "interfaces"; }
    // How many answers have been stored (the constructor's first one included).
    int Reads() const { return _reads.load(); }
    // True when the thread re-reads on the system's announcements instead of every period.
    bool FollowsAnnouncements() const { return _announcements >= 0; }

private:
    using Clock = std::chrono::steady_clock;
    void Run();
    void RunOnAnnouncements();
    void Read();

    Reader _read;
    std::chrono::milliseconds _period;
    std::atomic<NetworkReachability> _latest{NetworkReachability::NotReachable};
    std::atomic<int> _reads{0};
    Clock::time_point _lastRead;  // without a thread
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stop = false;
    int _announcements = -1;   // the system's change announcements, when heard
    int _stopPipe[2] = {-1, -1};  // wakes the announcement wait to stop
    std::thread _thread;
};

// The answer a front-end sets from what its platform tells it (a page's navigator.onLine and its
// online / offline events). Any thread may set it.
class FrontEndValue final : public ReachabilitySource {
public:
    explicit FrontEndValue(NetworkReachability initial) : _value(initial) {}
    void Set(NetworkReachability value) { _value.store(value); }
    NetworkReachability Latest() override { return _value.load(); }
    std::string_view Name() const override { return "front-end"; }

private:
    std::atomic<NetworkReachability> _value;
};

class Reachability {
public:
    // The answer the game sees: the override when one is set, else the source's, else reachable.
    // Raises Changed (with the source's name) when the source's answer differs from the last one
    // the game saw.
    static NetworkReachability Current();
    // Sets (or, with nullopt, clears) the override; raises Changed with `source` when what the
    // game sees changes.
    static void SetOverride(std::optional<NetworkReachability> value, const std::string& source);
    static std::optional<NetworkReachability> Override();
    // Follows `source` in place of the one before.
    static void Follow(std::unique_ptr<ReachabilitySource> source);
    // Follows the machine's interfaces (the window front-end does), re-read on a worker thread or,
    // without `workerThread`, on the frame loop as the game asks.
    static void WatchInterfaces(std::chrono::milliseconds period = std::chrono::milliseconds(500),
                                bool workerThread = true);
    // Follows a value the front-end sets, starting at `initial` (a browser page's navigator.onLine).
    static void FollowFrontEnd(NetworkReachability initial);
    // Sets that value and raises Changed (source "front-end") when what the game sees changes.
    // Logs and does nothing unless FollowFrontEnd was called.
    static void SetFrontEndValue(NetworkReachability value);
    // No override and no source: back to the default of a fresh run.
    static void Reset();

    // (what the game now sees, what made it change: "start" for the first answer of a run, then
    // "script", "key", "interfaces" or "front-end").
    static inline Event<NetworkReachability, const std::string&> Changed;

private:
    static NetworkReachability Seen();
    static void Report(const std::string& source);
};

} // namespace Engine::Network
