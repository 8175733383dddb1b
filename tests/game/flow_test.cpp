// The flow of a level through the real game: start, play, completion, save, next level.
#include <algorithm>

#include "GameFixture.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/progress/ProgressReporter.h"

namespace {

// The level index, the reports, the events and the save file are read at two points, once play has
// begun and again at completion, so the test also pins which of them change in between.
TEST_F(GameTest, FreshInstallPlaysTheFirstLevelToCompletionAndSaves) {
    Boot();
    std::vector<GameState> states;
    driver.Frame();
    auto observer = Game().State().Subscribe([&](GameState s) { states.push_back(s); });

    UntilPlay();
    EXPECT_EQ(Game().CurrentLevelIndex().Value(), 0);
    // Play begins two seconds after the level scene has loaded.
    EXPECT_NEAR(runtime.time, 2.0, 0.1);
    // This is a copy, so it doesn't grow when the level ends; the reporter has to be asked again
    // after completion to see the second report.
    auto reports = Engine::Progress::Reporter::Shared().Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].Level, "0");

    driver.Swipe(2, 0, SwipeDirection::UP);
    driver.Swipe(2, 2, SwipeDirection::LEFT);
    driver.Until(GameState::LEVEL_COMPLETED, "until LEVEL_COMPLETED");
    // The callback holds a reference to the local states vector, so the subscription must end
    // before the test body returns.
    observer->Dispose();

    // The save holds the level to play next, while the finish report below names the level just
    // played: 1 here, "0" there.
    EXPECT_EQ(ReadText(SaveFile()), R"({"Level":1,"Coins":0})");
    EXPECT_EQ(Game().MovesCount(), 2);
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"level_started_0", "level_completed_0"}));
    reports = Engine::Progress::Reporter::Shared().Reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].Kind, Engine::Progress::ReportKind::GameFinished);
    EXPECT_TRUE(reports[1].LevelCompleted);
    EXPECT_EQ(reports[1].Level, "0");

    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), GameState::LOADING);
    EXPECT_EQ(states.back(), GameState::LEVEL_COMPLETED);
    EXPECT_NE(std::find(states.begin(), states.end(), GameState::MOVING), states.end());

    // The next level starts from the saved index after a reload of the main scene.
    Game().NextLevel();
    UntilPlay();
    EXPECT_EQ(Game().CurrentLevelIndex().Value(), 1);
    EXPECT_EQ(Game().MovesCount(), 0);
}

TEST_F(GameTest, SavedProgressPicksTheLevelAndCoinsAddUp) {
    // The members stand in another order than the game writes them, and Other is one it doesn't
    // write. The save after AddCoins shows Level first and Other gone.
    WriteText(SaveFile(), R"({"Coins":25,"Level":2,"Other":true})");
    Boot();
    UntilPlay();
    EXPECT_EQ(Game().CurrentLevelIndex().Value(), 2);
    EXPECT_EQ(Game().Coins().Value(), 25);
    Game().AddCoins(10);
    EXPECT_EQ(Game().Coins().Value(), 35);
    // AddCoins writes the file itself: 25 + 10 gives 35, and the level index of 2 is carried over
    // unchanged.
    EXPECT_EQ(ReadText(SaveFile()), R"({"Level":2,"Coins":35})");
}

TEST_F(GameTest, UnreadableSaveStartsFreshReportsThePathAndIsReplacedOnTheNextSave) {
    WriteText(SaveFile(), "this is not json");
    // The capture must be in place before Boot, because the save is read during start-up and its
    // error would be missed otherwise.
    Engine::LogCapture log;
    Boot();
    UntilPlay();
    EXPECT_EQ(Game().CurrentLevelIndex().Value(), 0);
    EXPECT_TRUE(log.ContainsError("Error occurred when tryng to loada data from file: " + SaveFile().string()));
    EXPECT_EQ(ReadText(SaveFile()), "this is not json") << "the bad file stays until a save replaces it";
    Game().AddCoins(1);
    EXPECT_EQ(ReadText(SaveFile()), R"({"Level":0,"Coins":1})");
}

TEST_F(GameTest, PauseSavesAndDebugLevelJumps) {
    Boot();
    UntilPlay();
    Engine::LogCapture log;
    runtime.SendApplicationPause(true);
    EXPECT_TRUE(log.Contains("Pause Save"));
    EXPECT_EQ(ReadText(SaveFile()), R"({"Level":0,"Coins":0})");

    // The jump also stores the new index, so the file reads Level 3 with no level completed, and
    // the coins stay as they were.
    Game().DebugLevel(3);
    UntilPlay();
    EXPECT_EQ(Game().CurrentLevelIndex().Value(), 3);
    EXPECT_EQ(ReadText(SaveFile()), R"({"Level":3,"Coins":0})");
}

TEST_F(GameTest, LevelFailedIsFinalUntilRetry) {
    Boot();
    UntilPlay();
    Game().LevelFailed();
    EXPECT_TRUE(Game().IsLevelFailed());
    EXPECT_EQ(EventNames().back(), "level_failed_0");
    Game().RetryLevel();
    UntilPlay();
    // A retry reloads the same level: failing has not moved the index on.
    EXPECT_EQ(Game().CurrentLevelIndex().Value(), 0);
}

} // namespace
