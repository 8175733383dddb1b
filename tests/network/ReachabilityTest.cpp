// Network reachability: the interface rules, the watcher thread's cached answer, and the answer
// the game sees with its override and change events.
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/network/Reachability.h"

namespace {

using Engine::Network::Classify;
using Engine::Network::InterfaceInfo;
using Engine::Network::InterfaceWatcher;
using Engine::Network::NetworkReachability;
using Engine::Network::Reachability;

// Checks how a list of network interfaces becomes one answer, from the bare rule up to the value
// the game sees. A table of hand-made lists goes through Classify, and ReadInterfaces runs against
// the real machine. The InterfaceWatcher tests pass in their own reader, so they decide what it
// finds and can tell how often or on which thread it ran. Reachability keeps static state shared
// by the whole process, so its fixture resets it around each test and records the change events in
// order.
struct ClassifyCase {
    const char* name;
    std::vector<InterfaceInfo> interfaces;
    NetworkReachability expected;
};

// GoogleTest finds this by argument lookup and prints the case's name in a failure instead of its
// raw bytes.
void PrintTo(const ClassifyCase& c, std::ostream* os) { *os << c.name; }

class ClassifyTest : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(ClassifyTest, GivesTheAnswerOfTheInterfacesThatCount) {
    EXPECT_EQ(Classify(GetParam().interfaces), GetParam().expected);
}

// The fields are, in order, the name, whether it is up, whether it is loopback, and whether it has
// an address.
const InterfaceInfo LOOPBACK{"lo", true, true, true};
const InterfaceInfo ETHERNET{"eth0", true, false, true};
const InterfaceInfo WIFI_DOWN{"wlan0", false, false, true};
// Up but without an address; WIFI_DOWN is the reverse. Each fails one condition alone, so the
// table shows that both are needed.
const InterfaceInfo WIFI_NO_ADDRESS{"wlan0", true, false, false};
const InterfaceInfo MOBILE{"rmnet0", true, false, true};
// In systemd's naming, ww marks a mobile modem and the rest gives its place on the bus, so only
// the start of such a name can be relied on.
const InterfaceInfo MODEM{"wwp0s20f0u6", true, false, true};

// In the last case the mobile interface is listed first, so the local network must win by its kind
// and not by its place in the list. The names become part of the test names, which is why they
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Interfaces, ClassifyTest,
    ::testing::Values(ClassifyCase{"nothing_listed", {}, NetworkReachability::NotReachable},
                      ClassifyCase{"loopback_only", {LOOPBACK}, NetworkReachability::NotReachable},
                      ClassifyCase{"down_or_without_address", {LOOPBACK, WIFI_DOWN, WIFI_NO_ADDRESS},
                                   NetworkReachability::NotReachable},
                      ClassifyCase{"ethernet_up", {LOOPBACK, ETHERNET}, NetworkReachability::ReachableViaLocalAreaNetwork},
                      ClassifyCase{"mobile_data_only", {LOOPBACK, MOBILE}, NetworkReachability::ReachableViaCarrierDataNetwork},
                      ClassifyCase{"modem_named_by_bus", {MODEM}, NetworkReachability::ReachableViaCarrierDataNetwork},
                      ClassifyCase{"local_network_wins_over_mobile", {MOBILE, ETHERNET},
                                   NetworkReachability::ReachableViaLocalAreaNetwork}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadInterfaces, ListsLoopbackOnceAsLoopback) {
    // Every Linux machine has a loopback interface; the system lists it once per address.
    auto interfaces = Engine::Network::ReadInterfaces();
    int loopbacks = 0;
    for (const auto& i : interfaces) loopbacks += i.loopback ? 1 : 0;
    EXPECT_GE(loopbacks, 1);
    // Compares each pair of names once. An interface with both an IPv4 and an IPv6 address must
    // come out as one entry, not two.
    for (size_t a = 0; a < interfaces.size(); ++a)
        for (size_t b = a + 1; b < interfaces.size(); ++b) EXPECT_NE(interfaces[a].name, interfaces[b].name);
}

TEST(InterfaceWatcher, KnowsTheFirstAnswerAtOnceAndFollowsLaterOnes) {
    // Atomic because the watcher's thread reads it while the test writes it. It is declared before
    // the watcher, so it outlives the thread that holds a reference to it.
    std::atomic<bool> online{false};
    InterfaceWatcher watcher(std::chrono::milliseconds(1), [&online] {
        return online ? std::vector<InterfaceInfo>{ETHERNET} : std::vector<InterfaceInfo>{LOOPBACK};
    });
    // Asked without any wait: the first answer has to come from a real read, as a default of
    // reachable would fail here.
    EXPECT_EQ(watcher.Latest(), NetworkReachability::NotReachable);
    // A read already running now may still return the loopback list. It would finish as seen + 1,
    // so only at seen + 2 has a read surely begun after the change.
    online = true;
    // Wait for a read that started after the change.
    int seen = watcher.Reads();
    while (watcher.Reads() < seen + 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(watcher.Latest(), NetworkReachability::ReachableViaLocalAreaNetwork);
}

// Following the system's announcements, a watcher whose period passes many times over reads
// no more than its first answer while nothing is announced, and stops at once when destroyed.
TEST(InterfaceWatcher, OnAnnouncementsReadsNothingWhileNothingChanges) {
    std::atomic<int> reads{0};
    {
        // The inner scope destroys the watcher before the reads are counted, so no late read can
        // change the total.
        InterfaceWatcher watcher(
            std::chrono::milliseconds(1),
            [&reads] {
                ++reads;
                return std::vector<InterfaceInfo>{ETHERNET};
            },
            true, true);
        // The skip leaves the whole test, so the count below is not checked on a system without
        // announcements.
        if (!watcher.FollowsAnnouncements()) GTEST_SKIP() << "this system announces no interface changes";
        // About thirty periods of 1 ms: a watcher that polled would have read many times by now.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(watcher.Latest(), NetworkReachability::ReachableViaLocalAreaNetwork);
    }
    EXPECT_EQ(reads.load(), 1);
}

// Without a thread the watcher re-reads on the asking thread, once its period has passed.
TEST(InterfaceWatcher, WithoutAThreadReReadsWhenAskedAfterThePeriod) {
    // A plain bool is enough, since the reader runs on the test's own thread.
    bool online = false;
    std::thread::id reader;
    InterfaceWatcher watcher(
        std::chrono::milliseconds(2),
        [&] {
            reader = std::this_thread::get_id();
            return online ? std::vector<InterfaceInfo>{ETHERNET} : std::vector<InterfaceInfo>{LOOPBACK};
        },
        false);
    EXPECT_EQ(watcher.Latest(), NetworkReachability::NotReachable);
    online = true;
    // The first read already counts as 1, so 2 means one re-read. Latest is called in the loop for
    // its side effect: with no thread, nothing else would read again and the loop would not end.
    // The sleep is shorter than the 2 ms period, so a call may come too early and read nothing.
    while (watcher.Reads() < 2) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        (void)watcher.Latest();
    }
    EXPECT_EQ(watcher.Latest(), NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(reader, std::this_thread::get_id()) << "read on the asking thread";
}

class ReachabilityTest : public ::testing::Test {
protected:
    ReachabilityTest() {
        // Reset comes before the listener is added, so the test starts without an override or a
        // source left from an earlier one.
        Reachability::Reset();
        _listener = Reachability::Changed.Add(
            [this](NetworkReachability v, const std::string& source) { events.emplace_back(v, source); });
    }
    ~ReachabilityTest() override {
        // The listener captures this and Changed is static, so it has to go before the fixture
        // does. Removing it first also keeps the reset out of the events.
        Reachability::Changed.Remove(_listener);
        Reachability::Reset();
    }
    std::vector<std::pair<NetworkReachability, std::string>> events;

private:
    int _listener;
};

TEST_F(ReachabilityTest, WithoutWatcherOrOverrideIsReachableAndReportsOnlyChanges) {
    EXPECT_EQ(Reachability::Current(), NetworkReachability::ReachableViaLocalAreaNetwork);
    // The second question gets the same answer and adds no event; only the first one reports, as
    // "start".
    EXPECT_EQ(Reachability::Current(), NetworkReachability::ReachableViaLocalAreaNetwork);
    Reachability::SetOverride(NetworkReachability::NotReachable, "script");
    // The same override again changes nothing, so "script" appears once in the expected list.
    Reachability::SetOverride(NetworkReachability::NotReachable, "script");
    EXPECT_EQ(Reachability::Current(), NetworkReachability::NotReachable);
    // An empty value lifts the override. The event carries the source of this call, not that of
    // the call which set it.
    Reachability::SetOverride(std::nullopt, "key");
    EXPECT_EQ(Reachability::Current(), NetworkReachability::ReachableViaLocalAreaNetwork);
    std::vector<std::pair<NetworkReachability, std::string>> expected = {
        {NetworkReachability::ReachableViaLocalAreaNetwork, "start"},
        {NetworkReachability::NotReachable, "script"},
        {NetworkReachability::ReachableViaLocalAreaNetwork, "key"},
    };
    EXPECT_EQ(events, expected);
}

TEST_F(ReachabilityTest, OverrideHidesTheInterfacesUntilCleared) {
    Reachability::WatchInterfaces(std::chrono::milliseconds(50));
    // The real answer depends on the machine, so it is kept for comparison rather than assumed.
    // The test holds on an offline machine too.
    NetworkReachability machine = Reachability::Current();
    Reachability::SetOverride(NetworkReachability::NotReachable, "key");
    EXPECT_EQ(Reachability::Current(), NetworkReachability::NotReachable);
    Reachability::SetOverride(std::nullopt, "key");
    EXPECT_EQ(Reachability::Current(), machine);
}

// A front-end's value (a page's navigator.onLine) is followed as the interfaces are; a script's
// override still wins; setting a value the game does not follow is refused with an error line.
TEST_F(ReachabilityTest, AFrontEndValueIsFollowedAndTheOverrideStillWins) {
    Engine::LogCapture log;
    Reachability::SetFrontEndValue(NetworkReachability::NotReachable);
    EXPECT_EQ(log.Errors().size(), 1u) << "no front-end value is followed yet";
    EXPECT_EQ(Reachability::Current(), NetworkReachability::ReachableViaLocalAreaNetwork);

    // Starts from the value the game already sees, so following the front-end adds no event of its
    // own.
    Reachability::FollowFrontEnd(NetworkReachability::ReachableViaLocalAreaNetwork);
    Reachability::SetFrontEndValue(NetworkReachability::NotReachable);
    EXPECT_EQ(Reachability::Current(), NetworkReachability::NotReachable);
    Reachability::SetOverride(NetworkReachability::ReachableViaLocalAreaNetwork, "script");
    // These two values change only what lies under the override. Neither raises an event, and the
    // last one, not reachable, is what shows once the override goes.
    Reachability::SetFrontEndValue(NetworkReachability::ReachableViaLocalAreaNetwork);
    Reachability::SetFrontEndValue(NetworkReachability::NotReachable);
    EXPECT_EQ(Reachability::Current(), NetworkReachability::ReachableViaLocalAreaNetwork) << "the override wins";
    // Lifting the override uncovers the stored value, so the change to not reachable is reported
    // with the source "script", although the front-end set it.
    Reachability::SetOverride(std::nullopt, "script");
    Reachability::SetFrontEndValue(NetworkReachability::ReachableViaLocalAreaNetwork);
    std::vector<std::pair<NetworkReachability, std::string>> expected = {
        {NetworkReachability::ReachableViaLocalAreaNetwork, "start"},
        {NetworkReachability::NotReachable, "front-end"},
        {NetworkReachability::ReachableViaLocalAreaNetwork, "script"},
        {NetworkReachability::NotReachable, "script"},
        {NetworkReachability::ReachableViaLocalAreaNetwork, "front-end"},
    };
    EXPECT_EQ(events, expected);
    // Still the one error from the refused call at the start: the later values were accepted, even
    // those hidden by the override.
    EXPECT_EQ(log.Errors().size(), 1u);
}

} // namespace
