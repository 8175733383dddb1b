// Swipes carried out by the grid of a real level: slides, merges, haptics, particles, wins.
#include "GameFixture.h"
#include "LevelText.h"
#include "game/Dependencies.h"
#include "platform/haptics/HapticsLibrary.h"
#include "presentation/particles/ParticleManager.h"

namespace {

using Engine::Haptics::CallKind;
using Engine::Haptics::PresetType;

// Salmon at the right end of the bottom row, rice at the left end of the top row; the order
// asks for a salmon roll in the top-left corner.
LevelText SalmonAndRice() {
    // Each string is a row and each character a column along x; the last string is the row at z =
    // 0. So s in "...s" stands at (3, 0), r at (0, 1), and the wanted roll w at (0, 1).
    LevelText l;
    l.game = {"r...", "...s"};
    l.target = {"w...", "...."};
    return l;
}

class GridTest : public GameTest {
protected:
    // The timings below are those of the default half-second slide, whatever the game ships.
    GridTest() { gameSettings["BlockMoveDuration"] = 0.5; }
    // The given text takes the place of the first level. The haptics library is shared by all
    // tests, so its record is cleared once play has begun and a test counts only the calls it
    // causes itself.
    void BootLevel(const LevelText& level) {
        Boot({{"Level_01", level.Text()}});
        UntilPlay();
        Engine::Haptics::Library::Shared().ClearCalls();
    }
    std::vector<Engine::Haptics::Call> Haptics() const { return Engine::Haptics::Library::Shared().Calls(); }
    // Compares floats exactly, which works only for cells resting on whole coordinates; a block in
    // mid-slide is not found. It looks at the cells, so a block wider than one cell is found from
    // any of them, and an empty place gives nullptr.
    Block* BlockAt(float x, float z) {
        for (BlockChild* c : Grid()->GameBoard()->BlocksChildrenList()) {
            Engine::Vector3 p = c->transform().Position();
            if (p.x == x && p.z == z) return c->Block();
        }
        return nullptr;
    }
};

TEST_F(GridTest, BlockSlidesToTheEdgeInOneHalfSecondMotionThenShakes) {
    BootLevel(SalmonAndRice());
    Block* salmon = BlockAt(3, 0);
    ASSERT_NE(salmon, nullptr);
    Grid()->ShiftBlock({3, 0, 0}, SwipeDirection::LEFT);
    EXPECT_EQ(Game().State().Value(), GameState::MOVING);
    EXPECT_EQ(Game().MovesCount(), 1);

    // Half of the half-second slide: the block must be strictly between its start at x = 3 and the
    // edge at x = 0, which rules out a jump in one step.
    driver.AdvanceSeconds(0.25);
    float x = salmon->transform().Position().x;
    EXPECT_GT(x, 0.0f);
    EXPECT_LT(x, 3.0f);
    EXPECT_EQ(Game().State().Value(), GameState::MOVING);
    EXPECT_TRUE(Haptics().empty());

    // 0.25 + 0.3 = 0.55 seconds, just past the end of the slide. The position has to be exactly
    // the cell's, since BlockAt and the tile links are checked against it next.
    driver.AdvanceSeconds(0.3);
    EXPECT_EQ(salmon->transform().Position(), (Engine::Vector3{0, 0, 0}));
    EXPECT_EQ(Game().State().Value(), GameState::WAITING_INPUT);
    ASSERT_EQ(Haptics().size(), 1u);
    EXPECT_EQ(Haptics()[0].Preset, PresetType::LightImpact);
    // The tiles follow the block's new place.
    EXPECT_EQ(BlockAt(0, 0), salmon);
    EXPECT_EQ(Grid()->GameBoard()->TilesList()[0]->BlockChild()->Block(), salmon);
}

TEST_F(GridTest, SwipeAgainstTheEdgeCountsButMovesNothing) {
    BootLevel(SalmonAndRice());
    std::vector<GameState> states;
    auto obs = Game().State().Subscribe([&](GameState s) { states.push_back(s); });
    // Drops whatever arrived before the swipe, so the list compared below holds only the swipe's
    // own changes.
    states.clear();
    Grid()->ShiftBlock({3, 0, 0}, SwipeDirection::RIGHT);
    // No frame has run since ShiftBlock, so both changes happen inside the call: with nowhere to
    // go there is no slide to wait for.
    EXPECT_EQ(states, (std::vector<GameState>{GameState::MOVING, GameState::WAITING_INPUT}));
    EXPECT_EQ(Game().MovesCount(), 1);
    driver.AdvanceSeconds(0.6);
    // The bump into the wall is felt: one light tap.
    ASSERT_EQ(Haptics().size(), 1u);
    EXPECT_EQ(Haptics()[0].Preset, Engine::Haptics::PresetType::LightImpact);
    obs->Dispose();
}

TEST_F(GridTest, NeighbourWithARuleMergesAtOnceAndCompletesTheOrder) {
    LevelText level = SalmonAndRice();
    level.game = {"r...", "s..."};
    BootLevel(level);
    auto& particles = Dependencies::ParticleManager();
    int bursts = 0;
    // The callback checks the place as well as counting. The swipe starts at (0, 0) and the rice
    // stands at (0, 1), so the burst belongs at x = 0, z = 1, with y raised to 1.
    particles.OnPlayed.Add([&](ParticleType t, Engine::Vector3 p) {
        if (t == ParticleType::MERGE) {
            ++bursts;
            EXPECT_EQ(p, (Engine::Vector3{0, 1, 1})) << "at the block run into, one unit up";
        }
    });
    Grid()->ShiftBlock({0, 0, 0}, SwipeDirection::UP);
    // Checked before any frame runs: the blocks already touch, so the merge and the completion
    // both take place within ShiftBlock.
    EXPECT_EQ(bursts, 1);
    EXPECT_TRUE(Game().IsLevelCompleted());
    // The merge itself plays no haptic; the win buzz is the only one.
    ASSERT_EQ(Haptics().size(), 1u);
    EXPECT_EQ(Haptics()[0].Kind, CallKind::PlayConstant);
    driver.Frame();
    EXPECT_EQ(Grid()->GameBoard()->BlocksChildrenList().size(), 1u);
    EXPECT_EQ(BlockAt(0, 1)->Type(), BlockType::HOSSOMAKI_WITH_SALMON);
}

TEST_F(GridTest, SlideIntoARuleMergesAfterTheSlideWithTheHeavyTap) {
    LevelText level = SalmonAndRice();
    // The salmon crosses the empty cells at x = 2 and x = 1 before it meets the rice at x = 0, so
    // unlike the neighbour case the merge has to wait for the end of the slide.
    level.game = {"....", "r..s"};
    level.target = {"....", "w..."};
    BootLevel(level);
    Grid()->ShiftBlock({3, 0, 0}, SwipeDirection::LEFT);
    driver.AdvanceSeconds(0.55);
    EXPECT_TRUE(Game().IsLevelCompleted());
    ASSERT_EQ(Haptics().size(), 1u) << "the win buzz overlaps; the merge tap is refused while it plays";
    EXPECT_EQ(Haptics()[0].Kind, CallKind::PlayConstant);
    EXPECT_EQ(BlockAt(0, 0)->Type(), BlockType::HOSSOMAKI_WITH_SALMON);
}

TEST_F(GridTest, BlocksWithoutARuleStopSideBySide) {
    LevelText level = SalmonAndRice();
    // The a at x = 0 has no rule with the salmon, so the slide from x = 3 ends at x = 1 and the
    // salmon keeps its type.
    level.game = {"....", "a..s"};
    BootLevel(level);
    Grid()->ShiftBlock({3, 0, 0}, SwipeDirection::LEFT);
    driver.AdvanceSeconds(0.55);
    EXPECT_NE(BlockAt(1, 0), nullptr);
    EXPECT_EQ(BlockAt(1, 0)->Type(), BlockType::HOSSOMAKI_SALMON);
    EXPECT_EQ(Game().State().Value(), GameState::WAITING_INPUT);
}

TEST_F(GridTest, TouchFarFromEveryCellTakesNoBlockAndCountsNothing) {
    LevelText level = SalmonAndRice();
    level.game = {"....", "s..r"};
    BootLevel(level);
    // The salmon stands at (0, 0), so this touch is 0.96 away along z alone and is refused. The
    // next one is 0.95 away on both axes, about 1.34 in a straight line, and is accepted: the
    // reach is measured per axis, not as a distance.
    Grid()->ShiftBlock({0, 0, 0.96f}, SwipeDirection::RIGHT);
    EXPECT_EQ(Game().MovesCount(), 0);
    EXPECT_EQ(Game().State().Value(), GameState::WAITING_INPUT);
    Grid()->ShiftBlock({0.95f, 0, 0.95f}, SwipeDirection::RIGHT);
    EXPECT_EQ(Game().MovesCount(), 1) << "0.95 on both axes still takes the block";
}

TEST_F(GridTest, TutorialIgnoresOtherSwipesAndMovesTheArrowOn) {
    LevelText level = SalmonAndRice();
    level.game = {"....", "a..s"};
    // Positions are x and z. The second step starts at [1, 0] because that is where the first one
    // leaves the salmon, stopped beside the a at x = 0; a different layout needs different steps.
    level.tutorial = R"([{"Positions": [[3, 0]], "Direction": "LEFT"}, {"Positions": [[1, 0]], "Direction": "UP"}])";
    BootLevel(level);
    Engine::GameObject* arrow = Grid()->TutorialArrow();
    ASSERT_TRUE(arrow->ActiveSelf());
    EXPECT_EQ(arrow->transform().Position(), (Engine::Vector3{3, 0, 0}));
    // The turn about y shows the direction of the step: 270 degrees for LEFT here, 0 for UP after
    // the first move.
    EXPECT_NEAR(arrow->transform().EulerAngles().y, 270, 1e-4);

    Grid()->ShiftBlock({3, 0, 0}, SwipeDirection::UP);
    EXPECT_EQ(Game().MovesCount(), 0) << "the wrong direction is ignored";
    // The direction is right this time, but (0, 0) holds the a and the step names the block at (3,
    // 0). Both the place and the direction must match before a swipe counts.
    Grid()->ShiftBlock({0, 0, 0}, SwipeDirection::LEFT);
    EXPECT_EQ(Game().MovesCount(), 0) << "the wrong block is ignored";
    EXPECT_TRUE(arrow->ActiveSelf());

    Grid()->ShiftBlock({3, 0, 0}, SwipeDirection::LEFT);
    EXPECT_EQ(Game().MovesCount(), 1);
    EXPECT_FALSE(arrow->ActiveSelf()) << "hidden while the block moves";
    driver.AdvanceSeconds(0.6);
    EXPECT_TRUE(arrow->ActiveSelf());
    // The arrow bounces along +z around the second step's block.
    Engine::Vector3 p = arrow->transform().Position();
    // Only x is compared, since the bounce along z makes that coordinate depend on the moment of
    // the check.
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_NEAR(arrow->transform().EulerAngles().y, 0, 1e-4);
}

TEST_F(GridTest, MergeWhileANeighbourStillShakesCompletesTheOrder) {
    LevelText level;
    level.width = 4;
    level.height = 3;
    level.game = {"NN..", "....", "rs.."};
    level.target = {"..NN", "....", ".w.."};
    BootLevel(level);
    // The two-cell block moves from x = 0 and 1 to x = 2 and 3, which fills the NN part of the
    // order. The roll at x = 1 in the bottom row is then all that is left.
    Grid()->ShiftBlock({0, 0, 2}, SwipeDirection::RIGHT);
    driver.AdvanceSeconds(0.55);
    ASSERT_EQ(Game().State().Value(), GameState::WAITING_INPUT);
    driver.AdvanceSeconds(0.05);  // the nigiri is still shaking
    Grid()->ShiftBlock({0, 0, 0}, SwipeDirection::RIGHT);
    EXPECT_TRUE(Game().IsLevelCompleted());
    int linked = 0;
    // Counts the tiles that still know their block: two under the wide block and one under the
    // roll make 3. A shake that disturbed the links, or a merge that left the rice's old tile
    // linked, would change the sum.
    for (Tile* t : Grid()->GameBoard()->TilesList()) linked += t->BlockChild() ? 1 : 0;
    EXPECT_EQ(linked, 3);
}

} // namespace
