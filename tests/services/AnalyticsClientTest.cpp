// The analytics client: what reaches the file, the dependency check outcomes, threads, config.
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "platform/analytics/AnalyticsClient.h"
#include "tests/support/TempFolder.h"

using namespace Engine;
using Analytics::DependencyStatus;

namespace {

// Exercises the analytics client from its calls to the JSON lines it writes, along with the loader
// for its config. The fixture gives a client its own temporary folder, and File() names the log
// inside it that the tests read back. The dependency check is driven by Config: the outcome, an
// optional fault, a delay and the thread it is delivered on. With immediate delivery a test may
// look at results as soon as the call returns, while the worker-thread tests must wait or cancel.
// DefaultApp() throws until a check has ended as Available.
const std::filesystem::path CONTENT = std::filesystem::path(SUSHI_TEST_FIXTURES) / ".." / ".." / "content";

class AnalyticsClientTest : public testing::Test {
protected:
    // The client writes into the fixture's folder, which outlives a client held by the test body,
    // so the file can be read while the client is still open or after it is gone.
    std::unique_ptr<Analytics::Client> MakeClient(Analytics::Config config = {}) {
        return std::make_unique<Analytics::Client>(config, _temp.Path());
    }
    std::filesystem::path File() const { return _temp.Path() / "analytics.jsonl"; }

    TempFolder _temp;
};

TEST_F(AnalyticsClientTest, EverythingReceivedIsWrittenAsTypedJsonLines) {
    auto client = MakeClient();
    std::vector<nlohmann::json> heard;
    // Registered before the first call, so the list heard must match the file from its first line.
    client->AddListener([&](const Analytics::Record& record) { heard.push_back(record.ToJson()); });

    client->LogEvent("level_started_0");
    client->LogEvent("test_event_name", {{"test_string_parameter", std::string("test_value")},
                                         {"test_long_parameter", int64_t{9007199254740993}},
                                         {"test_double_parameter", 10.5}});
    client->SetLogLevel(Analytics::LogLevel::Debug);
    client->CrashLog("opened the crash test screen");
    client->RecordException("std::runtime_error", "caught and reported");
    client->RecordUnhandled("std::runtime_error", "test exception please ignore");

    // Parameters are an array of name, type and value objects, so their order is part of what is
    // compared.
    const std::vector<nlohmann::json> expected = {
        {{"type", "event"}, {"name", "level_started_0"}},
        {{"type", "event"},
         {"name", "test_event_name"},
         {"parameters",
          {{{"name", "test_string_parameter"}, {"type", "string"}, {"value", "test_value"}},
           // 2^53 + 1 survives only if the value stays a 64-bit integer all the way to the file.
           {{"name", "test_long_parameter"}, {"type", "int64"}, {"value", int64_t{9007199254740993}}},
           {{"name", "test_double_parameter"}, {"type", "double"}, {"value", 10.5}}}}},
        {{"type", "log_level"}, {"level", "Debug"}},
        {{"type", "crash_log"}, {"message", "opened the crash test screen"}},
        {{"type", "crash"}, {"error_type", "std::runtime_error"}, {"message", "caught and reported"}, {"fatal", false}},
        {{"type", "crash"},
         {"error_type", "std::runtime_error"},
         {"message", "test exception please ignore"},
         {"fatal", true}},
    };
    // The file is read while the client is still alive, so lines must have reached it without
    // waiting for the client's destruction.
    EXPECT_EQ(ReadJsonLines(File()), expected);
    EXPECT_EQ(heard, expected);
    ASSERT_EQ(client->Records().size(), expected.size());
    // Records()[1] is test_event_name and Parameters[1] its long parameter. Asking the variant for
    // its held type shows that it is stored as an integer and not as a double.
    EXPECT_TRUE(std::holds_alternative<int64_t>(client->Records()[1].Parameters[1].Value));
    EXPECT_EQ(client->GetLogLevel(), Analytics::LogLevel::Debug);
}

TEST_F(AnalyticsClientTest, LinesFromManyThreadsNeverRunTogether) {
    auto client = MakeClient();
    constexpr int THREADS = 4, EVENTS = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&client, t] {
            for (int i = 0; i < EVENTS; ++i) {
                // The thread number goes into the name and the loop counter into the parameter,
                // which lets the reader below sort mixed lines back by thread.
                client->LogEvent("event_" + std::to_string(t), {{"index", int64_t{i}}});
            }
        });
    }
    // All writers must finish before the file is read, or the count of 800 lines (4 threads times
    // 200 events) would depend on timing.
    for (auto& thread : threads) thread.join();

    std::vector<nlohmann::json> lines;
    ASSERT_NO_THROW(lines = ReadJsonLines(File()));
    ASSERT_EQ(lines.size(), size_t{THREADS * EVENTS});
    // Each thread's events stay in its own order.
    std::vector<int64_t> next(THREADS, 0);
    for (const auto& line : lines) {
        // "event_" has six characters, so "event_3" leaves "3" and selects thread 3's counter.
        int t = std::stoi(line["name"].get<std::string>().substr(6));
        // The counter starts at 0 and goes up with each line of that thread, so a lost, doubled or
        // swapped event shows as a mismatch. How lines of different threads interleave is left
        // open.
        EXPECT_EQ(line["parameters"][0]["value"].get<int64_t>(), next[t]++);
    }
}

// ---- The dependency check -----------------------------------------------------------------------

class DependencyOutcome : public AnalyticsClientTest, public testing::WithParamInterface<DependencyStatus> {};

TEST_P(DependencyOutcome, IsReportedOnceAndGatesTheDefaultApp) {
    const DependencyStatus status = GetParam();
    Analytics::Config config;
    config.Outcome = status;
    auto client = MakeClient(config);

    std::vector<Analytics::CheckResult> results;
    client->CheckDependenciesAsync([&](const Analytics::CheckResult& result) { results.push_back(result); });

    // Default delivery is immediate, so the callback has already run here and no waiting is
    // needed.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].Status, status);
    EXPECT_FALSE(results[0].Error);
    // Only Available opens the app. The other seven statuses are still normal results without an
    // Error, but asking for the app then throws.
    if (status == DependencyStatus::Available) {
        EXPECT_NE(client->DefaultApp(), nullptr);
    } else {
        EXPECT_THROW(client->DefaultApp(), std::logic_error);
    }
    // The whole file is compared, so the DefaultApp() call above must not add a line, whether it
    // returned or threw.
    EXPECT_EQ(ReadJsonLines(File()), std::vector<nlohmann::json>({{{"type", "dependency_check"},
                                                                    {"status", Analytics::DependencyStatusName(status)}}}));
}

INSTANTIATE_TEST_SUITE_P(
    Analytics, DependencyOutcome,
    testing::Values(DependencyStatus::Available, DependencyStatus::UnavailableDisabled,
                    DependencyStatus::UnavailableInvalid, DependencyStatus::UnavailableMissing,
                    DependencyStatus::UnavailablePermission, DependencyStatus::UnavailableUpdateRequired,
                    DependencyStatus::UnavailableUpdating, DependencyStatus::UnavailableOther),
    [](const testing::TestParamInfo<DependencyStatus>& info) {
        // The status name becomes part of the test name, which GoogleTest limits to letters,
        // digits and underscores.
        return std::string(Analytics::DependencyStatusName(info.param));
    });

TEST(AnalyticsStatusNames, RoundTripAndRejectUnknownNames) {
    // Walks the enum by number from 0, relying on its values being consecutive and on
    // UnavailableOther being the last. A status added after it would not be covered here.
    for (int i = 0; i <= static_cast<int>(DependencyStatus::UnavailableOther); ++i) {
        auto status = static_cast<DependencyStatus>(i);
        EXPECT_EQ(Analytics::ParseDependencyStatus(Analytics::DependencyStatusName(status)), status);
    }
    // Differs from "Available" only in its first letter: parsing is case-sensitive and answers
    // nullopt for a name it does not know.
    EXPECT_EQ(Analytics::ParseDependencyStatus("available"), std::nullopt);
}

TEST_F(AnalyticsClientTest, ACheckThatThrowsOnStartNeverCompletes) {
    Analytics::Config config;
    config.Fault = Analytics::CheckFault::ThrowOnStart;
    auto client = MakeClient(config);
    int completions = 0;
    // This fault leaves through the call itself, so the callback gets neither a status nor an
    // error.
    EXPECT_THROW(client->CheckDependenciesAsync([&](const Analytics::CheckResult&) { ++completions; }),
                 std::runtime_error);
    EXPECT_EQ(completions, 0);
    EXPECT_THROW(client->DefaultApp(), std::logic_error);
}

TEST_F(AnalyticsClientTest, ACheckThatFaultsDeliversTheError) {
    Analytics::Config config;
    config.Fault = Analytics::CheckFault::FaultOnCompletion;
    auto client = MakeClient(config);
    std::exception_ptr error;
    // Unlike ThrowOnStart, this fault lets the call return normally and hands the exception over
    // inside the result. Delivery is immediate, so error is set by the next line.
    client->CheckDependenciesAsync([&](const Analytics::CheckResult& result) { error = result.Error; });
    ASSERT_TRUE(error);
    EXPECT_THROW(std::rethrow_exception(error), std::runtime_error);
    EXPECT_THROW(client->DefaultApp(), std::logic_error);
}

TEST_F(AnalyticsClientTest, AWorkerThreadCheckCompletesOffTheCallingThread) {
    Analytics::Config config;
    config.DeliveredOn = Analytics::Delivery::WorkerThread;
    config.CheckDelaySeconds = 0.01;
    auto client = MakeClient(config);

    std::promise<std::thread::id> completedOn;
    client->CheckDependenciesAsync(
        [&](const Analytics::CheckResult&) { completedOn.set_value(std::this_thread::get_id()); });
    // Taking the future after the check has started is fine: the promise keeps a value that was
    // set earlier.
    auto future = completedOn.get_future();
    // The 60 seconds are only an upper bound for a slow machine. The wait ends as soon as the
    // callback has run, normally after about 0.01 s.
    ASSERT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_NE(future.get(), std::this_thread::get_id());
    // This thread may get here while the callback is still returning, so the client has to make
    // the app available before it calls back.
    EXPECT_NE(client->DefaultApp(), nullptr);
}

TEST_F(AnalyticsClientTest, DestroyingTheClientCancelsAPendingCheck) {
    Analytics::Config config;
    config.DeliveredOn = Analytics::Delivery::WorkerThread;
    config.CheckDelaySeconds = 120;  // far longer than the test: only cancellation ends the wait
    auto client = MakeClient(config);
    // Atomic because the callback, if it did run, would do so on the worker thread.
    std::atomic<int> completions = 0;
    client->CheckDependenciesAsync([&](const Analytics::CheckResult&) { ++completions; });
    EXPECT_THROW(client->DefaultApp(), std::logic_error);
    // Destruction has to wake the waiting worker and finish without calling back. The counter is
    // read only after this, when no callback can be pending any more.
    client.reset();
    EXPECT_EQ(completions, 0);
}

// ---- Config file --------------------------------------------------------------------------------

TEST_F(AnalyticsClientTest, ShippedConfigLoads) {
    // Reads the real content file, so changing its outcome or delivery thread must be matched
    // here.
    auto config = Analytics::LoadConfig(CONTENT / "platform" / "analytics.json");
    ASSERT_TRUE(config.IsOk()) << config.Error();
    EXPECT_EQ(config.Value().Outcome, DependencyStatus::Available);
    EXPECT_EQ(config.Value().DeliveredOn, Analytics::Delivery::WorkerThread);
}

TEST_F(AnalyticsClientTest, ConfigMembersLeftOutKeepTheirDefaults) {
    WriteText(_temp.Path() / "analytics.json", R"({"Outcome": "UnavailableMissing"})");
    auto config = Analytics::LoadConfig(_temp.Path() / "analytics.json");
    ASSERT_TRUE(config.IsOk()) << config.Error();
    EXPECT_EQ(config.Value().Outcome, DependencyStatus::UnavailableMissing);
    EXPECT_EQ(config.Value().Fault, Analytics::CheckFault::None);
    EXPECT_EQ(config.Value().DeliveredOn, Analytics::Delivery::Immediate);
}

// One bad file with its expected message. The label also serves as the test name, so it must be
// unique and free of spaces.
struct BrokenConfig {
    const char* label;
    const char* text;
    const char* error;  // after "<file>: "
};
// GoogleTest finds this by argument lookup and prints the label; without it a failure would show
// the struct's raw bytes.
void PrintTo(const BrokenConfig& c, std::ostream* out) { *out << c.label; }

class AnalyticsBrokenConfig : public AnalyticsClientTest, public testing::WithParamInterface<BrokenConfig> {};

TEST_P(AnalyticsBrokenConfig, GivesOneErrorNamingFileAndMember) {
    auto file = _temp.Path() / "analytics.json";
    WriteText(file, GetParam().text);
    auto config = Analytics::LoadConfig(file);
    ASSERT_FALSE(config.IsOk());
    // Compared in full, so any change of wording, number format or list of allowed values in the
    // loader has to be repeated in the cases below.
    EXPECT_EQ(config.Error(), file.string() + ": " + GetParam().error);
}

// Messages start with the member at fault, except for NotAnObject, where the root itself is wrong
// and there is no member to name. A negative delay has its own message, separate from the one for
// the range 0 to 60.
INSTANTIATE_TEST_SUITE_P(
    Analytics, AnalyticsBrokenConfig,
    testing::Values(
        BrokenConfig{"UnknownStatus", R"({"Outcome": "Availble"})",
                     "Outcome: unknown value \"Availble\" (expected one of Available, UnavailableDisabled, "
                     "UnavailableInvalid, UnavailableMissing, UnavailablePermission, UnavailableUpdateRequired, "
                     "UnavailableUpdating, UnavailableOther)"},
        BrokenConfig{"FaultNotText", R"({"Fault": 1})", "Fault: expected a string, got an integer"},
        BrokenConfig{"NegativeDelay", R"({"CheckDelaySeconds": -1})",
                     "CheckDelaySeconds: a duration must not be negative, got -1"},
        // Seconds past what a nanosecond clock can count once overflowed the wait.
        BrokenConfig{"DelayPastTheClock", R"({"CheckDelaySeconds": 9.2e9})",
                     "CheckDelaySeconds: must be from 0 to 60, got 9.2e+09"},
        BrokenConfig{"UnknownMember", R"({"Delay": 0.5})", "Delay: unknown field"},
        BrokenConfig{"NotAnObject", R"(["Available"])", "expected an object, got an array"}),
    [](const testing::TestParamInfo<BrokenConfig>& info) { return info.param.label; });

} // namespace
