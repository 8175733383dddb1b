// Moves against par, the nudge of a swipe that cannot move, Undo back to the start and Restart
// in place, and when they are closed.
#include "GameFixture.h"
#include "platform/haptics/HapticsLibrary.h"
#include "LevelText.h"
#include "board/BoardHistory.h"
#include "platform/engine/UIEvents.h"
#include "platform/tween/Tweens.h"
#include "presentation/ui/HintControl.h"
#include "presentation/ui/PlayBar.h"

namespace {

// Miso to the top-left corner; the salmon down, then left into the rice to roll it.
LevelText ThreeMoveLevel() {
    LevelText level;
    // Rows run from the top down, so the miso is at (1, 1), the salmon at (3, 1) and the rice at
    // (0, 0). The order wants the miso at (0, 1) and the roll at (0, 0).
    level.game = {".m.s", "r..."};
    level.target = {"m...", "w..."};
    level.extra = R"(, "Par": 3)";
    return level;
}

class UndoTest : public GameTest {
protected:
    BoardSnapshot Board() { return TakeSnapshot(*Grid()->GameBoard()); }
    // Until the board is idle again and the toolbar has followed it.
    void Settle() {
        UntilPlay();
        driver.AdvanceSeconds(0.1);
    }
    // Into play, once the loading cover has gone.
    void Start(const LevelText& level) {
        Boot({{"Level_01", level.Text()}});
        UntilPlay();
        driver.AdvanceSeconds(1.2);
    }
    // Compares exactly, so it finds blocks resting on whole coordinates; one caught between cells
    // gives null, as an empty cell does.
    Block* BlockAt(float x, float z) {
        for (BlockChild* c : Grid()->GameBoard()->BlocksChildrenList()) {
            Engine::Vector3 p = c->Block()->transform().Position();
            if (p.x == x && p.z == z) return c->Block();
        }
        return nullptr;
    }
    // For swipes after which play goes on. The swipe that completes a level goes through
    // driver.Swipe instead, because the game then ends in LEVEL_COMPLETED and Settle waits for
    // play.
    void Swipe(float x, float z, SwipeDirection d) {
        driver.Swipe(x, z, d);
        Settle();
    }
    // A button that isn't found counts as one that can't be pressed.
    bool CanPress(const char* name) {
        Engine::Button* b = Engine::FindButton(name);
        return b && b->CanBePressed();
    }
    std::string MovesShown() {
        auto bars = runtime.FindObjectsOfType<PlayBar>();
        if (bars.empty()) return "";
        auto texts = bars.front()->gameObject().GetComponentsInChildren<Engine::Text>();
        return texts.empty() ? "" : texts.front()->text;
    }
    // Gives -1 when there is no result object, which keeps that case apart from a result of zero
    // stars.
    int StarsShown() {
        auto results = runtime.FindObjectsOfType<LevelResult>(true);
        return results.empty() ? -1 : results.front()->Stars();
    }
};

TEST_F(UndoTest, ASwipeIntoAWallNudgesThePictureAndCostsNoMoveAgainstPar) {
    Start(ThreeMoveLevel());
    EXPECT_EQ(MovesShown(), "Moves 0 / Par 3");
    BoardSnapshot start = Board();
    ASSERT_NE(BlockAt(3, 1), nullptr);
    // The nudge moves the sprite's own transform inside the block, so its local position is
    // measured here while the block's cell is checked through the snapshot.
    Engine::Transform& picture = BlockAt(3, 1)->gameObject().GetComponentInChildren<Engine::SpriteRenderer>()->transform();
    Engine::Vector3 rest = picture.LocalPosition();

    Engine::Haptics::Library::Shared().ClearCalls();
    // Sent without Settle, which would let time run on before the lean could be measured.
    driver.Swipe(3, 1, SwipeDirection::RIGHT);  // the salmon stands at the right edge
    EXPECT_GT(Engine::Tweens::RunningCount(picture), 0) << "the picture leans towards the wall";
    EXPECT_EQ(Engine::Haptics::Library::Shared().Calls().size(), 1u) << "a light haptic";
    // One bump: towards the wall only, about a tenth of a cell, and back.
    float furthest = 0;
    // Samples the offset once a frame. The peak may fall between two frames, so the furthest
    // sample need only pass 70% of NUDGE_DISTANCE, but it may not exceed the full distance beyond
    // rounding.
    for (int frame = 0; frame < 12; ++frame) {
        float dx = picture.LocalPosition().x - rest.x;
        EXPECT_GE(dx, -1e-4f) << "never away from the wall, frame " << frame;
        furthest = std::max(furthest, dx);
        driver.Frame();
    }
    EXPECT_GT(furthest, GridManager::NUDGE_DISTANCE * 0.7f);
    EXPECT_LE(furthest, GridManager::NUDGE_DISTANCE + 1e-4f);
    Settle();
    // Gives the tween time to finish, since the board can be idle before the picture is back at
    // rest.
    driver.AdvanceSeconds(0.4);
    EXPECT_EQ(Engine::Tweens::RunningCount(picture), 0);
    EXPECT_EQ(picture.LocalPosition(), rest) << "and springs back exactly";
    EXPECT_EQ(Board(), start) << "its cells never moved";
    // Two counters run side by side: MovesCount takes in the blocked swipe, BoardMoves only swipes
    // that change the board. The toolbar shows the second against par.
    EXPECT_EQ(Game().MovesCount(), 1) << "the swipe still counts as a move of the level";
    EXPECT_EQ(Grid()->BoardMoves(), 0);
    EXPECT_EQ(MovesShown(), "Moves 0 / Par 3");
    EXPECT_FALSE(CanPress(BUTTON_UNDO)) << "nothing to take back";

    // The miso goes from (1, 1) to (0, 1) and the salmon from (3, 1) to (3, 0), from where it can
    // slide left into the rice.
    Swipe(1, 1, SwipeDirection::LEFT);
    Swipe(3, 1, SwipeDirection::DOWN);
    EXPECT_EQ(MovesShown(), "Moves 2 / Par 3");
    driver.Swipe(3, 0, SwipeDirection::LEFT);
    driver.Until(GameState::LEVEL_COMPLETED, "the roll");
    // One blocked swipe and three that changed the board make 4, yet the stars are reckoned from
    // the 3 board moves.
    EXPECT_EQ(Game().MovesCount(), 4);
    EXPECT_EQ(StarsShown(), 3) << "three board moves at par three";
}

TEST_F(UndoTest, UndoGoesBackOneChangeAtATimeToTheStartAndRestartPutsTheLevelBack) {
    Start(ThreeMoveLevel());
    BoardSnapshot start = Board();
    Swipe(1, 1, SwipeDirection::LEFT);
    BoardSnapshot afterOne = Board();
    Swipe(3, 1, SwipeDirection::DOWN);
    // If the second swipe changed nothing, the first Undo below could not be told from one that
    // did nothing.
    ASSERT_NE(Board(), afterOne);

    driver.Tap(BUTTON_UNDO);
    Settle();
    EXPECT_EQ(Board(), afterOne);
    // Undo takes its move off the count too: two moves less one leaves 1.
    EXPECT_EQ(Grid()->BoardMoves(), 1);
    driver.Tap(BUTTON_UNDO);
    Settle();
    EXPECT_EQ(Board(), start);
    EXPECT_EQ(MovesShown(), "Moves 0 / Par 3");
    EXPECT_FALSE(CanPress(BUTTON_UNDO)) << "back at the start";
    // Restart is closed along with Undo when the board already stands at its start.
    EXPECT_FALSE(CanPress(BUTTON_RESTART_LEVEL));

    Swipe(1, 1, SwipeDirection::LEFT);
    Swipe(3, 1, SwipeDirection::DOWN);
    // Two changes are on the board here, and one press takes back both.
    driver.Tap(BUTTON_RESTART_LEVEL);
    Settle();
    EXPECT_EQ(Board(), start) << "the level as it loaded";
    EXPECT_EQ(Grid()->BoardMoves(), 0);
    EXPECT_TRUE(Game().IsWaitingInput()) << "no failed screen, no reload";

    // The stored solution still completes, at par.
    Swipe(1, 1, SwipeDirection::LEFT);
    Swipe(3, 1, SwipeDirection::DOWN);
    driver.Swipe(3, 0, SwipeDirection::LEFT);
    driver.Until(GameState::LEVEL_COMPLETED, "the roll");
    EXPECT_EQ(StarsShown(), 3);
}

TEST_F(UndoTest, UndoOfAMergeBringsBothPiecesBack) {
    LevelText level;
    level.game = {"....", "r..s"};
    // The roll forms at (0, 0) but the order wants it at (0, 1), so the merge doesn't complete the
    // level and play stays open for Undo.
    level.target = {"w...", "...."};
    Start(level);
    BoardSnapshot start = Board();
    Swipe(3, 0, SwipeDirection::LEFT);
    ASSERT_EQ(Board().size(), 1u) << "rolled";
    EXPECT_TRUE(Grid()->Undo());
    Settle();
    EXPECT_EQ(Board(), start);
    // The snapshot alone could match while the board's list kept a leftover piece, so the live
    // blocks are counted as well: the rice and the salmon.
    EXPECT_EQ(Grid()->GameBoard()->BlocksChildrenList().size(), 2u);
    // The pieces put back play on: the salmon rolls again.
    Swipe(3, 0, SwipeDirection::LEFT);
    EXPECT_EQ(Board().size(), 1u);
}

TEST_F(UndoTest, ClosedWhileABlockMovesAndDuringTheTutorialThenTheHintStillWorks) {
    LevelText level = ThreeMoveLevel();
    level.tutorial = R"([{"Positions": [[1, 1]], "Direction": "LEFT"}])";
    Start(level);
    Swipe(1, 1, SwipeDirection::LEFT);  // the tutorial's one step, a board change
    EXPECT_TRUE(CanPress(BUTTON_UNDO)) << "the tutorial is over";

    driver.Swipe(3, 1, SwipeDirection::DOWN);
    // The refusals below mean something only while the block is still under way.
    ASSERT_TRUE(Game().State().Value() == GameState::MOVING);
    EXPECT_FALSE(Grid()->CanUndo());
    // Undo and Restart are called on the grid itself, which shows that it refuses them and not
    // just that the buttons are closed.
    EXPECT_FALSE(Grid()->Undo());
    EXPECT_FALSE(Grid()->Restart());
    Settle();
    EXPECT_TRUE(Grid()->Restart());
    Settle();
    // Restart leaves MovesCount alone: the miso's and the salmon's swipes still count, although
    // the board is back at its start.
    EXPECT_EQ(Game().MovesCount(), 2) << "the tutorial does not come back";
    EXPECT_FALSE(Grid()->TutorialArrow()->ActiveSelf());

    driver.Tap("hint");
    auto hints = runtime.FindObjectsOfType<HintControl>();
    ASSERT_FALSE(hints.empty());
    EXPECT_EQ(hints.front()->LastAnswer(), HintControl::Answer::ARROW);
    // The hint points with the same arrow object the tutorial used, which was inactive a moment
    // ago.
    EXPECT_TRUE(Grid()->TutorialArrow()->ActiveSelf());
}

TEST_F(UndoTest, TheTutorialClosesUndoAndRestartUntilItsStepsAreDone) {
    LevelText level = ThreeMoveLevel();
    // Two steps, so that after the first swipe the board has a change to take back while the
    // tutorial still runs.
    level.tutorial = R"([{"Positions": [[1, 1]], "Direction": "LEFT"}, {"Positions": [[3, 1]], "Direction": "DOWN"}])";
    Start(level);
    Swipe(1, 1, SwipeDirection::LEFT);
    EXPECT_FALSE(CanPress(BUTTON_UNDO));
    EXPECT_FALSE(CanPress(BUTTON_RESTART_LEVEL));
    // The call is refused although a change exists, so it is the tutorial that closes Undo here
    // and not an empty history.
    EXPECT_FALSE(Grid()->Undo());
    Swipe(3, 1, SwipeDirection::DOWN);
    EXPECT_TRUE(CanPress(BUTTON_UNDO));
}

TEST_F(UndoTest, KeysUAndRTakeBackAndRestart) {
    Start(ThreeMoveLevel());
    BoardSnapshot start = Board();
    Swipe(1, 1, SwipeDirection::LEFT);
    BoardSnapshot afterOne = Board();
    Swipe(3, 1, SwipeDirection::DOWN);
    driver.Key("U");
    Settle();
    EXPECT_EQ(Board(), afterOne);
    // Repeats the move just taken back, so that R has two changes to clear where U cleared one.
    Swipe(3, 1, SwipeDirection::DOWN);
    driver.Key("R");
    Settle();
    EXPECT_EQ(Board(), start);
}

} // namespace
