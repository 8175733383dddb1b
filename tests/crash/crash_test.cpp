// Crash reports: the record an unhandled error leaves in the crash log before the process ends,
// the crash-report test screen doing so in a real headless run, and the next start sending it
// exactly once.
#include <csignal>
#include <signal.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>

#include <functional>
#include <regex>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/game/HeadlessRun.h"
#include "app/game/Options.h"
#include "platform/analytics/CrashHandler.h"
#include "platform/analytics/CrashLog.h"
#include "platform/engine/Log.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace Engine::Analytics;

struct DemangleCase {
    const char* mangled;
    const char* spelled;  // null: not a shape it reads
};
// GoogleTest finds this overload through the type's namespace and prints the mangled name when a
// case fails, in place of the struct's raw bytes.
void PrintTo(const DemangleCase& c, std::ostream* os) { *os << c.mangled; }

class DemangleTest : public ::testing::TestWithParam<DemangleCase> {};

TEST_P(DemangleTest, SpellsTheCommonShapesAndLeavesOthers) {
    // The buffer starts with known text so that a refused name can be shown to leave it unwritten,
    // not merely to return false.
    char out[64] = "untouched";
    bool ok = DemangleTypeName(GetParam().mangled, out, sizeof out);
    EXPECT_EQ(ok, GetParam().spelled != nullptr);
    EXPECT_STREQ(out, GetParam().spelled ? GetParam().spelled : "untouched");
}

// In these names a number gives the length of the identifier after it: St13runtime_error is std::
// plus the 13 characters of runtime_error, and N...E wraps a nested name such as 4Game5Fault. The
// last three must be refused: a template with arguments, a builtin type without a length, and a
// length of 99 with only 5 characters behind it.
INSTANTIATE_TEST_SUITE_P(Crash, DemangleTest,
                         ::testing::Values(DemangleCase{"St13runtime_error", "std::runtime_error"},
                                           DemangleCase{"8BadThing", "BadThing"},
                                           DemangleCase{"N4Game5FaultE", "Game::Fault"},
                                           DemangleCase{"NSt8ios_base7failureE", "std::ios_base::failure"},
                                           DemangleCase{"NSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE", nullptr},
                                           DemangleCase{"i", nullptr}, DemangleCase{"99Short", nullptr}));

// Reads a file of one JSON value per line, for both the crash log and the run's trace. A line that
// is not whole JSON makes json::parse throw, so a log with a damaged line cannot be read this way.
std::vector<json> Lines(const fs::path& file) {
    std::vector<json> out;
    std::istringstream in(ReadText(file));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(json::parse(line));
    return out;
}

// The time has to be UTC to the second, and the stack needs at least three frames but no
// particular ones, since those depend on the build. The ASSERT leaves only this helper; the
// calling test carries on after it.
void ExpectRecordShape(const json& r, const std::string& type, const std::string& message) {
    EXPECT_EQ(r["type"], "crash");
    EXPECT_EQ(r["error_type"], type);
    EXPECT_EQ(r["message"], message);
    EXPECT_EQ(r["fatal"], true);
    EXPECT_TRUE(std::regex_match(r["time"].get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")))
        << r["time"];
    ASSERT_TRUE(r["stack"].is_array());
    EXPECT_GE(r["stack"].size(), 3u);
}

// Every test gets its own fixture and so its own folder. The path is fixed before a death test
// forks, which is how the parent finds the record its child wrote.
class CrashHandlerTest : public ::testing::Test {
protected:
    // The test framework catches what a death test throws; a noexcept frame lets it escape to
    // terminate. Death tests fork ("fast" style), so the child writes into this fixture's folder.
    static void Uncaught(const std::function<void()>& body) noexcept { body(); }
    fs::path LogFile() const { return temp.Path() / CRASH_LOG_FILE; }
    TempFolder temp{"crash"};
};

// With the signal handlers, or with the terminate handler alone (as where the platform has no
// signals): the same record.
TEST_F(CrashHandlerTest, AnUncaughtExceptionLeavesOneRecordAndAborts) {
    for (bool signals : {true, false}) {
        SCOPED_TRACE(signals ? "with signal handlers" : "terminate handler alone");
        // Without this the second pass would find the first pass's record too, and the count of
        // one would fail.
        fs::remove(LogFile());
        // Install runs inside the death test's statement, so the handlers exist only in the child
        // and the test process keeps its own. The empty pattern accepts whatever the child prints.
        EXPECT_EXIT(
            {
                std::string error;
                CrashHandler::Install(LogFile(), "7.1.2", error, signals);
                Uncaught([] { throw std::runtime_error("the \"quoted\" cause\nsecond line"); });
            },
            ::testing::KilledBySignal(SIGABRT), "");
        std::vector<json> records = Lines(LogFile());
        ASSERT_EQ(records.size(), 1u) << "abort after the record does not write a second one";
        // The quotes and the line break must be escaped in the log. A raw line break would split
        // the record over two lines, and Lines would throw on the first half.
        ExpectRecordShape(records[0], "std::runtime_error", "the \"quoted\" cause\nsecond line");
        // The process does end by SIGABRT, but the cause was an exception, so no signal is named.
        EXPECT_TRUE(records[0]["signal"].is_null());
        EXPECT_EQ(records[0]["version"], "7.1.2");
    }
}

TEST_F(CrashHandlerTest, WithoutSignalHandlersAFatalSignalEndsTheProcessUnrecorded) {
    EXPECT_EXIT(
        {
            // The default action first: a sanitizer's own handler would otherwise catch it.
            std::signal(SIGSEGV, SIG_DFL);
            std::string error;
            CrashHandler::Install(LogFile(), "1.0.0", error, false);
            raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    // The parent looks after the child has died. The false passed to Install left SIGSEGV with its
    // default action, so nothing ran that could write a record.
    EXPECT_EQ(ReadText(LogFile()), "");
}

TEST_F(CrashHandlerTest, AFatalSignalLeavesARecordAndEndsByThatSignal) {
    // The cut text has no line break at its end. The new record must still begin on a line of its
    // own, or the two would merge into one unreadable line and no record would be left to find.
    WriteText(LogFile(), R"({"type":"crash","error_type":"Cut)");  // an earlier record cut short
    EXPECT_EXIT(
        {
            std::string error;
            CrashHandler::Install(LogFile(), "1.0.0", error);
            raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    CrashLogContents contents = ReadCrashLog(LogFile());
    ASSERT_EQ(contents.Records.size(), 1u);
    EXPECT_EQ(contents.Errors.size(), 1u) << "the cut line is reported, the new record is whole";
    EXPECT_EQ(contents.Records[0].Signal, "SIGSEGV");
    // Lines would throw on the cut first line, so only the last line is parsed here.
    std::istringstream lines(ReadText(LogFile()));
    std::string last;
    for (std::string line; std::getline(lines, line);) last = line;
    ExpectRecordShape(json::parse(last), "SIGSEGV", "Segmentation fault: an invalid memory access");
}

TEST_F(CrashHandlerTest, UninstallPutsBackTheHandlersAndWritesNothingMore) {
    std::string error;
    // This installs in the test process itself, not in a forked child, so Uninstall is also what
    // keeps the handlers from reaching later tests.
    ASSERT_TRUE(CrashHandler::Install(LogFile(), "1.0.0", error)) << error;
    CrashHandler::Uninstall();
    CrashHandler::WriteRecord("X", "not written", nullptr);
    EXPECT_EQ(ReadText(LogFile()), "");
}

TEST_F(CrashHandlerTest, PendingCrashesAreSentOnceEach) {
    WriteText(LogFile(), R"({"type":"crash","error_type":"A","message":"first","fatal":true,"signal":null,"time":"t","version":"1","stack":[]}
not json
{"type":"crash","error_type":"B","message":"second","fatal":true,"signal":"SIGBUS","time":"t","version":"1","stack":["x+0x1"]}
)");
    Client client({}, temp.Path());
    Engine::LogCapture log;
    std::vector<CrashRecord> sent = SendPendingCrashes(client, temp.Path());
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].Stack, std::vector<std::string>{"x+0x1"});
    EXPECT_TRUE(log.ContainsError("line 2: not a crash record"));
    EXPECT_TRUE(log.Contains("Crashlytics: sent the crash report of the previous run: B: second"));
    EXPECT_TRUE(SendPendingCrashes(client, temp.Path()).empty());

    // Appending stands for a later crash of the same program. This record has no "signal" key at
    // all, where the first had null, and is accepted just the same.
    std::ofstream(LogFile(), std::ios::app)
        << R"({"type":"crash","error_type":"C","message":"third","fatal":true,"time":"t","version":"1","stack":[]})" << "\n";
    sent = SendPendingCrashes(client, temp.Path());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].ErrorType, "C");
    // The client keeps what it was given over all three calls: two records, none, then one. A
    // record sent again would raise the total above 3.
    int crashes = 0;
    for (const Record& r : client.Records()) crashes += r.Kind == RecordKind::Crash ? 1 : 0;
    EXPECT_EQ(crashes, 3);
}

// A record as the handler writes it, with its type and message.
std::string RecordLine(const std::string& type, const std::string& message = "m") {
    // dump() escapes line breaks inside the message, so one record stays on one line. The line
    // break added here lets tests join records by plain concatenation.
    return json{{"type", "crash"}, {"error_type", type}, {"message", message}, {"fatal", true},
                {"signal", nullptr}, {"time", "t"}, {"version", "1"}, {"stack", json::array()}}.dump() + "\n";
}

// Each case holds exactly one readable record, of type "Good", and one defect, which is either
// another line of the log or the content of the sent count file.
struct BadLogCase {
    const char* name;
    std::string log;   // the crash log
    const char* sent;  // the sent count file, null for none
    const char* error; // what the one error line says
};
void PrintTo(const BadLogCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds the parameter to the existing fixture. TestWithParam would bring in a
// second ::testing::Test base beside the one from CrashHandlerTest.
class BadCrashLog : public CrashHandlerTest, public ::testing::WithParamInterface<BadLogCase> {};

// Before, a line whose type was not text, or a count that was not a number, threw out of the
// reader: nothing was sent, at any start, and UBSan flagged {"Sent":1e300}.
TEST_P(BadCrashLog, TheGoodRecordIsSentOnceAndTheBadPartNamedOnce) {
    const BadLogCase& c = GetParam();
    WriteText(LogFile(), c.log);
    if (c.sent) WriteText(temp.Path() / CRASH_SENT_FILE, c.sent);
    Client client({}, temp.Path());
    {
        // The inner scope ends this capture before the second call, so the errors checked further
        // down come from that call alone.
        Engine::LogCapture log;
        std::vector<CrashRecord> sent;
        ASSERT_NO_THROW(sent = SendPendingCrashes(client, temp.Path()));
        // An unusable sent count is taken as nothing sent yet: the good record still goes, rather
        // than being held back.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].ErrorType, "Good");
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find(c.error), std::string::npos) << log.Errors()[0];
    }
    Engine::LogCapture log;
    EXPECT_TRUE(SendPendingCrashes(client, temp.Path()).empty()) << "sent once";
    // The message is built only when the check fails, which means there is at least one error and
    // front() has something to return.
    EXPECT_TRUE(log.Errors().empty()) << "named once: " << log.Errors().front();
    EXPECT_EQ(ReadText(LogFile()), "") << "what was sent is dropped";
}

// The bad line stands before the good one in some cases and after it in others, so neither order
// may stop the sending. The separate "\n" literals are needed because a raw string would keep the
// backslash and the n as two characters. 1e300 fits no integer type, so it has to be refused
// before any conversion.
INSTANTIATE_TEST_SUITE_P(
    Crash, BadCrashLog,
    ::testing::Values(
        BadLogCase{"TypeIsANumber", RecordLine("Good") + R"({"type":5})" "\n", nullptr, "line 2: not a crash record"},
        BadLogCase{"TypeIsNull", R"({"type":null})" "\n" + RecordLine("Good"), nullptr, "line 1: not a crash record"},
        BadLogCase{"MessageIsAnArray", RecordLine("Good") + R"({"type":"crash","error_type":"E","message":[1]})" "\n",
                   nullptr, "line 2: message: expected a string, got an array"},
        BadLogCase{"StackOfNumbers", R"({"type":"crash","error_type":"E","stack":[1]})" "\n" + RecordLine("Good"),
                   nullptr, "line 1: stack: expected strings, got an integer"},
        BadLogCase{"SentIsText", RecordLine("Good"), R"({"Sent":"1"})", "Sent: expected a whole number of at least 0, got a string"},
        BadLogCase{"SentIsNull", RecordLine("Good"), R"({"Sent":null})", "got null"},
        BadLogCase{"SentIsHuge", RecordLine("Good"), R"({"Sent":1e300})", "got 1e+300"},
        BadLogCase{"SentIsNegative", RecordLine("Good"), R"({"Sent":-1})", "got -1"}),
    [](const auto& info) { return std::string(info.param.name); });

// Before, every record went at the first start (300,000 at once) and stayed on disk for ever.
TEST_F(CrashHandlerTest, CrashesGoInBatchesAndTheLogIsEmptiedOnceAllAreSent) {
    std::string log;
    for (int i = 0; i < 45; ++i) log += RecordLine("E" + std::to_string(i));
    WriteText(LogFile(), log);
    Client client({}, temp.Path());
    std::vector<std::string> order;
    // Each pass stands for one start. 45 records make two full batches and a rest of 5, which
    // holds only while CRASH_BATCH is 20; a new batch size needs new numbers here. The fourth pass
    // shows that nothing is left or sent again.
    for (size_t expected : {CRASH_BATCH, CRASH_BATCH, size_t{5}, size_t{0}}) {
        std::vector<CrashRecord> sent = SendPendingCrashes(client, temp.Path());
        ASSERT_EQ(sent.size(), expected);
        for (const CrashRecord& r : sent) order.push_back(r.ErrorType);
    }
    ASSERT_EQ(order.size(), 45u);
    for (int i = 0; i < 45; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], "E" + std::to_string(i)) << "each once, in order";
    EXPECT_EQ(ReadText(LogFile()), "");
    // The count returns to 0 together with the emptied log. A leftover 45 would stand for records
    // that are no longer there.
    EXPECT_EQ(ReadText(temp.Path() / CRASH_SENT_FILE), R"({"Sent":0})");
}

// Before, a million unreadable lines gave a million error lines, at every start.
TEST_F(CrashHandlerTest, AnOversizedLogIsCutToItsNewestRecordsAndItsBadLinesSummed) {
    // The filler alone is over twice the size limit, so the log has to be cut. The good record
    // comes last because the cut keeps the end of the file.
    std::string log;
    while (log.size() < 2 * MAX_CRASH_LOG_BYTES) log += "not a record\n";
    log += RecordLine("Newest");
    WriteText(LogFile(), log);
    Client client({}, temp.Path());
    Engine::LogCapture capture;
    std::vector<CrashRecord> sent = SendPendingCrashes(client, temp.Path());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].ErrorType, "Newest");
    EXPECT_TRUE(capture.ContainsError("only its newest records are kept"));
    EXPECT_TRUE(capture.ContainsError("more lines that are not crash records"));
    // At most MAX_NAMED_LINES bad lines are named one by one. The other two errors are the one
    // about the cut and the one that sums up the remaining lines.
    EXPECT_LE(capture.Errors().size(), MAX_NAMED_LINES + 2);
    EXPECT_EQ(fs::file_size(LogFile()), 0u);
}

// A FIFO in place of the crash log held the start until something read it.
TEST_F(CrashHandlerTest, AnythingButARegularFileIsRefusedAtOnce) {
    // Nothing opens the other end of this pipe, so a plain blocking open would wait for ever and
    // hang the test. Both users of the path, Install and SendPendingCrashes, have to refuse it
    // with the same wording.
    ASSERT_EQ(::mkfifo(LogFile().c_str(), 0644), 0);
    std::string error;
    EXPECT_FALSE(CrashHandler::Install(LogFile(), "1.0.0", error));
    EXPECT_NE(error.find("is a pipe, not a regular file"), std::string::npos) << error;
    Client client({}, temp.Path());
    Engine::LogCapture capture;
    EXPECT_TRUE(SendPendingCrashes(client, temp.Path()).empty());
    EXPECT_TRUE(capture.ContainsError("is a pipe, not a regular file"));
}

// The real game: the crash-report screen's button in one headless run, its report in the next.
class CrashScreenTest : public CrashHandlerTest {
protected:
    // Every call overwrites play.script but names the same data folder and trace file. The shared
    // data folder is what lets a second run find the crash log of the first. Call this directly
    // before the run it is meant for.
    GameOptions Options(const std::string& script, const std::string& example) {
        WriteText(temp.Path() / "play.script", script);
        GameOptions o;
        o.headless = true;
        o.example = example;
        o.dataDir = (temp.Path() / "data").string();
        o.script = (temp.Path() / "play.script").string();
        o.trace = (temp.Path() / "trace.jsonl").string();
        return o;
    }
    // Runs the game program itself, whose main has no handler above the frame loop.
    int RunProgram(const GameOptions& o) {
        // A separate process is needed because the crash would otherwise end the test program. The
        // result is the raw wait status, to be read with WIFSIGNALED and WTERMSIG, or -1 if the
        // program could not be started.
        std::vector<std::string> args = {SUSHI_GAME_PROGRAM, "--headless", "--example", o.example, "--data-dir",
                                         o.dataDir, "--script", o.script, "--trace", o.trace};
        std::vector<char*> argv;
        // argv points into the strings of args, so args must be complete before this loop and stay
        // unchanged until the spawn. The null entry after it marks the end of the list.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }
    // Keeps the file's order. The trace shows only the latest run, so read it before starting
    // another.
    std::vector<json> TraceOf(const std::string& event) {
        std::vector<json> out;
        for (const json& l : Lines(temp.Path() / "trace.jsonl"))
            if (l["event"] == event) out.push_back(l);
        return out;
    }
};

TEST_F(CrashScreenTest, TheTestButtonEndsTheRunWithARecordThatTheNextRunSends) {
    Engine::Log::SetEcho(false);
    // The last wait gives the tap time to take effect. If the button did not crash the program,
    // the script would run out and the status check below would report a normal end.
    GameOptions crash = Options("wait 0.5\ntap test_crashlytics\nwait 1\n", "crashreport");
    int status = RunProgram(crash);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended by itself, status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    // The game writes its log in its data folder, not where the fixture's LogFile() points.
    fs::path logFile = temp.Path() / "data" / CRASH_LOG_FILE;
    std::vector<json> records = Lines(logFile);
    ASSERT_EQ(records.size(), 1u);
    ExpectRecordShape(records[0], "std::runtime_error", "test exception please ignore");
    EXPECT_EQ(records[0]["version"], "1.0.0");

    // This run is not expected to crash, so it can take place inside the test process.
    ASSERT_EQ(RunHeadless(Options("wait 1\n", "")), 0);
    std::vector<json> reports = TraceOf("crash");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]["error_type"], "std::runtime_error");
    EXPECT_EQ(reports[0]["message"], "test exception please ignore");
    bool logged = false;
    for (const json& l : TraceOf("log"))
        logged = logged || l["text"].get<std::string>().starts_with("Crashlytics: sent the crash report of the previous run");
    EXPECT_TRUE(logged);

    ASSERT_EQ(RunHeadless(Options("wait 1\n", "")), 0);
    EXPECT_TRUE(TraceOf("crash").empty()) << "sent once";
}

// Before, the second line's number type threw in the background task: no crash line, ever.
TEST_F(CrashScreenTest, ARecordBeforeAnUnreadableLineIsSentAtTheNextStart) {
    Engine::Log::SetEcho(false);
    // Only type, error_type and message are given. A record without the other fields is still good
    // enough to be sent.
    WriteText(temp.Path() / "data" / CRASH_LOG_FILE,
              "{\"type\":\"crash\",\"error_type\":\"E\",\"message\":\"m\"}\n{\"type\":5}\n");
    ASSERT_EQ(RunHeadless(Options("wait 1\n", "")), 0);
    std::vector<json> reports = TraceOf("crash");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]["error_type"], "E");
    // Adds 1 for each log line that holds the text, so the check is for exactly one mention, not
    // merely for some.
    int named = 0;
    for (const json& l : TraceOf("log")) named += l["text"].get<std::string>().find("line 2: not a crash record") != std::string::npos;
    EXPECT_EQ(named, 1);
    ASSERT_EQ(RunHeadless(Options("wait 1\n", "")), 0);
    EXPECT_TRUE(TraceOf("crash").empty()) << "sent once";
    // The first run dropped the unreadable line along with the sent record, so the second start
    // has nothing left to complain about.
    for (const json& l : TraceOf("log")) EXPECT_EQ(l["text"].get<std::string>().find("not a crash record"), std::string::npos);
}

TEST_F(CrashScreenTest, TheAnalyticsScreenSendsItsTwoEvents) {
    ASSERT_EQ(RunHeadless(Options("wait 0.5\ntap test_analytics_event\ntap test_analytics_event_with_parameters\n"
                                  "tap example_back\nuntil WAITING_INPUT\n",
                                  "analytics")),
              0);
    std::vector<json> events = TraceOf("analytics");
    // Later events are allowed, but the two from the buttons must come first and in the order of
    // the taps.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0]["name"], "test_event_name");
    EXPECT_TRUE(events[0]["params"].empty());
    // The parameters are compared as a whole object, so an extra or missing key fails as well as a
    // wrong value.
    EXPECT_EQ(events[1]["params"], (json{{"test_string_parameter", "test_value"}, {"test_long_parameter", 1000},
                                         {"test_double_parameter", 10.5}}));
}

} // namespace
