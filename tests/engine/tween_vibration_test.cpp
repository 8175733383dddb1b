// Punches and shakes through the frame loop: they swing, come back exactly, and loop on request.
#include <functional>
#include <string>

#include "EngineFixture.h"
#include "platform/tween/Tweens.h"

namespace {

using Engine::Transform;
using Engine::Tween;
using Engine::Tweens;
using Engine::Vector3;

// Checks punches and shakes as running tweens on a transform's local scale or position. Each
// parameterized case carries a function that starts one kind of tween and a flag telling Read
// which property it moves, so one test body covers them all. The remaining tests look at the
// bounds of a shake, a punch that loops until it is killed, and positions snapped to whole units.
// Offsets are measured from the value the transform had at the start.
struct VibrationCase {
    const char* name;
    bool movesScale;  // else the local position
    // A function and not a finished tween, because the transform to animate exists only once the
    // test runs. It hands back the Tween so that the test can attach its own callback.
    std::function<Tween(Transform&)> start;
};

class VibrationTweenTest : public EngineTest, public ::testing::WithParamInterface<VibrationCase> {
protected:
    Vector3 Read(const Transform& t) const { return GetParam().movesScale ? t.LocalScale() : t.LocalPosition(); }
};

TEST_P(VibrationTweenTest, SwingsThenReturnsExactlyToTheStartAndCompletesOnce) {
    Transform& block = runtime.CreateObject("block")->transform();
    // The axes differ and none is 0 or 1, so a tween that returned to a default or mixed up its
    // axes would be noticed. Scale and position get the same value, so one expectation serves both
    // kinds.
    const Vector3 start{1.25f, 0.75f, 1.5f};
    block.SetLocalScale(start);
    block.SetLocalPosition(start);

    int completions = 0;
    GetParam().start(block).OnComplete([&] { ++completions; });
    float furthest = 0;
    for (int frame = 0; frame < 23; ++frame) {  // 0.4 s is 24 frames
        backend.Advance(1);
        // Keeps the largest distance over all frames, since a swinging value may pass through the
        // start at any single one.
        furthest = std::max(furthest, (Read(block) - start).Magnitude());
    }
    EXPECT_GT(furthest, 0.05f);
    EXPECT_EQ(completions, 0);

    backend.Advance(1);
    // Compared exactly: a leftover of rounding would add up each time the same object is punched
    // again.
    EXPECT_EQ(Read(block), start);
    EXPECT_EQ(completions, 1);
    // Ten further frames show that a finished tween neither writes the value nor completes again.
    backend.Advance(10);
    EXPECT_EQ(Read(block), start);
    EXPECT_EQ(completions, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, VibrationTweenTest,
    ::testing::Values(
        VibrationCase{"PunchScale", true,
                      [](Transform& t) { return Tweens::PunchScale(t, {1.3f, 1.3f, 1.3f}, 0.4f, 10, 1.0f); }},
        VibrationCase{"PunchScaleRigid", true,
                      [](Transform& t) { return Tweens::PunchScale(t, {0.5f, 0, 0.5f}, 0.4f, 3, 0.0f); }},
        VibrationCase{"ShakeScaleFull", true,
                      [](Transform& t) {
                          return Tweens::ShakeScale(t, 0.4f, {0.2f, 0.2f, 0.2f}, 10, 90, true,
                                                    Engine::ShakeRandomness::Full);
                      }},
        VibrationCase{"ShakeScaleHarmonicNoFade", true,
                      [](Transform& t) {
                          // Fading is off here, so the exact return can't come from the swings
                          // dying away.
                          return Tweens::ShakeScale(t, 0.4f, {0.2f, 0.2f, 0.2f}, 20, 45, false,
                                                    Engine::ShakeRandomness::Harmonic);
                      }},
        VibrationCase{"PunchPosition", false,
                      [](Transform& t) { return Tweens::PunchPosition(t, {0, 0, 0.5f}, 0.4f, 0, 1.0f); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, ShakeStaysWithinItsStrengthOfTheStartScale) {
    Transform& block = runtime.CreateObject("block")->transform();
    const Vector3 strength{0.1f, 0.2f, 0.3f};
    Tweens::ShakeScale(block, 0.5f, strength, 12, 90, true, Engine::ShakeRandomness::Full);
    for (int frame = 0; frame < 30; ++frame) {
        backend.Advance(1);
        // A new transform has a scale of one on each axis, so this difference is the shake's own
        // offset.
        Vector3 offset = block.LocalScale() - Vector3::One();
        EXPECT_LE(std::fabs(offset.x), strength.x + 1e-5f);
        EXPECT_LE(std::fabs(offset.y), strength.y + 1e-5f);
        EXPECT_LE(std::fabs(offset.z), strength.z + 1e-5f);
    }
    EXPECT_EQ(block.LocalScale(), Vector3::One());
}

TEST_F(EngineTest, EndlessPositionPunchBouncesUntilKilled) {
    Transform& arrow = runtime.CreateObject("arrow")->transform();
    const Vector3 rest{2, 0, 3};
    arrow.SetLocalPosition(rest);
    int completions = 0;
    // Vibrato 0 makes each loop a single bump towards the punch and back, which the one-sided
    // bounds below rely on. The last argument turns snapping off; with whole units a punch of 0.3
    // would round to nothing.
    Tween bounce = Tweens::PunchPosition(arrow, {-0.3f, 0, 0}, 0.5f, 0, 1.0f, false)
                       .SetLoops(Engine::ENDLESS)
                       .OnComplete([&] { ++completions; });

    // Twelve loops of 30 frames each, so that an error carried from one loop into the next has
    // time to grow and show.
    for (int loop = 0; loop < 12; ++loop) {
        // Reset for each loop: every bump has to come near the full 0.3, not just the first.
        float furthest = 0;
        for (int frame = 0; frame < 30; ++frame) {
            backend.Advance(1);
            Vector3 p = arrow.LocalPosition();
            EXPECT_LE(p.x, rest.x + 1e-5f);       // bounces only the way of the punch
            EXPECT_GE(p.x, rest.x - 0.3f - 1e-5f);
            EXPECT_EQ(p.z, rest.z);
            furthest = std::max(furthest, rest.x - p.x);
        }
        EXPECT_GT(furthest, 0.29f) << "loop " << loop;
        EXPECT_NEAR(arrow.LocalPosition().x, rest.x, 1e-4f) << "back at rest after loop " << loop;
    }
    EXPECT_TRUE(bounce.IsActive());
    // Loops are counted while the tween is still active; OnComplete isn't called for them.
    EXPECT_EQ(bounce.CompletedLoops(), 12);

    // Seven frames into the thirteenth bump the arrow is away from rest, so stopping where it is
    // can be told apart from going back to the start.
    backend.Advance(7);
    Vector3 stoppedAt = arrow.LocalPosition();
    EXPECT_NE(stoppedAt, rest);
    EXPECT_EQ(Tweens::Kill(arrow), 1);
    backend.AdvanceSeconds(1.0);
    EXPECT_EQ(arrow.LocalPosition(), stoppedAt);
    EXPECT_FALSE(bounce.IsActive());
    EXPECT_EQ(completions, 0);
}

TEST_F(EngineTest, SnappedPositionPunchWritesWholeUnits) {
    Transform& arrow = runtime.CreateObject("arrow")->transform();
    Tweens::PunchPosition(arrow, {3, 0, 0}, 0.5f, 0, 1.0f, true);
    for (int frame = 0; frame < 30; ++frame) {
        backend.Advance(1);
        // A value equal to its own rounding is a whole number. The punch is 3 units long, so there
        // are whole steps to take on the way.
        EXPECT_EQ(arrow.LocalPosition().x, std::round(arrow.LocalPosition().x));
    }
}

} // namespace
