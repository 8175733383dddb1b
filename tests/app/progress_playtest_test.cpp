// Playtests of what a player keeps and takes back: moves against par, Undo and Restart in the
// trace's board lines, a dead end's message, stars across runs and the level screen's replay.
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/game/HeadlessRun.h"
#include "app/game/Options.h"
#include "platform/engine/Log.h"
#include "tests/game/LevelText.h"
#include "tests/app/TraceFile.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class ProgressPlaytest : public ::testing::Test {
protected:
    ProgressPlaytest() { Engine::Log::SetEcho(false); }

    fs::path Data() const { return temp.Path() / "data"; }
    void SaveAtLevel(int index) { WriteText(Data() / "Game" / "game.json", "{\"Level\":" + std::to_string(index) + ",\"Coins\":0}"); }
    // Runs the script; the trace is kept for Of().
    int Run(const std::string& script, const std::string& contentDir = "") {
        WriteText(temp.Path() / "play.script", script);
        GameOptions o;
        o.headless = true;
        o.dataDir = Data().string();
        o.contentDir = contentDir;
        o.script = (temp.Path() / "play.script").string();
        o.trace = (temp.Path() / "trace.jsonl").string();
        return RunHeadless(o);
    }
    std::vector<json> Of(const std::string& event) const { return TraceEvents(temp.Path() / "trace.jsonl", event); }
    bool Logged(const std::string& part) const { return TraceLogged(temp.Path() / "trace.jsonl", part); }
    // A content folder of the shipped settings whose build has one level of these boards.
    fs::path OneLevelContent(std::vector<std::string> game, std::vector<std::string> target) const {
        LevelText level;
        level.game = std::move(game);
        level.target = std::move(target);
        fs::path content = temp.Path() / "content";
        fs::create_directories(content);
        for (const char* sub : {"settings", "templates", "platform", "particles"})
            fs::copy(fs::path(SUSHI_CONTENT_DIR) / sub, content / sub, fs::copy_options::recursive);
        fs::create_directories(content / "scenes");
        fs::copy(fs::path(SUSHI_CONTENT_DIR) / "scenes" / "GameScene.scene", content / "scenes" / "GameScene.scene");
        WriteText(content / "scenes" / "Level_01.scene", level.Text());
        return content;
    }
    TempFolder temp;
};

// The fourth shipped order, without a tutorial: its stored solution in four swipes, par 4.
const char* SOLUTION_OF_LEVEL_4 = "swipe 0 0 up\nswipe 0 1 right\nswipe 0 3 down\nswipe 0 0 right\n";

TEST_F(ProgressPlaytest, WastedSwipeUndoAndRestartThenTheSolutionStillEarnsTheStarsOfPar) {
    SaveAtLevel(3);
    std::string script = "until WAITING_INPUT\n"
                         "swipe 3 0 right\n"  // the salmon stands against the wall
                         "swipe 0 0 up\nswipe 0 1 right\n"
                         "tap undo\ntap undo\n"
                         "swipe 0 0 up\ntap restart_level\n" +
                         std::string(SOLUTION_OF_LEVEL_4) + "until LEVEL_COMPLETED\n";
    ASSERT_EQ(Run(script), 0);
    std::vector<json> boards = Of("board");
    ASSERT_GE(boards.size(), 8u);
    const json& start = boards[0];
    EXPECT_EQ(boards[1]["rows"], start["rows"]) << "the wasted swipe changed nothing";
    EXPECT_EQ(boards[1]["moves"], 1);
    EXPECT_EQ(boards[1]["boardMoves"], 0) << "and costs nothing against par";
    EXPECT_NE(boards[3]["rows"], start["rows"]);
    EXPECT_EQ(boards[5]["rows"], start["rows"]) << "two undos: the board of the start";
    EXPECT_EQ(boards[5]["boardMoves"], 0);
    EXPECT_EQ(boards[7]["rows"], start["rows"]) << "the restart";

    std::vector<json> results = Of("result");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]["moves"], 4);
    EXPECT_EQ(results[0]["stars"], 3);
    for (const json& scene : Of("scene"))
        EXPECT_LT(scene["t"].get<double>(), start["t"].get<double>()) << "neither undo nor restart loads a scene";
}

TEST_F(ProgressPlaytest, StarsOutliveTheRunAndTheLevelScreenReplaysAReachedLevel) {
    SaveAtLevel(3);
    ASSERT_EQ(Run("until WAITING_INPUT\n" + std::string(SOLUTION_OF_LEVEL_4) + "until LEVEL_COMPLETED\n"), 0);
    std::string saved = ReadText(Data() / "Game" / "game.json");
    EXPECT_EQ(saved, "{\"Level\":4,\"Coins\":0}") << "the save file keeps its members";

    // A new run of the game: the level screen lists five orders, the fourth with three stars.
    ASSERT_EQ(Run("until WAITING_INPUT\ntap levels\ntap level_4\nuntil WAITING_INPUT\n"), 0);
    EXPECT_TRUE(Logged("Level screen: 5 orders reached, best stars 0 0 0 3 0"));
    std::vector<json> started;
    for (const json& a : Of("analytics"))
        if (a["name"].get<std::string>().rfind("level_started_", 0) == 0) started.push_back(a["name"]);
    EXPECT_EQ(started, (std::vector<json>{"level_started_4", "level_started_3"}));
    json prefs = json::parse(ReadText(Data() / "prefs.json"));
    EXPECT_EQ(prefs.at("STARS_LEVEL_3"), 3);
}

TEST_F(ProgressPlaytest, ABoardDrivenIntoADeadEndShowsTheMessage) {
    // One order that a wrong roll loses.
    fs::path content = OneLevelContent({"....", "r..s"}, {"r...", "...s"});
    std::string script = "until WAITING_INPUT\nswipe 3 0 left\nuntil WAITING_INPUT\n";
    for (int i = 0; i < 20; ++i) script += "wait 0.05\n";
    script += "tap deadend_undo\n";
    ASSERT_EQ(Run(script, content.string()), 0) << "the message's Undo could be pressed";
    EXPECT_TRUE(Logged("Dead end: the order can't be served from this board"));
}

TEST_F(ProgressPlaytest, OrdersPastTheBuildsLevelsKeepNoStarsOfTheirOwn) {
    // A build of one level, served by one roll; the orders after it replay it.
    fs::path content = OneLevelContent({"s...", "r..."}, {"....", "w..."});
    std::string script = "until WAITING_INPUT\n";
    for (int order = 0; order < 4; ++order) script += "swipe 0 1 down\nuntil LEVEL_COMPLETED\nwait 1\ntap next\nuntil WAITING_INPUT\n";
    ASSERT_EQ(Run(script, content.string()), 0);
    EXPECT_EQ(Of("result").size(), 4u);
    json prefs = json::parse(ReadText(Data() / "prefs.json"));
    std::vector<std::string> starKeys;
    for (const auto& [key, value] : prefs.items())
        if (key.rfind("STARS_LEVEL_", 0) == 0) starKeys.push_back(key);
    EXPECT_EQ(starKeys, std::vector<std::string>{"STARS_LEVEL_0"}) << "one key per order played would grow for ever";
    EXPECT_EQ(prefs.at("LEVEL_REACHED"), 4);
}

// A replay from the level screen is a side trip: the save keeps the frontier, a completed
// replay's Next returns to it, a retry stays on the trip, and a relaunch starts at the frontier.
struct ReplayCase {
    const char* name;
    std::vector<std::string> runs;        // scripts of successive runs of the game
    std::vector<std::string> lastStarts;  // the orders the last run started, in order
    int savedLevel;                       // the save file's Level afterwards
};
void PrintTo(const ReplayCase& c, std::ostream* os) { *os << c.name; }

class ReplayPlaytest : public ProgressPlaytest, public ::testing::WithParamInterface<ReplayCase> {};

TEST_P(ReplayPlaytest, AReplayKeepsTheFrontier) {
    // Four orders, each served by one roll of the salmon into the rice.
    fs::path content = OneLevelContent({"....", "r..s"}, {"....", "w..."});
    for (const char* name : {"Level_02", "Level_03", "Level_04"})
        fs::copy(content / "scenes" / "Level_01.scene", content / "scenes" / (std::string(name) + ".scene"));
    SaveAtLevel(3);
    for (const std::string& script : GetParam().runs) ASSERT_EQ(Run(script, content.string()), 0) << script;
    std::vector<std::string> started;
    for (const json& a : Of("analytics")) {
        std::string name = a["name"];
        if (name.rfind("level_started_", 0) == 0) started.push_back(name.substr(14));
    }
    EXPECT_EQ(started, GetParam().lastStarts);
    EXPECT_EQ(ReadText(Data() / "Game" / "game.json"), "{\"Level\":" + std::to_string(GetParam().savedLevel) + ",\"Coins\":0}");
    json prefs = json::parse(ReadText(Data() / "prefs.json"));
    EXPECT_EQ(prefs.value("LEVEL_REACHED", 3), GetParam().savedLevel) << "the furthest order reached";
}

const std::string START = "until WAITING_INPUT\n";
const std::string REPLAY_2 = START + "tap levels\ntap level_2\nuntil WAITING_INPUT\n";
const std::string WIN_AND_NEXT = "swipe 3 0 left\nuntil LEVEL_COMPLETED\ntap next\nuntil WAITING_INPUT\n";

INSTANTIATE_TEST_SUITE_P(
    Replays, ReplayPlaytest,
    ::testing::Values(
        ReplayCase{"FrontierCompleted", {START + WIN_AND_NEXT}, {"3", "4"}, 4},
        ReplayCase{"ReplayCompletedNextReturnsToTheFrontier", {REPLAY_2 + WIN_AND_NEXT}, {"3", "1", "3"}, 3},
        ReplayCase{"ReplayGivenUpRetriesTheReplay", {REPLAY_2 + "tap giveup\ntap restart\nuntil WAITING_INPUT\n"},
                   {"3", "1", "1"}, 3},
        ReplayCase{"RelaunchDuringAReplayStartsAtTheFrontier", {REPLAY_2, START}, {"3"}, 3},
        ReplayCase{"RelaunchAfterACompletedReplay", {REPLAY_2 + "swipe 3 0 left\nuntil LEVEL_COMPLETED\n", START}, {"3"}, 3},
        ReplayCase{"PlayOnTheLevelScreenContinuesAtTheFrontier",
                   {REPLAY_2 + "tap levels\ntap levels_play\nuntil WAITING_INPUT\n"}, {"3", "1", "3"}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// A level that brings something new shows its lesson as a line at its start: the log says it
// and a shot of the first frame of play holds the line.
struct LessonCase {
    const char* name;
    int level;           // zero-based, as the save file counts
    const char* lesson;  // empty: no line
};
void PrintTo(const LessonCase& c, std::ostream* os) { *os << c.name; }

class LessonPlaytest : public ProgressPlaytest, public ::testing::WithParamInterface<LessonCase> {};

TEST_P(LessonPlaytest, ALevelThatBringsSomethingNewShowsItsLessonAtItsStart) {
    SaveAtLevel(GetParam().level);
    fs::path shot = temp.Path() / "start.png";
    ASSERT_EQ(Run("until WAITING_INPUT\nwait 1\nshot " + shot.string() + "\n"), 0);
    std::vector<std::string> lessons;
    for (const json& l : Of("log")) {
        std::string text = l["text"];
        if (text.rfind("Lesson: ", 0) == 0) lessons.push_back(text.substr(8));
    }
    std::vector<std::string> expected;
    if (*GetParam().lesson) expected.push_back(GetParam().lesson);
    EXPECT_EQ(lessons, expected);
    EXPECT_TRUE(fs::exists(shot));
}

INSTANTIATE_TEST_SUITE_P(
    Lessons, LessonPlaytest,
    ::testing::Values(LessonCase{"FirstLevelSaysWhatToDo", 0, "Swipe pieces to make your board match the order above"},
                      LessonCase{"Holes", 4, "Holes stop a slide, just as the board's edge does"},
                      LessonCase{"Soup", 5, "Miso soup mixes with nothing: it stops pieces and goes to its place"},
                      LessonCase{"NothingNew", 6, ""},
                      LessonCase{"ANewTopping", 17, "New topping: tamago lies on nigiri rice as salmon does"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
