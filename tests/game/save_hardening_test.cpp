// The save against hostile files and failing disks, through the real game: out-of-range levels,
// damaged files kept aside, links that lead nowhere, writes that fail, stale temporary files.
#include <unistd.h>

#include "GameFixture.h"
#include "game/DataPersistenceManager.h"
#include "game/SaveData.h"
#include "presentation/ui/NoticeBar.h"

namespace {

// Puts a save file, or something odd in its place, on disk, starts the real game on it and checks
// the level and coins played, the errors logged, the notices and the bytes left behind. The disk
// is prepared before Boot, because the save is read during the start. Adding coins or completing a
// level then triggers the next save, which shows what happens to the old file. The notice and the
// unsaved progress are static and outlive a single game, so the fixture resets them around the
// tests.
class SaveHardeningTest : public GameTest {
protected:
    // Without these resets, a notice or progress kept by an earlier test in the same process could
    // leak into this one.
    SaveHardeningTest() {
        NoticeBar::Clear();
        DataPersistenceManager::ResetUnsavedProgress();
    }
    // Other fixtures do not clear the bar themselves, so the last notice must not outlive this
    // test.
    ~SaveHardeningTest() override { NoticeBar::Clear(); }
    // Whether an active text element shows `text`.
    bool ShownText(const std::string& text) {
        // The whole string has to match; a text that merely contains the notice does not count.
        for (Engine::Text* t : runtime.FindObjectsOfType<Engine::Text>()) {
            if (t->text == text) return true;
        }
        return false;
    }
    // Completes the level being played and moves on to the next one.
    void CompleteAndGoOn() {
        // Drives the game object directly, so the board need not be solved. Waiting for play at
        // the end lets a caller read the new level index at once.
        Game().LevelCompleted();
        Game().NextLevel();
        UntilPlay();
    }
};

struct LevelCase {
    const char* name;
    const char* save;
    int level, coins;  // what the game plays
    bool logsAnError;
};
// GoogleTest finds this overload by the argument's type and prints the case name in place of raw
// bytes.
void PrintTo(const LevelCase& c, std::ostream* out) { *out << c.name; }

// GameTest already brings in testing::Test, so the parameter comes through WithParamInterface;
// TestWithParam would add a second Test base.
class SavedLevelRange : public SaveHardeningTest, public testing::WithParamInterface<LevelCase> {};

// Before, -1 asked for Level_00 and stayed on the loading screen at every start; 2^64-1 read as -1;
// 2^31-1 overflowed when the level was completed.
TEST_P(SavedLevelRange, EveryStartReachesPlay) {
    const LevelCase& c = GetParam();
    WriteText(SaveFile(), c.save);
    // Capturing starts before Boot so that errors logged while the save loads are seen.
    Engine::LogCapture log;
    Boot();
    UntilPlay();
    EXPECT_EQ(Game().CurrentLevelIndex().Value(), c.level);
    EXPECT_EQ(Game().Coins().Value(), c.coins);
    EXPECT_EQ(!log.Errors().empty(), c.logsAnError);
    EXPECT_EQ(ReadText(SaveFile()), c.save) << "the file stays until the next save replaces it";
}

// A level below zero becomes 0 and one above the limit becomes MAX_LEVEL_INDEX, with an error but
// with the coins kept. The limit itself, 999999, loads silently. The unsigned case differs:
// 18446744073709551615 fits no int, and its 2 coins are lost with it.
INSTANTIATE_TEST_SUITE_P(
    Save, SavedLevelRange,
    testing::Values(LevelCase{"NegativeLevelKeepsTheCoins", R"({"Level":-1,"Coins":2})", 0, 2, true},
                    LevelCase{"MostNegativeLevel", R"({"Level":-2147483648,"Coins":7})", 0, 7, true},
                    LevelCase{"UnsignedLevelDoesNotWrap", R"({"Level":18446744073709551615,"Coins":2})", 0, 0, true},
                    LevelCase{"LargestLevelIsHeld", R"({"Level":2147483647,"Coins":1})", MAX_LEVEL_INDEX, 1, true},
                    LevelCase{"LastPlayableLevel", R"({"Level":999999,"Coins":1})", MAX_LEVEL_INDEX, 1, false},
                    LevelCase{"NegativeCoinsStartAtZeroKeepingTheLevel", R"({"Level":2,"Coins":-5})", 2, 0, true},
                    LevelCase{"MostNegativeCoins", R"({"Level":1,"Coins":-2147483648})", 1, 0, true},
                    LevelCase{"BothBelowZero", R"({"Level":-3,"Coins":-1})", 0, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveHardeningTest, CompletingTheLastPlayableLevelNeverOverflows) {
    WriteText(SaveFile(), R"({"Level":2147483647,"Coins":2147483647})");
    Boot();
    UntilPlay();
    // A plain sum would be 2147483652, past the largest int; the total has to stay at 2147483647.
    Game().AddCoins(5);
    EXPECT_EQ(Game().Coins().Value(), 2147483647);
    CompleteAndGoOn();
    // There is no index after the last one, so going on stays at 999999, and that is also what the
    // file now holds.
    EXPECT_EQ(Game().CurrentLevelIndex().Value(), MAX_LEVEL_INDEX);
    EXPECT_EQ(ReadText(SaveFile()), R"({"Level":999999,"Coins":2147483647})");
}

TEST_F(SaveHardeningTest, ADamagedSaveIsKeptAsideBeforeTheNextSaveReplacesIt) {
    // The byte 0xFF is never valid in UTF-8 and the object has no closing brace, so this cannot
    // parse as JSON.
    WriteText(SaveFile(), "\xFF{\"Level\":3");
    Boot();
    UntilPlay();
    EXPECT_EQ(Game().CurrentLevelIndex().Value(), 0);
    // Adding coins saves immediately, which is why the file can be read on the next line.
    Game().AddCoins(1);
    EXPECT_EQ(ReadText(SaveFile()), R"({"Level":0,"Coins":1})");
    EXPECT_EQ(ReadText(SaveFile().string() + ".corrupt-1"), "\xFF{\"Level\":3") << "what a player might recover";
}

TEST_F(SaveHardeningTest, ALinkThatLeadsNowhereIsADamagedSave) {
    fs::create_directories(SaveFile().parent_path());
    // The target is relative to the link's own folder and is never created.
    fs::create_symlink("../elsewhere.json", SaveFile());
    Engine::LogCapture log;
    Boot();
    UntilPlay();
    EXPECT_TRUE(log.ContainsError("Error occurred when tryng to loada data from file: " + SaveFile().string() +
                                  "\n" + SaveFile().string() + ": is a link to a missing file"));
    Game().AddCoins(1);
    // is_symlink examines the link itself, whereas exists would follow it and report false. The
    // link was moved aside and a new file took its place; nothing was written through it.
    EXPECT_TRUE(fs::is_symlink(SaveFile().string() + ".corrupt-1"));
    EXPECT_EQ(ReadText(SaveFile()), R"({"Level":0,"Coins":1})");
}

TEST_F(SaveHardeningTest, APipeAsTheSaveDoesNotHangTheStart) {
    fs::create_directories(SaveFile().parent_path());
    // Opening a pipe for reading normally blocks until a writer appears, and none ever does here,
    // so a plain open would stall the start.
    ASSERT_EQ(::mkfifo(SaveFile().c_str(), 0600), 0);
    Boot();
    UntilPlay();
    EXPECT_EQ(Game().CurrentLevelIndex().Value(), 0);
}

// Before, "Next" replayed the level just completed for ever and nothing told the player.
TEST_F(SaveHardeningTest, AFailedSaveKeepsTheProgressForTheRunTellsThePlayerOnceAndRetries) {
    // A file where the save folder should be makes every write fail (root ignores permissions).
    WriteText(data.Path() / "Game", "not a folder");
    Engine::LogCapture log;
    Boot();
    UntilPlay();
    CompleteAndGoOn();
    EXPECT_EQ(Game().CurrentLevelIndex().Value(), 1) << "the next level, not the one just completed";
    EXPECT_TRUE(log.ContainsError("Error occurred when tryng to save data to file: " + SaveFile().string()));
    EXPECT_EQ(NoticeBar::Current(), "Progress can't be saved (Not a directory); it is kept until the game closes.");
    EXPECT_TRUE(ShownText(NoticeBar::Current())) << "the notice is on screen";

    // Emptying the bar makes a repeated notice visible: if the second failed save posted again,
    // the check below would find its text.
    NoticeBar::Clear();
    CompleteAndGoOn();
    EXPECT_EQ(Game().CurrentLevelIndex().Value(), 2);
    EXPECT_EQ(NoticeBar::Current(), "") << "the player is told once";

    // With the blocking file gone, the save folder can be created.
    fs::remove(data.Path() / "Game");
    Game().AddCoins(3);
    // Level 2 had existed only in memory until this save, so the file proves that the kept
    // progress was written along with the new coins.
    EXPECT_EQ(ReadText(SaveFile()), R"({"Level":2,"Coins":3})") << "the next save writes the file again";
}

TEST_F(SaveHardeningTest, StaleTemporaryFilesOfKilledSavesGoAtStart) {
    pid_t dead = 0;
    for (pid_t pid = 4000000; pid > 1000 && dead == 0; --pid) {
        // Signal 0 delivers nothing and only tests whether the process exists. ESRCH means there
        // is none; a refusal for lack of permission would mean it is alive.
        if (::kill(pid, 0) != 0 && errno == ESRCH) dead = pid;
    }
    ASSERT_NE(dead, 0);
    // The process id is part of the temporary name, so the test needs an id that belongs to no
    // running process. One stale file lies beside the save, the other beside the preferences.
    fs::path stale = SaveFile().parent_path() / (".game.json.tmp-" + std::to_string(dead) + "-3");
    fs::path stalePrefs = data.Path() / (".prefs.json.tmp-" + std::to_string(dead) + "-0");
    WriteText(stale, "{\"Level\":");
    WriteText(stalePrefs, "{");
    Boot();
    UntilPlay();
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(stalePrefs));
}

} // namespace
