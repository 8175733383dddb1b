// Reading the machine's interfaces, the watcher (threaded or polled), the front-end's value, and
// the answer the game sees.
#include "platform/network/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <map>

#include "platform/engine/Log.h"

namespace Engine::Network {

namespace {

constexpr std::array<std::string_view, 5> CARRIER_PREFIXES = {"wwan", "wwp", "rmnet", "ppp", "ccmni"};

bool IsCarrierLink(std::string_view name) {
    return std::any_of(CARRIER_PREFIXES.begin(), CARRIER_PREFIXES.end(),
                       [name](std::string_view prefix) { return name.substr(0, prefix.size()) == prefix; });
}

// Main-thread state of what the game sees.
struct State {
    std::optional<NetworkReachability> override;
    std::unique_ptr<ReachabilitySource> source;
    std::optional<NetworkReachability> lastSeen;
};

State& Shared() {
    static State state;
    return state;
}

} // namespace

std::string_view ReachabilityName(NetworkReachability value) {
    switch (value) {
    case NetworkReachability::NotReachable: return "NotReachable";
    case NetworkReachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
    case NetworkReachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
    }
    return "NotReachable";
}

NetworkReachability Classify(const std::vector<InterfaceInfo>& interfaces) {
    bool carrier = false;
    for (const InterfaceInfo& i : interfaces) {
        if (i.loopback || !i.up || !i.hasAddress) continue;
        if (!IsCarrierLink(i.name)) return NetworkReachability::ReachableViaLocalAreaNetwork;
        carrier = true;
    }
    return carrier ? NetworkReachability::ReachableViaCarrierDataNetwork : NetworkReachability::NotReachable;
}

std::vector<InterfaceInfo> ReadInterfaces() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    // The system lists an interface once per address (and once for its link); fold by name.
    std::map<std::string, InterfaceInfo> byName;
    for (ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
        if (a->ifa_name == nullptr) continue;
        InterfaceInfo& info = byName[a->ifa_name];
        info.name = a->ifa_name;
        info.up = (a->ifa_flags & IFF_UP) != 0 && (a->ifa_flags & IFF_RUNNING) != 0;
        info.loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
        if (a->ifa_addr != nullptr && (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6))
            info.hasAddress = true;
    }
    freeifaddrs(list);
    std::vector<InterfaceInfo> out;
    for (auto& [name, info] : byName) out.push_back(std::move(info));
    return out;
}

InterfaceWatcher::InterfaceWatcher(std::chrono::milliseconds period, Reader read, bool thread)
    : _read(std::move(read)), _period(period) {
    Read();
    if (thread) _thread = std::thread([this] { Run(); });
}

InterfaceWatcher::~InterfaceWatcher() {
    if (!_thread.joinable()) return;
    {
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _wake.notify_all();
    _thread.join();
}

void InterfaceWatcher::Read() {
    _latest.store(Classify(_read()), std::memory_order_relaxed);
    _reads.fetch_add(1);
    _lastRead = Clock::now();
}

NetworkReachability InterfaceWatcher::Latest() {
    // Without a thread, the frame that asks after the period re-reads (a short system call).
    if (!_thread.joinable() && Clock::now() - _lastRead >= _period) Read();
    return _latest.load(std::memory_order_relaxed);
}

void InterfaceWatcher::Run() {
    while (true) {
        {
            std::unique_lock lock(_mutex);
            if (_wake.wait_for(lock, _period, [this] { return _stop; })) return;
        }
        _latest.store(Classify(_read()), std::memory_order_relaxed);
        _reads.fetch_add(1);
    }
}

NetworkReachability Reachability::Seen() {
    State& s = Shared();
    if (s.override) return *s.override;
    if (s.source) return s.source->Latest();
    return NetworkReachability::ReachableViaLocalAreaNetwork;
}

void Reachability::Report(const std::string& source) {
    State& s = Shared();
    NetworkReachability now = Seen();
    if (s.lastSeen == now) return;
    bool first = !s.lastSeen;
    s.lastSeen = now;
    Changed.Invoke(now, first ? std::string("start") : source);
}

NetworkReachability Reachability::Current() {
    State& s = Shared();
    Report(s.source ? std::string(s.source->Name()) : std::string("interfaces"));
    return Seen();
}

void Reachability::SetOverride(std::optional<NetworkReachability> value, const std::string& source) {
    Shared().override = value;
    Report(source);
}

std::optional<NetworkReachability> Reachability::Override() { return Shared().override; }

void Reachability::Follow(std::unique_ptr<ReachabilitySource> source) { Shared().source = std::move(source); }

void Reachability::WatchInterfaces(std::chrono::milliseconds period, bool workerThread) {
    Follow(std::make_unique<InterfaceWatcher>(period, ReadInterfaces, workerThread));
}

void Reachability::FollowFrontEnd(NetworkReachability initial) { Follow(std::make_unique<FrontEndValue>(initial)); }

void Reachability::SetFrontEndValue(NetworkReachability value) {
    auto* frontEnd = dynamic_cast<FrontEndValue*>(Shared().source.get());
    if (!frontEnd) {
        Log::Error("Reachability: a front-end value was set, but the game follows no front-end value "
                   "(call FollowFrontEnd first); ignored");
        return;
    }
    frontEnd->Set(value);
    Report(std::string(frontEnd->Name()));
}

void Reachability::Reset() {
    State& s = Shared();
    s.override.reset();
    s.source.reset();
    s.lastSeen.reset();
}

} // namespace Engine::Network
