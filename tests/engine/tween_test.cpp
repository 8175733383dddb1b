// Tweens driven by the frame loop: timing, completion, time scale, kills and lost targets.
#include <vector>

#include "EngineFixture.h"
#include "platform/tween/Tweens.h"

namespace {

using Engine::Ease;
using Engine::GameObject;
using Engine::Tweens;
using Engine::Vector3;

// Runs tweens through the frame loop and checks positions, alpha values and completion callbacks
// at exact frames. Tweens are started through static functions that take their target, are set up
// by chained calls and move as backend.Advance steps the runtime by 1/60 s, so 0.5 s is 30 frames.
// The fixture supplies one object to move, and the tests count completions to show that a tween
// ends once, is cut off by Kill, or disappears with its target.
class TweenTest : public EngineTest {
protected:
    // The base class is constructed before this initializer runs, so runtime is ready to create
    // the object. The pointer dangles once a test destroys the block.
    GameObject* block = runtime.CreateObject("block");
    Engine::Transform& Block() { return block->transform(); }
};

TEST_F(TweenTest, MoveLandsExactlyOnTheTargetAndCompletesOnceInItsLastFrame) {
    Block().SetPosition({0.3f, 0, 1.7f});
    const Vector3 target{-2.7f, 0, 1.7f};
    std::vector<long long> completedIn;
    Tweens::MoveTo(Block(), target, 0.5f).SetEase(Ease::InOutQuad).OnComplete([&] {
        completedIn.push_back(runtime.frameCount);
        EXPECT_EQ(Block().Position(), target);  // already on the target when the callback runs
    });
    const long long started = runtime.frameCount;

    backend.Advance(15);  // half way in time is half way in distance with a symmetric curve
    // The way from 0.3 to -2.7 is -3, and half of it leads to 0.3 - 1.5 = -1.2.
    EXPECT_NEAR(Block().Position().x, -1.2f, 1e-4f);
    // That makes 29 frames, the last moment at which the tween must be neither complete nor on its
    // target.
    backend.Advance(14);
    EXPECT_TRUE(completedIn.empty());
    EXPECT_NE(Block().Position(), target);

    backend.Advance(1);  // 30 frames of 1/60 s
    EXPECT_EQ(completedIn, std::vector<long long>{started + 30});
    EXPECT_EQ(Block().Position(), target);

    // As many frames again, to catch a second completion or a tween that stays in the running
    // list.
    backend.Advance(30);
    EXPECT_EQ(completedIn.size(), 1u);
    EXPECT_EQ(Tweens::RunningCount(), 0);
}

TEST_F(TweenTest, InOutQuadMoveFollowsTheCurveFrameByFrame) {
    Tweens::MoveTo(Block(), {6, 0, 0}, 0.5f).SetEase(Ease::InOutQuad);
    // Stops at frame 29, since the landing on frame 30 is checked exactly in the test above. Frame
    // 15, for example, has t = 0.5 and x = 3.
    for (int frame = 1; frame < 30; ++frame) {
        backend.Advance(1);
        float t = static_cast<float>(frame) / 30.0f;
        EXPECT_NEAR(Block().Position().x, 6 * Engine::Evaluate(Ease::InOutQuad, t), 1e-4f) << "frame " << frame;
    }
}

// One combination of clock and time scale; completes says whether a 0.5 s tween is expected to
// finish within 0.55 s of real time.
struct ClockCase {
    const char* name;
    bool unscaled;
    double timeScale;
    bool completes;
};

class TweenClockTest : public TweenTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(TweenClockTest, GameTimeTweensFollowTheTimeScale) {
    const ClockCase& c = GetParam();
    runtime.timeScale = c.timeScale;
    int completions = 0;
    Tweens::MoveTo(Block(), {1, 0, 0}, 0.5f).SetUnscaledTime(c.unscaled).OnComplete([&] { ++completions; });
    // Slightly longer than the tween, so one on a running clock is done. At half speed 0.55 s of
    // real time is just 0.275 s of game time, which leaves a game-time tween unfinished.
    backend.AdvanceSeconds(0.55);
    EXPECT_EQ(completions, c.completes ? 1 : 0);
    if (!c.completes) {
        EXPECT_LT(Block().Position().x, 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Clocks, TweenClockTest,
                         ::testing::Values(ClockCase{"GameTimePaused", false, 0.0, false},
                                           ClockCase{"GameTimeHalfSpeed", false, 0.5, false},
                                           ClockCase{"GameTimeNormal", false, 1.0, true},
                                           ClockCase{"UnscaledPaused", true, 0.0, true},
                                           ClockCase{"UnscaledHalfSpeed", true, 0.5, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, PausedGameTimeTweenResumesWhereItStood) {
    Tweens::MoveTo(Block(), {1, 0, 0}, 0.5f).SetEase(Ease::Linear);
    backend.AdvanceSeconds(0.25);
    float halfWay = Block().Position().x;
    runtime.timeScale = 0;
    backend.AdvanceSeconds(1.0);
    // Exact equality: sixty paused frames may not shift the value even by a rounding step.
    EXPECT_EQ(Block().Position().x, halfWay);
    runtime.timeScale = 1;
    // Together with the first part this is 0.5 s of game time, so the tween must land exactly, as
    // if the pause hadn't happened.
    backend.AdvanceSeconds(0.25);
    EXPECT_EQ(Block().Position().x, 1.0f);
}

TEST_F(TweenTest, KillStopsEveryTweenOfTheTargetWhereItIsWithoutCompleting) {
    GameObject* other = runtime.CreateObject("other");
    int completions = 0;
    // Two different kinds of tween on one target, since Kill goes by target and not by what is
    // being animated.
    Tweens::MoveTo(Block(), {4, 0, 0}, 0.5f).OnComplete([&] { ++completions; });
    Tweens::PunchScale(Block(), {1, 1, 1}, 0.5f).OnComplete([&] { ++completions; });
    auto survivor = Tweens::MoveTo(other->transform(), {4, 0, 0}, 0.5f).OnComplete([&] { ++completions; });
    backend.Advance(10);

    // Kill returns how many tweens it ended, here the move and the punch; the call at the end of
    // the test finds none left and returns 0.
    EXPECT_EQ(Tweens::Kill(Block()), 2);
    Vector3 stoppedAt = Block().Position();
    backend.AdvanceSeconds(1.0);
    EXPECT_EQ(Block().Position(), stoppedAt);
    EXPECT_EQ(completions, 1);  // only the other object's tween
    EXPECT_FALSE(survivor.IsActive());
    EXPECT_EQ(Tweens::Kill(Block()), 0);
}

TEST_F(TweenTest, ACallbackMayStartANewTweenAndKillOthers) {
    GameObject* other = runtime.CreateObject("other");
    int otherCompletions = 0;
    Tweens::MoveTo(other->transform(), {1, 0, 0}, 1.0f).OnComplete([&] { ++otherCompletions; });
    long long secondStartedIn = 0;
    // This callback runs while a frame is being advanced, and both ends and starts tweens there,
    // so the running tweens change while they are being worked through.
    Tweens::MoveTo(Block(), {1, 0, 0}, 0.25f).OnComplete([&] {
        Tweens::Kill(other->transform());
        secondStartedIn = runtime.frameCount;
        Tweens::MoveTo(Block(), {1, 0, 5}, 0.25f);  // advances from the next frame on
        EXPECT_EQ(Block().Position(), (Vector3{1, 0, 0}));
    });
    backend.AdvanceSeconds(0.25);
    EXPECT_EQ(Block().Position(), (Vector3{1, 0, 0}));
    backend.AdvanceSeconds(0.25);
    EXPECT_EQ(Block().Position(), (Vector3{1, 0, 5}));
    // 0.25 s is 15 frames. A new tween that had also advanced in the frame of its creation would
    // have landed one frame early.
    EXPECT_EQ(runtime.frameCount, secondStartedIn + 15);
    // By now 1.5 s have passed in all, well beyond the 1 s at which the other tween would have
    // completed.
    backend.AdvanceSeconds(1.0);
    EXPECT_EQ(otherCompletions, 0);
}

TEST_F(TweenTest, ACallbackMayKillItsOwnTargetsOtherTweens) {
    int completions = 0;
    // Kill is called here by a tween of the very target it kills. The punch is due in this frame
    // as well, so the total would be 2 if its completion still went through.
    Tweens::MoveTo(Block(), {1, 0, 0}, 0.1f).OnComplete([&] { Tweens::Kill(Block()); ++completions; });
    Tweens::PunchScale(Block(), {1, 1, 1}, 0.1f).OnComplete([&] { ++completions; });  // ends in the same frame
    backend.AdvanceSeconds(0.2);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, DestroyedTargetEndsItsTweensSilently) {
    int completions = 0;
    Tweens::MoveTo(Block(), {1, 0, 0}, 0.5f).OnComplete([&] { ++completions; });
    Tweens::ShakeScale(Block(), 0.5f, {0.2f, 0.2f, 0.2f}).OnComplete([&] { ++completions; });
    backend.Advance(5);
    // The tweens outlive their target at this point and have to drop out without writing to it.
    // block must not be used after this line.
    runtime.Destroy(block);
    backend.AdvanceSeconds(1.0);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(Tweens::RunningCount(), 0);
}

TEST_F(TweenTest, YoyoLoopsComeBackAndCompleteAfterTheLastLoop) {
    int completions = 0;
    // Each loop takes the full 0.25 s: 15 frames out and 15 back, with a single completion after
    // 30.
    Tweens::MoveTo(Block(), {2, 0, 0}, 0.25f).SetEase(Ease::Linear).SetLoops(2, Engine::LoopType::Yoyo).OnComplete([&] {
        ++completions;
    });
    backend.Advance(15);
    EXPECT_FLOAT_EQ(Block().Position().x, 2.0f);
    backend.Advance(6);  // 0.1 s back of 0.25 s
    // Two fifths of the way back from 2 leaves 2 * 0.6 = 1.2.
    EXPECT_NEAR(Block().Position().x, 1.2f, 1e-4f);
    EXPECT_EQ(completions, 0);
    // 15 + 6 + 9 = 30 frames, the end of the second loop, where the value must be exactly the
    // start again.
    backend.Advance(9);
    EXPECT_EQ(Block().Position().x, 0.0f);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, FadeGoesFromTheCurrentAlphaToTheTarget) {
    auto* group = runtime.CreateObject("layer")->AddComponent<Engine::OpacityGroup>();
    // Set to something other than 1, so a fade that assumed full opacity as its start would show
    // at once.
    group->alpha = 0.8f;
    bool done = false;
    Tweens::Fade(*group, 0.0f, 0.5f).OnComplete([&] { done = true; });
    backend.Advance(1);
    EXPECT_LT(group->alpha, 0.8f);
    // A single frame of thirty may take off just a little; this bound catches a jump.
    EXPECT_GT(group->alpha, 0.7f);
    backend.AdvanceSeconds(0.25);
    EXPECT_LT(group->alpha, 0.4f);  // eased out: past half way at half time
    backend.AdvanceSeconds(0.25);
    EXPECT_TRUE(done);
    EXPECT_EQ(group->alpha, 0.0f);

    Tweens::Fade(*group, 1.0f, 0.5f);
    backend.Advance(3);
    // Kill also accepts an opacity group as the target, and the alpha then holds wherever the fade
    // had brought it.
    EXPECT_EQ(Tweens::Kill(*group), 1);
    float held = group->alpha;
    backend.AdvanceSeconds(0.5);
    EXPECT_EQ(group->alpha, held);
}

// Tweens is used through static functions that take no runtime, so tweens left from one runtime
// could show up in the next.
TEST(TweenRuntimeTest, EachRuntimeStartsWithoutTheTweensOfTheLastOne) {
    // This test doesn't use the fixture, so it turns off the log echo itself.
    Engine::Log::SetEcho(false);
    {
        Engine::Runtime runtime;
        GameObject* o = runtime.CreateObject("o");
        // Lasts 10 s so that it is still running when the closing brace destroys its runtime.
        Tweens::MoveTo(o->transform(), {1, 0, 0}, 10.0f);
        EXPECT_EQ(Tweens::RunningCount(), 1);
    }
    Engine::Runtime runtime;
    Engine::HeadlessBackend backend(runtime);
    EXPECT_EQ(Tweens::RunningCount(), 0);
    GameObject* o = runtime.CreateObject("o");
    bool done = false;
    // An empty list isn't enough: the second runtime must also drive new tweens to their end.
    Tweens::MoveTo(o->transform(), {1, 0, 0}, 0.1f).OnComplete([&] { done = true; });
    backend.AdvanceSeconds(0.1);
    EXPECT_TRUE(done);
}

} // namespace
