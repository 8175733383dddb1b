// The headless playtest front-end: a scripted run of the real game, its trace, its exit status
// and messages, the command line, and the launch counter across separate runs of the program.
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/game/HeadlessRun.h"
#include "app/game/Options.h"
#include "app/game/Script.h"
#include "platform/engine/Log.h"
#include "tests/draw/PngReader.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Collects what is written to std::cerr while alive.
class CerrCapture {
public:
    CerrCapture() : _old(std::cerr.rdbuf(_buffer.rdbuf())) {}
    ~CerrCapture() { std::cerr.rdbuf(_old); }
    std::string Text() const { return _buffer.str(); }

private:
    std::ostringstream _buffer;
    std::streambuf* _old;
};

// One headless run in this process, in a temporary folder of its own.
class PlaytestTest : public ::testing::Test {
protected:
    PlaytestTest() { Engine::Log::SetEcho(false); }

    fs::path DataDir() const { return temp.Path() / "data"; }
    fs::path TraceFile() const { return temp.Path() / "trace.jsonl"; }

    GameOptions Options(const std::string& script) {
        WriteText(temp.Path() / "play.script", script);
        GameOptions o;
        o.headless = true;
        o.dataDir = DataDir().string();
        o.script = (temp.Path() / "play.script").string();
        o.trace = TraceFile().string();
        return o;
    }
    int Run(const GameOptions& options) {
        CerrCapture capture;
        int status = RunHeadless(options);
        errors = capture.Text();
        return status;
    }
    int Run(const std::string& script) { return Run(Options(script)); }

    std::vector<json> Trace() const {
        std::vector<json> lines;
        std::istringstream in(ReadText(TraceFile()));
        for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
        return lines;
    }
    std::vector<json> TraceOf(const std::string& event) const {
        std::vector<json> out;
        for (const json& l : Trace()) {
            if (l["event"] == event) out.push_back(l);
        }
        return out;
    }

    TempFolder temp;
    std::string errors;
};

// The stored solution of the shipped first level, as script lines.
std::string SolutionOfTheFirstLevel(int& moves) {
    json level = json::parse(ReadText(fs::path(SUSHI_CONTENT_DIR) / "scenes" / "Level_01.scene"));
    std::string lines;
    moves = 0;
    for (const json& step : level.at("Solution")) {
        lines += "swipe " + std::to_string(step[0].get<int>()) + " " + std::to_string(step[1].get<int>()) + " " +
                 step[2].get<std::string>() + "\n";
        ++moves;
    }
    return lines;
}

TEST_F(PlaytestTest, FreshInstallSolvesTheFirstLevelAndTracesEveryStep) {
    int moves = 0;
    std::string solution = SolutionOfTheFirstLevel(moves);
    ASSERT_GT(moves, 0);
    ASSERT_EQ(Run("until WAITING_INPUT\n" + solution + "until LEVEL_COMPLETED\n"), 0) << errors;
    EXPECT_EQ(errors, "");

    std::vector<json> trace = Trace();
    ASSERT_FALSE(trace.empty());
    // Game time and frames never go back.
    for (size_t i = 1; i < trace.size(); ++i) {
        EXPECT_GE(trace[i]["t"].get<double>(), trace[i - 1]["t"].get<double>()) << trace[i].dump();
        EXPECT_GE(trace[i]["frame"].get<long long>(), trace[i - 1]["frame"].get<long long>());
    }

    std::vector<std::string> states;
    for (const json& l : TraceOf("state")) states.push_back(l["value"]);
    std::vector<std::string> expected{"LOADING"};
    for (int i = 0; i < moves; ++i) expected.insert(expected.end(), {"WAITING_INPUT", "MOVING"});
    expected.push_back("LEVEL_COMPLETED");
    EXPECT_EQ(states, expected);

    std::vector<std::string> analytics;
    for (const json& l : TraceOf("analytics")) analytics.push_back(l["name"]);
    EXPECT_EQ(analytics, (std::vector<std::string>{"level_started_0", "level_completed_0"}));

    std::vector<json> progress = TraceOf("progress");
    ASSERT_EQ(progress.size(), 2u);
    EXPECT_EQ(progress[0]["kind"], "started");
    EXPECT_EQ(progress[0]["level"], "0");
    EXPECT_EQ(progress[1]["kind"], "finished");
    EXPECT_EQ(progress[1]["level"], "0");
    EXPECT_EQ(progress[1]["completed"], true);

    // Every move ends in one haptic and the one that merges also bursts, between the move's MOVING
    // and the next state change. The winning move's haptic is the win buzz: the merge tap that
    // follows it is refused while the buzz runs.
    int merges = 0;
    int moveIndex = -1;
    std::vector<int> tapsPerMove(static_cast<size_t>(moves), 0), burstsPerMove(static_cast<size_t>(moves), 0);
    for (const json& l : trace) {
        if (l["event"] == "state") moveIndex = l["value"] == "MOVING" ? moveIndex + 1 : moveIndex;
        bool inMove = moveIndex >= 0 && moveIndex < moves;
        if (l["event"] == "haptic" && inMove) ++tapsPerMove[static_cast<size_t>(moveIndex)];
        if (l["event"] == "particle" && l["type"] == "MERGE") {
            ++merges;
            if (inMove) ++burstsPerMove[static_cast<size_t>(moveIndex)];
        }
    }
    for (int i = 0; i < moves; ++i) EXPECT_EQ(tapsPerMove[static_cast<size_t>(i)], 1) << "move " << i + 1;
    EXPECT_EQ(merges, 1) << "the first level's order is one roll";
    EXPECT_EQ(burstsPerMove.back(), 1) << "the last move makes the roll";
    std::vector<json> wins;
    for (const json& l : TraceOf("particle")) {
        if (l["type"] == "WIN") wins.push_back(l);
    }
    EXPECT_EQ(wins.size(), 1u);
    bool winBuzz = false;
    for (const json& l : TraceOf("haptic")) winBuzz |= l["effect"] == "PlayConstant" && l["duration"] == 0.5;
    EXPECT_TRUE(winBuzz);

    std::vector<json> saves = TraceOf("save");
    ASSERT_FALSE(saves.empty());
    EXPECT_EQ(saves.back()["text"], R"({"Level":1,"Coins":0})");
    EXPECT_EQ(ReadText(DataDir() / "Game" / "game.json"), R"({"Level":1,"Coins":0})");
}

struct StopCase {
    const char* name;
    const char* script;
    double maxSeconds;
    int status;
    const char* message;  // part of what goes to stderr; "" for nothing
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class PlaytestStopTest : public PlaytestTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(PlaytestStopTest, ExitStatusAndMessageNameTheLine) {
    const StopCase& c = GetParam();
    GameOptions o = Options(c.script);
    o.maxSeconds = c.maxSeconds;
    EXPECT_EQ(Run(o), c.status) << errors;
    if (*c.message)
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    else
        EXPECT_EQ(errors, "");
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, PlaytestStopTest,
    ::testing::Values(
        StopCase{"UntilNeverMet", "until WAITING_INPUT\nuntil LEVEL_FAILED\n", 120, 1,
                 "line 2: until LEVEL_FAILED timed out after 30 s"},
        StopCase{"UntilCompletedAfterHalfTheSolution",
                 "until WAITING_INPUT\nswipe 2 0 up\nuntil LEVEL_COMPLETED\n", 120, 1, "line 3: until LEVEL_COMPLETED"},
        StopCase{"OutOfGameTime", "# a long wait\n\nwait 10\n", 3, 1, "line 3: stopped after"},
        StopCase{"QuitEndsTheScript", "until WAITING_INPUT\nquit\nuntil LEVEL_FAILED\n", 120, 0, ""},
        // The loading cover still fades out as play begins; a tap waits for the button.
        StopCase{"TapWaitsForTheLoadingCover", "until WAITING_INPUT\ntap giveup\nuntil LEVEL_FAILED\n", 120, 0, ""},
        StopCase{"TapOfAButtonNeverShown", "until WAITING_INPUT\n\ntap nothing\n", 120, 2,
                 "line 3: tap nothing: could not press it within 5 s: no shown button is named 'nothing'"},
        StopCase{"TapOfAButtonOfAHiddenScreen", "until WAITING_INPUT\ntap next\n", 120, 2,
                 "line 2: tap next: could not press it within 5 s"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadLineCase {
    const char* name;
    const char* script;
    int line;
};

void PrintTo(const BadLineCase& c, std::ostream* os) { *os << c.name; }

class BadScriptTest : public PlaytestTest, public ::testing::WithParamInterface<BadLineCase> {};

TEST_P(BadScriptTest, ExitsTwoBeforeRunningAndNamesTheLine) {
    const BadLineCase& c = GetParam();
    GameOptions o = Options(c.script);
    EXPECT_EQ(Run(o), 2);
    EXPECT_NE(errors.find(o.script + ": line " + std::to_string(c.line) + ": "), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(TraceFile())) << "the game never started";
    EXPECT_FALSE(fs::exists(DataDir() / "prefs.json"));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BadScriptTest,
    ::testing::Values(BadLineCase{"UnknownCommand", "wait 1\njump 3\n", 2},
                      BadLineCase{"NegativeWait", "# warm up\nwait -1\n", 2},
                      BadLineCase{"WaitNotANumber", "wait soon\n", 1},
                      BadLineCase{"UnknownState", "\n\n\nuntil SLEEPING\n", 4},
                      BadLineCase{"UnknownDirection", "until WAITING_INPUT\nswipe 2 0 sideways\n", 2},
                      BadLineCase{"SwipeMissingDirection", "swipe 2 0\n", 1},
                      BadLineCase{"DragTooFewNumbers", "wait 1\nwait 1\ndrag 1 2 3 4\n", 3},
                      BadLineCase{"QuitWithArgument", "quit now\n", 1},
                      // Past a float's range: converting it would be undefined.
                      BadLineCase{"SwipeBeyondAFloat", "wait 1\nswipe 1e39 0 left\n", 2},
                      BadLineCase{"DragBeyondAFloat", "drag 0 -1e39 0 0 1\n", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlaytestTest, HeadlessWithoutAScriptIsAnError) {
    GameOptions o = Options("");
    o.script.clear();
    EXPECT_EQ(Run(o), 2);
    EXPECT_NE(errors.find("--headless needs --script FILE"), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(TraceFile())) << "the game never started";
    EXPECT_FALSE(fs::exists(DataDir() / "prefs.json"));
}

TEST_F(PlaytestTest, MissingScriptFileExitsTwo) {
    GameOptions o = Options("");
    o.script = (temp.Path() / "nowhere.script").string();
    EXPECT_EQ(Run(o), 2);
    EXPECT_NE(errors.find("cannot read the script '" + o.script + "'"), std::string::npos) << errors;
}

// Each level's boards are framed on the frame their scene comes in, already as play shows them
// (the first level's goal line raising the band included), so that their looks are made once at
// the size they are shown at and not first at another framing; the framing made once the level
// is announced ready stays in the trace.
TEST_F(PlaytestTest, TheBoardsAreFramedOnTheFrameTheirSceneComesInAsPlayShowsThem) {
    int moves = 0;
    ASSERT_EQ(Run("until WAITING_INPUT\n" + SolutionOfTheFirstLevel(moves) +
                  "until LEVEL_COMPLETED\nwait 1\ntap next\nuntil WAITING_INPUT\nwait 1\n"),
              0)
        << errors;
    std::vector<json> lines = Trace();
    std::vector<size_t> loads;  // the level scenes' lines
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i]["event"] == "scene" && lines[i]["mode"] == "additive") loads.push_back(i);
    ASSERT_EQ(loads.size(), 2u) << "the first level, then the second";
    for (size_t n = 0; n < loads.size(); ++n) {
        SCOPED_TRACE("level scene " + lines[loads[n]]["name"].get<std::string>());
        size_t end = n + 1 < loads.size() ? loads[n + 1] : lines.size();
        std::vector<json> cameras;
        for (size_t i = loads[n]; i < end; ++i)
            if (lines[i]["event"] == "camera") cameras.push_back(lines[i]);
        ASSERT_GE(cameras.size(), 2u) << "framed as the scene comes in and once the level is ready";
        EXPECT_EQ(cameras.front()["frame"], lines[loads[n]]["frame"]);
        for (const char* field : {"orthographicSize", "offset", "centre", "pixelsPerUnit", "band"})
            EXPECT_EQ(cameras.front()[field], cameras.back()[field]) << field << " changed after the first framing";
    }
}

TEST_F(PlaytestTest, GivingUpMidSlideOnTheWinningMoveEndsFailedAndSavesNothing) {
    const std::string saved = R"({"Level":0,"Coins":2})";
    WriteText(DataDir() / "Game" / "game.json", saved);
    // The first level's second swipe rolls the salmon; the give-up comes while it slides.
    ASSERT_EQ(Run("until WAITING_INPUT\nswipe 2 0 up\nswipe 2 2 left\ntap giveup\nwait 2\nuntil LEVEL_FAILED\n"), 0)
        << errors;
    std::vector<std::string> states;
    for (const json& l : TraceOf("state")) states.push_back(l["value"]);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back(), "LEVEL_FAILED");
    EXPECT_EQ(std::count(states.begin(), states.end(), "LEVEL_COMPLETED"), 0);
    std::vector<std::string> analytics;
    for (const json& l : TraceOf("analytics")) analytics.push_back(l["name"]);
    EXPECT_EQ(analytics, (std::vector<std::string>{"level_started_0", "level_failed_0"}));
    EXPECT_TRUE(TraceOf("save").empty());
    EXPECT_EQ(ReadText(DataDir() / "Game" / "game.json"), saved);
    // The slide still came to rest: the last board shows the roll.
    std::vector<json> boards = TraceOf("board");
    ASSERT_FALSE(boards.empty());
    EXPECT_EQ(boards.back()["rows"], json::parse(R"(["w..", "...", "..."])"));
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : _name(name) {
        if (const char* old = std::getenv(name)) _old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (_old) ::setenv(_name, _old->c_str(), 1);
        else ::unsetenv(_name);
    }

private:
    const char* _name;
    std::optional<std::string> _old;
};

TEST_F(PlaytestTest, WithoutADataFolderARunUsesAFreshTemporaryOneAndLeavesThePlayersAlone) {
    // The player's own folder, with progress and a launch count.
    ScopedEnv xdg("XDG_DATA_HOME", (temp.Path() / "xdg").string());
    ScopedEnv home("HOME", (temp.Path() / "home").string());
    fs::path real = temp.Path() / "xdg" / "SushiPuzzle";
    const std::string save = R"({"Level":2,"Coins":7})", prefs = R"({"APP_LAUNCHES":5})";
    WriteText(real / "Game" / "game.json", save);
    WriteText(real / "prefs.json", prefs);

    GameOptions o = Options("until WAITING_INPUT\nswipe 2 0 up\nuntil WAITING_INPUT\n");
    o.dataDir.clear();
    ASSERT_EQ(Run(o), 0) << errors;
    std::vector<json> data = TraceOf("data");
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0]["temporary"], true);
    fs::path used = data[0]["dir"].get<std::string>();
    EXPECT_NE(used.string().find("sushi-playtest-"), std::string::npos) << used;
    EXPECT_FALSE(fs::exists(used)) << "the run's own folder goes with it";
    EXPECT_EQ(TraceOf("board").front()["level"], 0) << "a fresh start, not the player's level";
    EXPECT_EQ(ReadText(real / "Game" / "game.json"), save);
    EXPECT_EQ(ReadText(real / "prefs.json"), prefs);
    EXPECT_FALSE(fs::exists(temp.Path() / "home" / ".local")) << "nothing written to the home folder either";

    // A folder given is used and named as it is.
    ASSERT_EQ(Run("wait 0.1\n"), 0) << errors;
    data = TraceOf("data");
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0]["temporary"], false);
    EXPECT_EQ(data[0]["dir"], DataDir().string());
    EXPECT_EQ(json::parse(ReadText(DataDir() / "prefs.json")).at("APP_LAUNCHES"), 1);
}

// ---- The command line ---------------------------------------------------------------------

struct ArgsCase {
    const char* name;
    std::vector<std::string> args;
    const char* error;  // part of the message; nullptr when the arguments are good
};

void PrintTo(const ArgsCase& c, std::ostream* os) { *os << c.name; }

class OptionsTest : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(OptionsTest, BadArgumentsAreNamed) {
    const ArgsCase& c = GetParam();
    ParsedOptions parsed = ParseGameOptions(c.args);
    if (!c.error) {
        EXPECT_TRUE(parsed.options.has_value()) << parsed.error;
        EXPECT_EQ(parsed.error, "");
        return;
    }
    EXPECT_FALSE(parsed.options.has_value());
    EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
}

INSTANTIATE_TEST_SUITE_P(
    Args, OptionsTest,
    ::testing::Values(
        ArgsCase{"Nothing", {}, nullptr},
        ArgsCase{"FullHeadless", {"--headless", "--script", "-", "--trace", "t.jsonl", "--data-dir", "d", "--screen",
                                  "720x1280", "--safe-area", "0,40,720,1200", "--max-seconds", "5", "--dev"}, nullptr},
        ArgsCase{"UnknownOption", {"--headles"}, "unknown option '--headles'"},
        ArgsCase{"DataDirWithoutFolder", {"--headless", "--data-dir"}, "--data-dir needs a folder"},
        ArgsCase{"DataDirEmpty", {"--data-dir", ""}, "--data-dir needs a folder"},
        ArgsCase{"ScriptWithoutFile", {"--script"}, "--script needs a file"},
        ArgsCase{"TraceWithoutFile", {"--trace"}, "--trace needs a file"},
        ArgsCase{"ScreenNotWxH", {"--screen", "1080"}, "--screen needs WxH in pixels, e.g. 1080x2400 (got '1080')"},
        ArgsCase{"ScreenZero", {"--screen", "0x2400"}, "(got '0x2400')"},
        ArgsCase{"ScreenHuge", {"--screen", "100000x2400"}, "(got '100000x2400')"},
        ArgsCase{"ScreenTrailing", {"--screen", "1080x2400px"}, "(got '1080x2400px')"},
        ArgsCase{"SafeAreaThreeNumbers", {"--safe-area", "0,0,100"}, "--safe-area needs X,Y,W,H"},
        ArgsCase{"SafeAreaOffScreen", {"--safe-area", "0,0,1081,2400"}, "--safe-area must lie within the screen"},
        ArgsCase{"SafeAreaOffASmallerScreen", {"--safe-area", "0,0,1080,2400", "--screen", "720x1280"},
                 "--safe-area must lie within the screen"},
        ArgsCase{"ScaleZero", {"--scale", "0"}, "--scale needs a number above 0 and at most 8 (got '0')"},
        ArgsCase{"ScaleTooBig", {"--scale", "9"}, "(got '9')"},
        ArgsCase{"MaxSecondsNegative", {"--max-seconds", "-1"}, "--max-seconds needs a positive number"},
        ArgsCase{"MaxSecondsWord", {"--max-seconds", "ten"}, "(got 'ten')"},
        ArgsCase{"MaxSecondsMissing", {"--headless", "--max-seconds"}, "--max-seconds needs"},
        ArgsCase{"MaxSecondsNotANumber", {"--max-seconds", "nan"}, "(got 'nan')"},
        ArgsCase{"MaxSecondsInfinite", {"--max-seconds", "inf"}, "(got 'inf')"},
        ArgsCase{"ScaleNotANumber", {"--scale", "nan"}, "(got 'nan')"},
        ArgsCase{"SafeAreaNotANumber", {"--safe-area", "0,0,nan,100"}, "--safe-area needs X,Y,W,H"},
        ArgsCase{"SafeAreaBeyondAFloat", {"--safe-area", "1e39,0,1,1"}, "--safe-area needs X,Y,W,H"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OptionsValues, GoodArgumentsSetTheirFields) {
    ParsedOptions parsed = ParseGameOptions({"--headless", "--data-dir", "d", "--screen", "720x1280", "--safe-area",
                                             "0,40,720,1200", "--max-seconds", "5"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    const GameOptions& o = *parsed.options;
    EXPECT_TRUE(o.headless);
    EXPECT_FALSE(o.dev);
    EXPECT_EQ(o.dataDir, "d");
    EXPECT_EQ(o.width, 720);
    EXPECT_EQ(o.height, 1280);
    ASSERT_TRUE(o.safeArea);
    EXPECT_EQ(o.safeArea->y, 40.0f);
    EXPECT_EQ(o.safeArea->height, 1200.0f);
    EXPECT_EQ(o.maxSeconds, 5.0);
}

// ---- Launches of the program ----------------------------------------------------------------

// The game program sits in the build tree next to this test's folder.
fs::path GameProgram() { return fs::read_symlink("/proc/self/exe").parent_path() / ".." / "app" / "game" / "sushi"; }

int RunProgram(const std::vector<std::string>& args) {
    std::string command = "'" + GameProgram().string() + "'";
    for (const std::string& a : args) command += " '" + a + "'";
    command += " >/dev/null 2>&1";
    int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

int LaunchCount(const fs::path& dataDir) {
    json prefs = json::parse(ReadText(dataDir / "prefs.json"));
    return prefs.at("APP_LAUNCHES").get<int>();
}

TEST(LaunchCounterTest, EachRunOfTheProgramCountsOneLaunch) {
    ASSERT_TRUE(fs::exists(GameProgram())) << GameProgram();
    TempFolder temp;
    fs::path data = temp.Path() / "data";
    WriteText(temp.Path() / "launch.script", "wait 0.1\n");
    std::vector<std::string> args{"--headless", "--data-dir", data.string(), "--script",
                                  (temp.Path() / "launch.script").string()};
    ASSERT_EQ(RunProgram(args), 0);
    EXPECT_EQ(LaunchCount(data), 1);
    ASSERT_EQ(RunProgram(args), 0);
    ASSERT_EQ(RunProgram(args), 0);
    EXPECT_EQ(LaunchCount(data), 3);
    // A bad command line starts nothing and counts nothing.
    EXPECT_EQ(RunProgram({"--headless", "--data-dir", data.string(), "--bogus"}), 2);
    EXPECT_EQ(LaunchCount(data), 3);
}

// A screenshot is a look at the game, not a launch of it: without --data-dir it plays in a fresh
// temporary folder, removed when it ends, and the player's progress and launch count stay as
// they were.
TEST(ScreenshotRunTest, WithoutADataFolderItLeavesThePlayersFolderAlone) {
    ASSERT_TRUE(fs::exists(GameProgram())) << GameProgram();
    TempFolder temp;
    ScopedEnv xdg("XDG_DATA_HOME", (temp.Path() / "xdg").string());
    ScopedEnv home("HOME", (temp.Path() / "home").string());
    fs::create_directories(temp.Path() / "tmp");
    ScopedEnv tmp("TMPDIR", (temp.Path() / "tmp").string());
    fs::path real = temp.Path() / "xdg" / "SushiPuzzle";
    const std::string save = R"({"Level":2,"Coins":7})", prefs = R"({"APP_LAUNCHES":5})";
    WriteText(real / "Game" / "game.json", save);
    WriteText(real / "prefs.json", prefs);

    fs::path shot = temp.Path() / "shot.png";
    ASSERT_EQ(RunProgram({"--screenshot", shot.string()}), 0);
    EXPECT_GT(fs::file_size(shot), 0u);
    EXPECT_EQ(ReadText(real / "Game" / "game.json"), save);
    EXPECT_EQ(ReadText(real / "prefs.json"), prefs);
    EXPECT_TRUE(fs::is_empty(temp.Path() / "tmp")) << "the run's own folder goes with it";

    // A folder given is the one used, and the run counts there.
    fs::path data = temp.Path() / "data";
    ASSERT_EQ(RunProgram({"--screenshot", shot.string(), "--data-dir", data.string()}), 0);
    EXPECT_EQ(LaunchCount(data), 1);
}

} // namespace

namespace {

// Three levels with ads: the banner on the first frame and again a minute of real time after the
// last main scene started, an interstitial after the first "next", none on a second press within
// 30 s, coins paid by a video that ended with its reward and not by one that didn't, and a
// second hint paid for with coins.
TEST_F(PlaytestTest, ThreeLevelsWithBannerInterstitialsCoinVideosAndAPaidHint) {
    std::string script = ReadText(fs::path(SUSHI_TEST_FIXTURES) / "playtests" / "three_levels_with_ads.script");
    ASSERT_EQ(Run(script), 0) << errors;
    std::vector<json> requests;
    for (const json& l : TraceOf("ad")) {
        if (l.contains("request")) requests.push_back(l);
    }
    std::vector<long long> banners;
    std::vector<std::string> interstitials;
    for (const json& r : requests) {
        if (r["request"] == "banner") banners.push_back(r["frame"].get<long long>());
        if (r["request"] == "interstitial") interstitials.push_back(r["outcome"]);
    }
    ASSERT_GE(banners.size(), 4u);
    EXPECT_EQ(banners.front(), 1) << "the first frame asks for the banner";
    // The fixed 1/60 s step: 3600 frames are a minute of real time.
    EXPECT_NEAR(static_cast<double>(banners.back() - banners[banners.size() - 2]), 3600.0, 2.0);
    EXPECT_EQ(interstitials, (std::vector<std::string>{"shown", "cooldown"}));
    std::vector<std::string> closes;
    for (const json& l : TraceOf("ad")) {
        if (l.value("placement", "") == "Coins" && l.value("status", "") == "AdClosed") closes.push_back(l["closed"]);
    }
    EXPECT_EQ(closes, (std::vector<std::string>{"ClosedWithReward", "Closed"}));
    std::vector<int> coins;
    for (const json& s : TraceOf("save")) coins.push_back(json::parse(s["text"].get<std::string>())["Coins"].get<int>());
    ASSERT_FALSE(coins.empty());
    // 25 from the rewarded video, 20 for the second hint of level 2, nothing from the unrewarded one.
    EXPECT_NE(std::find(coins.begin(), coins.end(), 25), coins.end());
    EXPECT_EQ(coins.back(), 5);
}

} // namespace

namespace {

// Before, a screenshot of an example screen waited 30 s for play that never comes and exited 1.
TEST(ScreenshotRunTest, AnExampleScreenIsDrawnFromItsFirstFrame) {
    ASSERT_TRUE(fs::exists(GameProgram())) << GameProgram();
    TempFolder temp;
    for (const char* example : {"ads", "analytics", "crashreport"}) {
        fs::path shot = temp.Path() / (std::string(example) + ".png");
        EXPECT_EQ(RunProgram({"--screenshot", shot.string(), "--example", example, "--data-dir", (temp.Path() / "data").string()}), 0)
            << example;
        EXPECT_TRUE(fs::exists(shot)) << example;
    }
}

} // namespace

namespace {

// The banner is clicked in both ways a playtest has (as a finger on the strip, and `ad click
// banner`); each time its landing page opens and closes again when the player comes back (`ad
// close`, or by itself), and game time stands still while the player is away.
TEST_F(PlaytestTest, ABannerClickOpensItsLandingPageUntilThePlayerIsBack) {
    ASSERT_EQ(Run("ad next banner fill\nuntil WAITING_INPUT\nwait 1\ntap ad_banner\nwait 1\nad close\nwait 1\n"
                  "ad click banner\nwait 6\n"),
              0)
        << errors;
    std::vector<std::string> banner;
    for (const json& l : TraceOf("ad"))
        if (l.value("format", "") == "Banner" && (l["status"] == "AdOpening" || l["status"] == "AdClosed"))
            banner.push_back(l["status"]);
    // The view's close completes its stream, so the second click of the same view reaches no
    // status until the next refresh shows a new banner; it still takes the player away.
    EXPECT_EQ(banner, (std::vector<std::string>{"AdOpening", "AdClosed"}));
    std::vector<json> stops = TraceOf("time");
    ASSERT_EQ(stops.size(), 4u);
    for (size_t i = 0; i < stops.size(); i += 2) {
        EXPECT_EQ(stops[i]["reasons"], json::array({"AdLandingPage"}));
        EXPECT_EQ(stops[i + 1]["stopped"], false);
        EXPECT_EQ(stops[i]["t"], stops[i + 1]["t"]) << "no game time passes while the player is away";
        EXPECT_GT(stops[i + 1]["frame"].get<long long>() - stops[i]["frame"].get<long long>(), 50);
    }
}

} // namespace

namespace {

// A drag in world units on the shipped framing of two phone screens, one with a safe area: the
// swipe threshold (0.2 units) holds exactly, and the camera line's mapping puts the game board's
// centre where the shot draws it.
struct Framing {
    const char* name;
    int width, height;
    std::optional<Engine::Rect> safeArea;
};
void PrintTo(const Framing& f, std::ostream* os) { *os << f.name; }

class FramingPlaytest : public PlaytestTest, public ::testing::WithParamInterface<Framing> {};

// How far a pixel is from another, over the three colour channels.
int ColourDistance(const uint8_t* a, const uint8_t* b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

TEST_P(FramingPlaytest, WorldDragsKeepTheThresholdAndTheMappingMatchesTheShot) {
    const Framing& f = GetParam();
    fs::path shot = temp.Path() / "board.png";
    GameOptions o = Options("until WAITING_INPUT\nwait 1.5\nshot " + shot.string() +
                            "\ndragw 2 0 2 0.19 0.1\nwait 0.5\ndragw 2 0 2 0.21 0.1\nwait 0.5\n");
    o.width = f.width, o.height = f.height, o.safeArea = f.safeArea;
    ASSERT_EQ(Run(o), 0) << errors;

    std::vector<std::string> swipes;
    for (const json& l : TraceOf("log"))
        if (l["text"].get<std::string>().rfind("Swipe ", 0) == 0) swipes.push_back(l["text"]);
    EXPECT_EQ(swipes, std::vector<std::string>{"Swipe Up"}) << "0.19 units is no swipe, 0.21 is one";

    std::vector<json> cameras = TraceOf("camera");
    ASSERT_FALSE(cameras.empty());
    const json& cam = cameras.back();
    ASSERT_TRUE(cam.contains("centre") && cam.contains("pixelsPerUnit") && cam.contains("band")) << cam.dump();
    float ppu = cam["pixelsPerUnit"], cx = cam["centre"][0], cz = cam["centre"][1];
    const json& band = cam["band"];
    float safeBottom = f.safeArea ? f.safeArea->y : 0, safeTop = f.safeArea ? f.safeArea->y + f.safeArea->height : f.height;
    EXPECT_GE(band["bottom"].get<float>(), safeBottom);
    EXPECT_LE(band["top"].get<float>(), safeTop);
    EXPECT_LT(band["bottom"].get<float>(), band["top"].get<float>());

    // The game board's centre by the mapping, and the run of board pixels through it in the shot:
    // along its row and its column, the pixels that differ from the table at the row's left edge.
    json board = TraceOf("board").front();
    int columns = static_cast<int>(board["rows"][0].get<std::string>().size()), rows = static_cast<int>(board["rows"].size());
    float bx = (columns - 1) * 0.5f, bz = (rows - 1) * 0.5f;
    int px = static_cast<int>(std::lround(f.width * 0.5f + (bx - cx) * ppu));
    int py = static_cast<int>(std::lround(f.height * 0.5f + (bz - cz) * ppu));
    std::string error;
    std::ifstream in(shot, std::ios::binary);
    std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    auto png = Engine::test::DecodePng(bytes, error);
    ASSERT_TRUE(png) << error;
    ASSERT_EQ(png->width, f.width);
    auto isBoard = [&](int x, int y) { return ColourDistance(png->AtScreen(x, y), png->AtScreen(1, y)) > 30; };
    ASSERT_TRUE(isBoard(px, py)) << "the mapped centre lies on the board";
    int left = px, right = px, low = py, high = py;
    while (left > 0 && isBoard(left - 1, py)) --left;
    while (right < f.width - 1 && isBoard(right + 1, py)) ++right;
    while (low > 0 && isBoard(px, low - 1)) --low;
    while (high < f.height - 1 && isBoard(px, high + 1)) ++high;
    float tolerance = 0.25f * ppu;  // the board's frame and its shadow stand a little past the cells
    EXPECT_NEAR((left + right) * 0.5f, px, tolerance) << left << ".." << right;
    EXPECT_NEAR((low + high) * 0.5f, py, tolerance) << low << ".." << high;
    EXPECT_NEAR(right - left, columns * ppu, 2 * tolerance);
}

INSTANTIATE_TEST_SUITE_P(Screens, FramingPlaytest,
                         ::testing::Values(Framing{"w1080x2400", 1080, 2400, std::nullopt},
                                           Framing{"w1170x2532_safe_area", 1170, 2532, Engine::Rect{0, 102, 1170, 2370}}),
                         [](const auto& info) { return std::string(info.param.name); });

// --help names every script command, each in the form a script uses.
TEST(HelpTest, ListsEveryScriptCommand) {
    std::string help = GameUsage("sushi");
    for (auto [line, form] : std::vector<std::pair<const char*, const char*>>{
             {"wait 1", "wait S"}, {"until WAITING_INPUT", "until STATE"}, {"swipe 2 0 up", "swipe X Z DIR"},
             {"drag 1 2 3 4 0.2", "drag X1 Y1 X2 Y2 S"}, {"dragw 2 0 2 1 0.2", "dragw X0 Z0 X1 Z1 S"},
             {"tap next", "tap NAME"}, {"key Tab", "key NAME"}, {"shot a.png", "shot FILE"}, {"ad wait", "ad wait"},
             {"ad close", "ad close|click|reward"}, {"ad click banner", "ad click banner"},
             {"ad next banner nofill 2", "ad next FORMAT ANSWER"}, {"network off", "network off|on"},
             {"pause", "pause | resume"}, {"resume", "pause | resume"}, {"quit", "quit"}}) {
        EXPECT_TRUE(ParseScript(line).error.empty()) << line;
        EXPECT_NE(help.find(form), std::string::npos) << form;
    }
}

} // namespace
