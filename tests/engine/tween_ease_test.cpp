// Easing curves and the punch and shake paths.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "platform/tween/Ease.h"
#include "platform/tween/Vibration.h"

namespace {

using Engine::Ease;
using Engine::Vector3;

// Checks the easing functions and the punch and shake generators as plain calculations, with no
// runtime or frames. Evaluate maps a time from 0 to 1 to progress, PunchOffset gives the
// displacement at one moment, and ShakePath returns the whole list of points for a shake. The
// tests compare known values and also sample across the range for bounds, symmetry and rest at the
// ends.
class InOutQuadTest : public ::testing::TestWithParam<std::tuple<float, float>> {};

TEST_P(InOutQuadTest, FollowsTheTwoHalves) {
    auto [t, expected] = GetParam();
    // At t = 0.1 the first half gives 2 * 0.01 = 0.02; at t = 0.9 the second gives 1 - 0.2^2 / 2 =
    // 0.98.
    EXPECT_FLOAT_EQ(Engine::Evaluate(Ease::InOutQuad, t), expected);
}

// t < 0.5: 2t^2; otherwise 1 - (-2t + 2)^2 / 2.
INSTANTIATE_TEST_SUITE_P(Curve, InOutQuadTest,
                         ::testing::Values(std::tuple{0.0f, 0.0f}, std::tuple{0.1f, 0.02f}, std::tuple{0.25f, 0.125f},
                                           std::tuple{0.5f, 0.5f}, std::tuple{0.75f, 0.875f},
                                           std::tuple{0.9f, 0.98f}, std::tuple{1.0f, 1.0f}));

TEST(EaseTest, EveryCurveStartsAtZeroEndsAtOneAndClampsItsInput) {
    for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic, Ease::OutCubic,
                   Ease::InOutCubic, Ease::OutBack}) {
        SCOPED_TRACE(static_cast<int>(e));
        // These four compare exactly, without a tolerance: a curve whose formula leaves a rounding
        // error at either end fails here.
        EXPECT_EQ(Engine::Evaluate(e, 0.0f), 0.0f);
        EXPECT_EQ(Engine::Evaluate(e, 1.0f), 1.0f);
        EXPECT_EQ(Engine::Evaluate(e, -0.5f), 0.0f);
        EXPECT_EQ(Engine::Evaluate(e, 1.5f), 1.0f);
    }
}

TEST(EaseTest, InOutQuadIsSymmetricAndSlowAtBothEnds) {
    // Each step pairs t with its mirror image, so half the range covers the whole curve: 0.1 and
    // 0.9 give 0.02 + 0.98 = 1.
    for (float t = 0.0f; t <= 0.5f; t += 0.05f) {
        EXPECT_NEAR(Engine::Evaluate(Ease::InOutQuad, t) + Engine::Evaluate(Ease::InOutQuad, 1 - t), 1.0f, 1e-6f);
    }
    // The curve gives 2 * 0.05^2 = 0.005 here, far behind linear time, and 0.995 at the mirrored
    // point.
    EXPECT_LT(Engine::Evaluate(Ease::InOutQuad, 0.05f), 0.05f);
    EXPECT_GT(Engine::Evaluate(Ease::InOutQuad, 0.95f), 0.95f);
}

TEST(EaseTest, OutQuadRunsAheadAndOutBackOvershoots) {
    // 1 - (1 - 0.5)^2 = 0.75, against 0.5 for a linear curve.
    EXPECT_FLOAT_EQ(Engine::Evaluate(Ease::OutQuad, 0.5f), 0.75f);
    float peak = 0;
    // Steps of 0.01 come close enough to the peak to show an overshoot of 5 to 15 percent beyond
    // the end value.
    for (float t = 0; t <= 1; t += 0.01f) peak = std::max(peak, Engine::Evaluate(Ease::OutBack, t));
    EXPECT_GT(peak, 1.05f);
    EXPECT_LT(peak, 1.15f);
}

TEST(VibrationTest, PunchSwingsBothWaysWhenElasticAndOneWayWhenNot) {
    Vector3 punch{1, 0, 0};
    float most = 0, least = 0, leastRigid = 0;
    // Counting in integers makes the last t exactly 1; adding up 0.005 could miss it.
    for (int i = 0; i <= 200; ++i) {
        float t = static_cast<float>(i) / 200;
        most = std::max(most, Engine::Vibration::PunchOffset(punch, t, 5, 1.0f).x);
        least = std::min(least, Engine::Vibration::PunchOffset(punch, t, 5, 1.0f).x);
        leastRigid = std::min(leastRigid, Engine::Vibration::PunchOffset(punch, t, 5, 0.0f).x);
    }
    EXPECT_GT(most, 0.8f);
    EXPECT_LT(least, -0.5f);
    // leastRigid starts at 0 and the punch is positive, so the slightest swing to the other side
    // would make it negative.
    EXPECT_EQ(leastRigid, 0.0f);
    EXPECT_EQ(Engine::Vibration::PunchOffset(punch, 1.0f, 5, 1.0f), Vector3{});
}

TEST(VibrationTest, PunchWithoutVibratoIsOneFullBump) {
    Vector3 punch{0, 0, 0.5f};
    // With a vibrato of 0 the full punch is reached at half time. The samples around it stay
    // positive although elasticity is 1, so there is no swing back.
    EXPECT_FLOAT_EQ(Engine::Vibration::PunchOffset(punch, 0.5f, 0, 1.0f).z, 0.5f);
    for (float t : {0.1f, 0.3f, 0.7f, 0.9f}) EXPECT_GT(Engine::Vibration::PunchOffset(punch, t, 0, 1.0f).z, 0.0f);
}

TEST(VibrationTest, ShakePathStaysWithinStrengthStartsAndEndsAtRestAndRepeatsBySeed) {
    Vector3 strength{0.2f, 0.1f, 0.3f};
    for (auto mode : {Engine::ShakeRandomness::Full, Engine::ShakeRandomness::Harmonic}) {
        auto path = Engine::Vibration::ShakePath(strength, 0.5f, 20, 90, true, mode, 7);
        ASSERT_EQ(path.size(), 11u);  // 20 per second over 0.5 s: 10 segments
        EXPECT_EQ(path.front(), Vector3{});
        EXPECT_EQ(path.back(), Vector3{});
        for (const Vector3& p : path) {
            EXPECT_LE(std::fabs(p.x), strength.x + 1e-6f);
            EXPECT_LE(std::fabs(p.y), strength.y + 1e-6f);
            EXPECT_LE(std::fabs(p.z), strength.z + 1e-6f);
        }
        // Points 0 and 10 are at rest, so these are the first and last points that can be
        // displaced.
        EXPECT_GT(path[1].Magnitude(), path[9].Magnitude());  // fades out
        EXPECT_EQ(path, Engine::Vibration::ShakePath(strength, 0.5f, 20, 90, true, mode, 7));
        EXPECT_NE(path, Engine::Vibration::ShakePath(strength, 0.5f, 20, 90, true, mode, 8));
    }
}

TEST(VibrationTest, FullShakeWithNoRandomnessReversesEachTime) {
    auto path = Engine::Vibration::ShakePath({1, 1, 1}, 1.0f, 6, 0, false, Engine::ShakeRandomness::Full, 3);
    // The first and last points are at rest and have no opposite, so both are left out. Writing k
    // + 2 < size() also avoids size() - 2, which would wrap round for a path shorter than two
    // points.
    for (size_t k = 1; k + 2 < path.size(); ++k) {
        EXPECT_NEAR(path[k].x, -path[k + 1].x, 1e-5f);
        EXPECT_NEAR(path[k].z, -path[k + 1].z, 1e-5f);
    }
}

} // namespace
