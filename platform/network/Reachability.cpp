// Reading the machine's interfaces, the watcher (threaded or polled), the front-end's value, and
// the answer the game sees.
#include "platform/network/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#if defined(__linux__)
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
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

InterfaceWatcher::InterfaceWatcher(std::chrono::milliseconds period, Reader read, bool thread, bool onChange)
    : _read(std::move(read)), _period(period) {
#if defined(__linux__)
    // The system announces changes of links and addresses on a route socket. Listening starts
    // before the first read, so that a change made meanwhile is heard, not missed.
    if (thread && onChange) {
        _announcements = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
        sockaddr_nl local{};
        local.nl_family = AF_NETLINK;
        local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
        if (_announcements >= 0 &&
            (bind(_announcements, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 || pipe(_stopPipe) != 0)) {
            close(_announcements);
            _announcements = -1;
        }
    }
#else
    (void)onChange;
    (void)_stopPipe;  // no announcements to stop waiting for
#endif
    Read();
    if (thread) _thread = std::thread([this] { FollowsAnnouncements() ? RunOnAnnouncements() : Run(); });
}

InterfaceWatcher::~InterfaceWatcher() {
    if (_thread.joinable()) {
        {
            std::lock_guard lock(_mutex);
            _stop = true;
        }
        _wake.notify_all();
#if defined(__linux__)
        if (_stopPipe[1] >= 0) {
            char byte = 0;
            ssize_t written = write(_stopPipe[1], &byte, 1);
            (void)written;  // nothing else is written to it: the byte always fits
        }
#endif
        _thread.join();
    }
#if defined(__linux__)
    for (int fd : {_announcements, _stopPipe[0], _stopPipe[1]})
        if (fd >= 0) close(fd);
#endif
}

void InterfaceWatcher::RunOnAnnouncements() {
#if defined(__linux__)
    // What an announcement says doesn't matter, only that something changed: each burst of them
    // (an address comes with its link's news) is drained, then the interfaces are read once.
    alignas(8) char buffer[8192];
    pollfd waits[2] = {{_announcements, POLLIN, 0}, {_stopPipe[0], POLLIN, 0}};
    while (true) {
        if (poll(waits, 2, -1) < 0) continue;  // interrupted by a signal
        if (waits[1].revents != 0) return;
        bool changed = false;
        while (true) {
            ssize_t got = recv(_announcements, buffer, sizeof buffer, MSG_DONTWAIT);
            // Announcements lost to a full buffer are a change as well.
            if (got < 0 && errno == ENOBUFS) {
                changed = true;
                continue;
            }
            if (got <= 0) break;
            changed = true;
        }
        if (!changed) continue;
        _latest.store(Classify(_read()), std::memory_order_relaxed);
        _reads.fetch_add(1);
    }
#endif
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
    Follow(std::make_unique<InterfaceWatcher>(period, ReadInterfaces, workerThread, true));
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
