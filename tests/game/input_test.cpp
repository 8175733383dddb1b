// Touches to swipes through real pointer events: distance, time and angle thresholds.
#include <cmath>

#include "GameFixture.h"
#include "LevelText.h"

namespace {

// Each case drags from the salmon's cell, with world points turned into screen points by the main
// camera, and reads the outcome from the move counter. The limits are pinned from both sides by
// pairs of cases, and two further tests cover which block a swipe moves and touches made during a
// slide.
struct GestureCase {
    const char* name;
    float dx, dz;    // world units from the salmon at (3, 0)
    double seconds;  // from touch-down to release
    bool counted;
};

class SwipeThresholdTest : public GameTest, public ::testing::WithParamInterface<GestureCase> {
protected:
    // The cases are cut around the default limit of one second, whatever the game ships.
    SwipeThresholdTest() { gameSettings["InputSwipeMaximumTime"] = 1.0; }
};

// Needs a booted scene, since the projection goes through the main camera. Points lie on the board
// plane at y = 0, and the depth of the projected point is dropped.
Engine::Vector2 ScreenOf(float x, float z) {
    Engine::Vector3 s = Engine::Camera::Main()->WorldToScreenPoint({x, 0, z});
    return {s.x, s.y};
}

TEST_P(SwipeThresholdTest, GestureIsASwipeOnlyWithinTheLimits) {
    const GestureCase& c = GetParam();
    LevelText level;
    // The last text row is z = 0, so the salmon starts at (3, 0) with free cells both to the left
    // and above. A count of 0 therefore comes from the gesture being refused, not from a blocked
    // slide.
    level.game = {"r...", "...s"};
    level.target = {"w...", "...."};
    Boot({{"Level_01", level.Text()}});
    UntilPlay();
    driver.Drag(ScreenOf(3, 0), ScreenOf(3 + c.dx, c.dz), c.seconds);
    EXPECT_EQ(Game().MovesCount(), c.counted ? 1 : 0);
}

// Offsets of length 1 at 20 and 30 degrees from straight up, long enough that only the angle
// decides.
constexpr float SIN20 = 0.3420201f, COS20 = 0.9396926f;
constexpr float SIN30 = 0.5f, COS30 = 0.8660254f;

INSTANTIATE_TEST_SUITE_P(Gestures, SwipeThresholdTest,
                         ::testing::Values(GestureCase{"TooShort", -0.19f, 0, 0.1, false},
                                           GestureCase{"JustLongEnough", -0.21f, 0, 0.1, true},
                                           GestureCase{"TooSlow", -1.0f, 0, 1.2, false},
                                           GestureCase{"TwentyDegreesOffUp", SIN20, COS20, 0.1, true},
                                           GestureCase{"ThirtyDegreesOffUp", SIN30, COS30, 0.1, false},
                                           GestureCase{"Diagonal", -0.7f, 0.7f, 0.1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameTest, SwipeThatEndsOnAnotherBlockMovesTheOneTouchedFirst) {
    LevelText level;
    level.game = {"...a", "...s"};
    level.target = {"w...", "...."};
    Boot({{"Level_01", level.Text()}});
    UntilPlay();
    driver.Drag(ScreenOf(3, 0), ScreenOf(0.2f, 0), 0.2);
    driver.AdvanceSeconds(0.6);
    Engine::GameObject* grid = runtime.FindWithTag("Grid");
    // Starts false, so a board without a salmon fails too.
    bool salmonMoved = false;
    for (BlockChild* cell : grid->GetComponent<GridManager>()->GameBoard()->BlocksChildrenList()) {
        if (cell->Block()->Type() == BlockType::HOSSOMAKI_SALMON) salmonMoved = cell->transform().Position().x == 0;
    }
    EXPECT_TRUE(salmonMoved);
}

TEST_F(GameTest, TouchesDuringASlideAreIgnored) {
    LevelText level;
    level.game = {"r...", "...s"};
    level.target = {"w...", "...."};
    Boot({{"Level_01", level.Text()}});
    UntilPlay();
    driver.Drag(ScreenOf(3, 0), ScreenOf(2, 0), 0.1);
    // Proves the slide is still running when the second drag begins. That drag starts on the rice
    // at (0, 1).
    EXPECT_EQ(Game().State().Value(), GameState::MOVING);
    driver.Drag(ScreenOf(0, 1), ScreenOf(0, 0), 0.1);  // during the slide
    // Waits out the slide before counting, so a second swipe that was merely delayed would show as
    // well.
    driver.AdvanceSeconds(0.6);
    EXPECT_EQ(Game().MovesCount(), 1);
}

} // namespace
