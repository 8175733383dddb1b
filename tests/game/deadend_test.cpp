// A board from which the order can no longer be served says so quietly, with Undo and Restart
// at hand; the check runs on a worker thread and answers through the main-thread dispatcher, or,
// in a game configured without worker threads, a slice per frame on the frame loop: every case
// runs both ways.
#include <chrono>
#include <thread>

#include "GameFixture.h"
#include "LevelText.h"
#include "board/BoardHistory.h"
#include "presentation/ui/DeadEndMessage.h"
#include "presentation/ui/HintControl.h"
#include "presentation/ui/ScreenBuilder.h"

namespace {

// The rice goes up and the order is served; rolling the salmon into the rice loses it for good.
LevelText LosableLevel() {
    LevelText level;
    level.game = {"....", "r..s"};
    level.target = {"r...", "...s"};
    return level;
}

class DeadEndTest : public GameTest, public ::testing::WithParamInterface<bool> {
protected:
    void Start(const LevelText& level) {
        workerThreads = GetParam();
        Boot({{"Level_01", level.Text()}});
        UntilPlay();
        driver.AdvanceSeconds(1.2);
    }
    DeadEndMessage* Message() {
        auto all = runtime.FindObjectsOfType<DeadEndMessage>(true);
        return all.empty() ? nullptr : all.front();
    }
    // Frames, with the worker given real time between them, until the message shows.
    bool UntilMessage() {
        for (int i = 0; i < 3000; ++i) {
            if (Message() && Message()->Shown()) return true;
            driver.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Gives a check every chance to answer.
    void Linger() {
        for (int i = 0; i < 100; ++i) {
            driver.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

TEST_P(DeadEndTest, ALostBoardShowsTheMessageAndUndoTakesItAway) {
    Start(LosableLevel());
    BoardSnapshot start = TakeSnapshot(*Grid()->GameBoard());
    driver.Swipe(3, 0, SwipeDirection::LEFT);  // the roll nobody ordered
    UntilPlay();
    ASSERT_TRUE(UntilMessage());
    EXPECT_TRUE(Game().IsWaitingInput()) << "quietly: no failed screen";

    driver.Tap(BUTTON_DEAD_END_UNDO);
    UntilPlay();
    EXPECT_FALSE(Message()->Shown());
    EXPECT_EQ(TakeSnapshot(*Grid()->GameBoard()), start);
    Linger();
    EXPECT_FALSE(Message()->Shown()) << "the board put back can be served";

    driver.Swipe(0, 0, SwipeDirection::UP);
    driver.Until(GameState::LEVEL_COMPLETED, "the order served");
}

TEST_P(DeadEndTest, AServableBoardNeverShowsItAndTheRestartOnTheMessageWorksInPlace) {
    LevelText level = LosableLevel();
    level.game = {"....", "r.s."};
    level.target = {"r...", "..s."};
    Start(level);
    BoardSnapshot start = TakeSnapshot(*Grid()->GameBoard());
    driver.Swipe(2, 0, SwipeDirection::UP);  // still servable: it can come back down
    UntilPlay();
    Linger();
    EXPECT_FALSE(Message()->Shown());

    driver.Swipe(2, 1, SwipeDirection::DOWN);
    driver.Swipe(2, 0, SwipeDirection::LEFT);  // rolled into the rice: lost
    UntilPlay();
    ASSERT_TRUE(UntilMessage());
    int moves = Game().MovesCount();
    driver.Tap(BUTTON_HINT_RESTART);
    UntilPlay();
    EXPECT_EQ(TakeSnapshot(*Grid()->GameBoard()), start);
    EXPECT_EQ(Game().MovesCount(), moves) << "put back in place, not loaded again";
    EXPECT_FALSE(Message()->Shown());
}

TEST_P(DeadEndTest, TheHintShowsTheSameQuietMessage) {
    Start(LosableLevel());
    driver.Swipe(3, 0, SwipeDirection::LEFT);
    UntilPlay();
    ASSERT_TRUE(UntilMessage());
    Message()->Hide();
    driver.Tap("hint");
    auto hints = runtime.FindObjectsOfType<HintControl>();
    ASSERT_FALSE(hints.empty());
    EXPECT_EQ(hints.front()->LastAnswer(), HintControl::Answer::STUCK);
    EXPECT_TRUE(Message()->Shown());
}

TEST_P(DeadEndTest, ASwipeBeforeTheAnswerDropsIt) {
    Start(LosableLevel());
    driver.Swipe(3, 0, SwipeDirection::LEFT);
    // Straight on, before the worker's answer can be delivered: taking the roll back cancels it.
    UntilPlay();
    ASSERT_TRUE(Grid()->Undo());
    Linger();
    EXPECT_FALSE(Message()->Shown());
}

INSTANTIATE_TEST_SUITE_P(Game, DeadEndTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WorkerThread" : "FrameSlices"; });

} // namespace
