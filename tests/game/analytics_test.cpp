// The analytics bootstrap and logger: events wait for the client's check, arrive at once when it
// has passed, never arrive after a failed one; parameters, the debug log and the level events.
#include <string>
#include <vector>

#include "GameFixture.h"
#include "platform/analytics/AnalyticsClient.h"
#include "services/analytics/AnalyticsKit.h"
#include "services/analytics/FirebaseKit.h"

namespace {

using Engine::Analytics::CheckFault;
using Engine::Analytics::Client;
using Engine::Analytics::Config;
using Engine::Analytics::DependencyStatus;
using Engine::Analytics::Parameter;
using Engine::Analytics::Record;
using Engine::Analytics::RecordKind;
using NuvraGameKit::Analytics::AnalyticsEvent;
using NuvraGameKit::Analytics::AnalyticsKit;
using NuvraGameKit::Analytics::AnalyticsParameter;
using NuvraGameKit::Analytics::ParameterList;
using NuvraGameKit::Firebase::FirebaseKit;

// A bare runtime with the kit over a client of the test's own, whose check completes inside the
// call that starts it.
class AnalyticsTest : public ::testing::Test {
protected:
    AnalyticsTest() : backend(runtime), folder("analytics") { Engine::Log::SetEcho(false); }
    ~AnalyticsTest() override {
        // Shut down first, so the kit goes away while the client it worked with is still
        // installed. The debug flag and the shared client are static and would otherwise carry
        // over into the next test.
        runtime.Shutdown();
        AnalyticsKit::DebugLogEnabled = false;
        Client::InstallShared(std::make_unique<Client>(Config{}, folder.Path()));
    }

    void InstallClient(Config config) {
        // Replaces whatever the caller set. The parameter is a copy, so the caller's own config
        // stays unchanged.
        config.DeliveredOn = Engine::Analytics::Delivery::Immediate;
        Client::InstallShared(std::make_unique<Client>(config, folder.Path()));
    }
    // The component belongs to the runtime's object, so kit is valid until the runtime shuts down.
    void StartKit() { kit = runtime.CreateObject("FirebaseKit")->AddComponent<FirebaseKit>(); }
    // A client whose check passes, and the frame that hands the result to the kit.
    void Ready() {
        InstallClient({});
        StartKit();
        backend.Advance(1);
        // A failed ASSERT in a helper leaves just the helper; the test that called Ready carries
        // on.
        ASSERT_TRUE(kit->IsReady());
    }

    // Drops records of other kinds and returns copies, so a result stays as it was while the
    // client records more.
    static std::vector<Record> Events() {
        std::vector<Record> events;
        for (const Record& r : Client::Shared().Records()) {
            if (r.Kind == RecordKind::Event) events.push_back(r);
        }
        return events;
    }
    // Inside these tests this hides the free function of the same name from the fixture header.
    static std::vector<std::string> EventNames() {
        std::vector<std::string> names;
        for (const Record& r : Events()) names.push_back(r.Name);
        return names;
    }

    // Must stay above backend, which is constructed from it: members are built in the order of
    // their declaration.
    Engine::Runtime runtime;
    Engine::HeadlessBackend backend;
    TempFolder folder;
    FirebaseKit* kit = nullptr;
};

// ---- Waiting for the client -------------------------------------------------------------

TEST_F(AnalyticsTest, EventsLoggedDuringTheCheckArriveOnTheFirstFrameAfterIt) {
    InstallClient({});
    StartKit();
    // The check has completed on the client's side; the kit hears of it on the next frame.
    EXPECT_FALSE(kit->IsReady());
    // Both tasks are requested before the result is handed over, so they have to be completed by
    // the coming frame instead of returning finished.
    auto waited = kit->WaitInitialization();
    auto app = kit->GetAppAsync();
    // One plain event and one typed event, to show that both ways of logging wait in the same
    // queue and keep their order.
    AnalyticsKit::LogEvent("first");
    AnalyticsEvent::LevelStarted::Build(0).Log();
    EXPECT_TRUE(EventNames().empty());
    EXPECT_FALSE(waited.IsCompleted());

    backend.Advance(1);
    EXPECT_TRUE(kit->IsReady());
    EXPECT_TRUE(waited.IsCompleted());
    ASSERT_TRUE(app.IsCompleted());
    EXPECT_EQ(app.Result()->Name, "[DEFAULT]");
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"first", "level_started_0"}));

    // Extra frames in which a queue that wasn't emptied would send its events again.
    backend.Advance(5);
    EXPECT_EQ(Events().size(), 2u) << "each event is sent once";
}

TEST_F(AnalyticsTest, WhenReadyAnEventReachesTheClientBeforeLogEventReturns) {
    Ready();
    // Set just around the logging calls below, so an event delivered after they return isn't
    // recorded and the comparison fails.
    bool inCall = false;
    std::vector<std::string> heardDuringCall;
    Client::Shared().AddListener([&](const Record& r) {
        if (r.Kind == RecordKind::Event && inCall) heardDuringCall.push_back(r.Name);
    });
    EXPECT_TRUE(kit->WaitInitialization().IsCompleted()) << "a wait after readiness doesn't yield";

    inCall = true;
    AnalyticsKit::LogEvent("plain");
    AnalyticsEvent::LevelCompleted::Build(3).Log();
    AnalyticsKit::LogEvent("with", std::make_shared<ParameterList>(
                                       ParameterList{std::make_shared<AnalyticsParameter::Long>("moves", 4)}));
    inCall = false;
    EXPECT_EQ(heardDuringCall, (std::vector<std::string>{"plain", "level_completed_3", "with"}));
}

TEST_F(AnalyticsTest, WithoutTheKitEventsWaitUntilOneExists) {
    InstallClient({});
    AnalyticsKit::LogEvent("early");
    // The client alone is not enough: ten frames pass without a kit and the event stays queued.
    // Nothing in the scene holds it, so it has to be kept outside the component that is created
    // later.
    backend.Advance(10);
    EXPECT_TRUE(EventNames().empty());
    StartKit();
    backend.Advance(2);
    EXPECT_EQ(EventNames(), std::vector<std::string>{"early"});
}

// A way for the check to go wrong, with the full error text it must produce. In the two fault
// cases the outcome is Available, so the failure can come only from the fault, and their message
// ends without a status.
struct FailedCheckCase {
    const char* name;
    DependencyStatus outcome;
    CheckFault fault;
    const char* error;
};

// GoogleTest picks this up by its name and argument type and prints the case's name instead of the
// raw bytes of the struct.
void PrintTo(const FailedCheckCase& c, std::ostream* os) { *os << c.name; }

class FailedCheckTest : public AnalyticsTest, public ::testing::WithParamInterface<FailedCheckCase> {};

TEST_P(FailedCheckTest, LogsOneErrorAndNoEventIsEverSent) {
    const FailedCheckCase& c = GetParam();
    Config config;
    config.Outcome = c.outcome;
    config.Fault = c.fault;
    InstallClient(config);
    Engine::LogCapture log;
    StartKit();
    auto waited = kit->WaitInitialization();
    // Events are logged on both sides of the failure: this one is still queued when it happens,
    // and the later two come after it.
    AnalyticsKit::LogEvent("before");
    backend.AdvanceSeconds(2);
    AnalyticsKit::LogEvent("after");
    AnalyticsEvent::LevelStarted::Build(0).Log();
    backend.AdvanceSeconds(2);

    EXPECT_TRUE(kit->HasFailed());
    EXPECT_FALSE(kit->IsReady());
    // The wait stays pending for good after a failure, so code that awaits it doesn't resume and
    // can't take the kit for ready.
    EXPECT_FALSE(waited.IsCompleted());
    EXPECT_TRUE(EventNames().empty());
    // Comparing the whole list also rules out repeats: neither the waiting frames nor the later
    // events may add another error.
    EXPECT_EQ(log.Errors(), std::vector<std::string>{c.error});
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, FailedCheckTest,
    ::testing::Values(FailedCheckCase{"Missing", DependencyStatus::UnavailableMissing, CheckFault::None,
                                      "Could not resolve all Firebase dependencies: UnavailableMissing"},
                      FailedCheckCase{"UpdateRequired", DependencyStatus::UnavailableUpdateRequired, CheckFault::None,
                                      "Could not resolve all Firebase dependencies: UnavailableUpdateRequired"},
                      FailedCheckCase{"ThrowOnStart", DependencyStatus::Available, CheckFault::ThrowOnStart,
                                      "Could not resolve all Firebase dependencies"},
                      FailedCheckCase{"FaultOnCompletion", DependencyStatus::Available, CheckFault::FaultOnCompletion,
                                      "Could not resolve all Firebase dependencies"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Parameters ---------------------------------------------------------------------------

// A parameter of a class the logger doesn't know.
class Unknown final : public AnalyticsParameter {
public:
    // Has a name but no value of a known type, so the logger has nothing to send for it.
    Unknown() : AnalyticsParameter("unknown") {}
};

TEST_F(AnalyticsTest, EmptyAndUnknownEntriesAreSkippedAndTheListIsReadWhenSent) {
    InstallClient({});
    StartKit();
    // 9007199254740993 is 2^53 + 1, which a double can't hold; if the number went through one on
    // its way it would arrive as 9007199254740992.
    auto list = std::make_shared<ParameterList>(ParameterList{
        std::make_shared<AnalyticsParameter::String>("name", "salmon"),
        nullptr,
        std::make_shared<AnalyticsParameter::Long>("moves", 9007199254740993),
        std::make_shared<Unknown>(),
    });
    AnalyticsKit::LogEvent("with_params", list);
    // Changed after the call but before the send: the change is sent.
    list->push_back(std::make_shared<AnalyticsParameter::Double>("ratio", 0.25));
    backend.Advance(1);

    ASSERT_EQ(Events().size(), 1u);
    // The null and unknown entries leave no gap, and the others keep their order, with the late
    // ratio at the end.
    EXPECT_EQ(Events()[0].Parameters,
              (std::vector<Parameter>{
                  {"name", std::string("salmon")}, {"moves", int64_t{9007199254740993}}, {"ratio", 0.25}}));
}

TEST_F(AnalyticsTest, ExampleScreenSendsTheTypedTestEvent) {
    Ready();
    NuvraGameKit::Analytics::AnalyticsExample::TestAnalyticsEvent();
    NuvraGameKit::Analytics::AnalyticsExample::TestAnalyticsEventWithParameters();
    // The events are there without advancing a frame because Ready has already passed the check.
    ASSERT_EQ(Events().size(), 2u);
    EXPECT_EQ(Events()[0].Name, "test_event_name");
    EXPECT_TRUE(Events()[0].Parameters.empty());
    EXPECT_EQ(Events()[1].Parameters, (std::vector<Parameter>{{"test_string_parameter", std::string("test_value")},
                                                              {"test_long_parameter", int64_t{1000}},
                                                              {"test_double_parameter", 10.5}}));
}

// ---- The debug log ------------------------------------------------------------------------

TEST_F(AnalyticsTest, DebugLineOnlyWhenEnabled) {
    Ready();
    auto params = std::make_shared<ParameterList>(ParameterList{std::make_shared<AnalyticsParameter::Long>("n", 1)});
    for (bool enabled : {false, true}) {
        SCOPED_TRACE(enabled);
        AnalyticsKit::DebugLogEnabled = enabled;
        // A new capture for each round, so the lines of one setting aren't counted for the other.
        Engine::LogCapture log;
        AnalyticsKit::LogEvent("plain");
        AnalyticsKit::LogEvent("with", params);
        if (!enabled) {
            EXPECT_TRUE(log.Lines().empty());
            // The rest of the loop body looks at the two lines that exist only with the log
            // enabled.
            continue;
        }
        ASSERT_EQ(log.Lines().size(), 2u);
        EXPECT_EQ(log.Lines()[0], "Firebase Analytics - Event: plain");
        // rfind with position 0 can match only at the very start, so this tests the prefix and
        // leaves open how the parameters themselves are written.
        EXPECT_EQ(log.Lines()[1].rfind("Firebase Analytics - Event: with, Parameters: ", 0), 0u) << log.Lines()[1];
        EXPECT_TRUE(log.Errors().empty());
    }
    // Two events in each of two rounds: the flag changes what is printed, not what is sent.
    EXPECT_EQ(Events().size(), 4u);
}

// ---- Level events -------------------------------------------------------------------------

TEST(AnalyticsEventTest, LevelEventNamesEndInTheZeroBasedIndex) {
    EXPECT_EQ(AnalyticsEvent::LevelStarted::Build(4).Name(), "level_started_4");
    EXPECT_EQ(AnalyticsEvent::LevelStarted::Build(0).Name(), "level_started_0");
    EXPECT_EQ(AnalyticsEvent::LevelFailed::Build(17).Name(), "level_failed_17");
    // The largest 32-bit int: a name built from the index plus one would overflow here.
    EXPECT_EQ(AnalyticsEvent::LevelCompleted::Build(2147483647).Name(), "level_completed_2147483647");
    // Through the base class, as the game holds them.
    std::unique_ptr<AnalyticsEvent> e = std::make_unique<AnalyticsEvent::LevelCompleted>(10);
    EXPECT_EQ(e->Name(), "level_completed_10");
}

} // namespace
