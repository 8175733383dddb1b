// Playtests of the daily order: two fixed dates played to a win by their solutions, the same
// date drawing the same board in another run, the stars and the streak surviving restarts, the
// save file's level left alone, and the level screen's entry opening it.
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/game/HeadlessRun.h"
#include "app/game/Options.h"
#include "board/level/DailyOrderLevel.h"
#include "board/level/MergeTableFile.h"
#include "board/level/TemplateFile.h"
#include "platform/engine/Log.h"
#include "tests/app/TraceFile.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class DailyPlaytest : public ::testing::Test {
protected:
    DailyPlaytest() { Engine::Log::SetEcho(false); }

    fs::path Data() const { return temp.Path() / "data"; }
    int Run(const std::string& script, const std::string& daily) {
        WriteText(temp.Path() / "play.script", script);
        GameOptions o;
        o.headless = true;
        o.dataDir = Data().string();
        o.script = (temp.Path() / "play.script").string();
        o.trace = (temp.Path() / "trace.jsonl").string();
        o.daily = daily;
        return RunHeadless(o);
    }
    std::vector<json> Of(const std::string& event) const { return TraceEvents(temp.Path() / "trace.jsonl", event); }
    bool Logged(const std::string& part) const { return TraceLogged(temp.Path() / "trace.jsonl", part); }
    // The date's level as the game draws it, its stored solution as script lines.
    static std::string SolutionOf(const std::string& date) {
        const fs::path content = SUSHI_CONTENT_DIR;
        auto templates = LoadBlockTemplates(content / BLOCK_TEMPLATES_FILE);
        auto merges = LoadMergeTable(content / MERGE_TABLE_FILE);
        auto level = GenerateDailyOrder(*ParseCalendarDate(date), *templates.Value, *merges.Value);
        EXPECT_TRUE(level) << date;
        if (!level) return "";
        std::ostringstream s;
        for (const LevelSwipe& m : level->Value.Solution) {
            std::string dir(SwipeDirectionName(m.Direction));
            for (char& c : dir) c = static_cast<char>(c - 'A' + 'a');
            s << "swipe " << m.X << " " << m.Z << " " << dir << "\n";
        }
        return s.str();
    }
    TempFolder temp;
};

TEST_F(DailyPlaytest, TwoDatesWonByTheirSolutionsKeepStarsAndStreakAcrossRestarts) {
    WriteText(Data() / "Game" / "game.json", "{\"Level\":3,\"Coins\":7}");
    const std::string save = ReadText(Data() / "Game" / "game.json");
    const struct {
        const char* date;
        const char* won;
    } days[] = {
        {"2026-12-24", "Daily order 2026-12-24 won: 3 stars, best 3, streak 1"},
        {"2026-12-25", "Daily order 2026-12-25 won: 3 stars, best 3, streak 2"},
    };
    json firstBoard;
    for (const auto& day : days) {
        SCOPED_TRACE(day.date);
        ASSERT_EQ(Run("until WAITING_INPUT\n" + SolutionOf(day.date) + "until LEVEL_COMPLETED\n", day.date), 0);
        bool daily = false;
        for (const json& s : Of("scene")) daily = daily || s["name"] == "DailyOrder";
        EXPECT_TRUE(daily) << "the daily order's scene loads, no Level_ scene";
        ASSERT_FALSE(Of("result").empty());
        EXPECT_EQ(Of("result").back()["stars"], 3);
        EXPECT_TRUE(Logged(day.won));
        firstBoard = Of("board").front()["rows"];
    }
    EXPECT_EQ(ReadText(Data() / "Game" / "game.json"), save) << "the daily order leaves the save file as it was";

    // A restart on the second date: the same board, its stars and the streak kept.
    ASSERT_EQ(Run("until WAITING_INPUT\nquit\n", "2026-12-25"), 0);
    EXPECT_EQ(Of("board").front()["rows"], firstBoard);
    EXPECT_TRUE(Logged("Daily order 2026-12-25: par")) << ReadText(temp.Path() / "trace.jsonl");
    EXPECT_TRUE(Logged("best stars 3, streak 2"));

    // The next day's date skipped: winning the day after starts the streak over.
    ASSERT_EQ(Run("until WAITING_INPUT\n" + SolutionOf("2026-12-27") + "until LEVEL_COMPLETED\n", "2026-12-27"), 0);
    EXPECT_TRUE(Logged("Daily order 2026-12-27 won: 3 stars, best 3, streak 1"));
}

// Giving up the daily order and restarting it plays it again; an order picked on the level
// screen leaves it.
TEST_F(DailyPlaytest, TheLevelScreenOpensTheDailyOrderAndAnOrderPickedThereLeavesIt) {
    WriteText(Data() / "Game" / "game.json", "{\"Level\":2,\"Coins\":0}");
    ASSERT_EQ(Run("until WAITING_INPUT\ntap levels\ntap daily\nuntil WAITING_INPUT\ntap giveup\ntap restart\n"
                  "until WAITING_INPUT\ntap levels\ntap level_3\nuntil WAITING_INPUT\n",
                  ""),
              0);
    std::vector<std::string> scenes;
    for (const json& s : Of("scene")) scenes.push_back(s["name"]);
    const std::vector<std::string> want = {"GameScene", "Level_03", "GameScene", "DailyOrder", "GameScene",
                                           "DailyOrder", "GameScene", "Level_03"};
    EXPECT_EQ(scenes, want);
    EXPECT_TRUE(Logged("Level screen: daily order of "));
}

}  // namespace
