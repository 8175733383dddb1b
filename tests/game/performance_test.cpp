// The frame-rate watchdog on the headless backend: measurement periods, the low-rate timer, the
// one switch to the lower rendering configuration, stopped game time and the rate display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "game/Dependencies.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/engine/Engine.h"
#include "platform/engine/UI.h"
#include "presentation/performance/FPSDisplayer.h"
#include "presentation/performance/PerformanceManager.h"

namespace {

constexpr const char* POOR_PERFORMANCE = "PerformanceManager - Poor performance detected. Switching to low quality mode";
constexpr const char* UNABLE_TO_DECREASE =
    "PerformanceManager - Unable to decrease quality. The game is still using the lowest available quality level";

class WatchdogTest : public ::testing::Test {
protected:
    WatchdogTest() { Engine::Log::SetEcho(false); }

    PerformanceManager& AddManager(std::optional<PerformanceSettings> settings = std::nullopt) {
        auto* manager = runtime.CreateObject("PerformanceManager")->AddComponent<PerformanceManager>();
        if (settings) manager->Configure(*settings);
        manager->OnLowQualityModeEngaged().Add([this] {
            ++engaged;
            engagedAt = runtime.unscaledTime;
        });
        return *manager;
    }

    // Frames at a steady rate, as a front-end whose clock varies from frame to frame steps the
    // runtime.
    void RunAt(double fps, double seconds) {
        double end = runtime.unscaledTime + seconds - 1e-9;
        while (runtime.unscaledTime < end) runtime.Step(1.0 / fps);
    }

    long LinesEqualTo(const std::string& text) const {
        return std::count(log.Lines().begin(), log.Lines().end(), text);
    }

    Engine::Runtime runtime;
    Engine::LogCapture log;
    int engaged = 0;
    double engagedAt = -1;
};

// Until the first period ends the rate reads 0, which counts as low; the first measurement at
// full rate stops the timer. A watchdog set to fire sooner than that fires even at 60 fps.
struct FirstPeriodCase {
    float timeThreshold;
    bool engages;
};

class FirstPeriodTest : public WatchdogTest, public ::testing::WithParamInterface<FirstPeriodCase> {};

TEST_P(FirstPeriodTest, TheRateReadsZeroUntilTheFirstMeasurement) {
    PerformanceManager& manager = AddManager(PerformanceSettings{GetParam().timeThreshold, 25.0f});
    RunAt(60, 0.45);
    EXPECT_EQ(manager.FPS(), 0.0f);
    RunAt(60, 10);
    EXPECT_NEAR(manager.FPS(), 60.0f, 0.01f);
    EXPECT_EQ(engaged, GetParam().engages ? 1 : 0);
    EXPECT_EQ(manager.LowQualityModeActive(), GetParam().engages);
}

INSTANTIATE_TEST_SUITE_P(Watchdog, FirstPeriodTest,
                         ::testing::Values(FirstPeriodCase{0.3f, true}, FirstPeriodCase{0.6f, false}));

// A steady 20 fps from the start: after a little more than 5 s of low rate the watchdog logs,
// then switches to the next lower level's configuration (the level index stays) and raises the
// event, or, at the lowest level, says so and raises nothing. Either way it never runs again.
struct SteadyLowCase {
    int startLevel;
    const char* configAfter;
    bool switched;
};

class SteadyLowRateTest : public WatchdogTest, public ::testing::WithParamInterface<SteadyLowCase> {};

TEST_P(SteadyLowRateTest, SwitchesOnceToTheLowerConfiguration) {
    Engine::HeadlessBackend backend(runtime, 1.0 / 20);
    runtime.SetQualityLevel(GetParam().startLevel);
    PerformanceManager& manager = AddManager();

    ASSERT_TRUE(backend.AdvanceUntil([&] { return LinesEqualTo(POOR_PERFORMANCE) > 0; }, 10));
    EXPECT_GT(runtime.unscaledTime, 5.0 - 1e-6);
    EXPECT_LE(runtime.unscaledTime, 5.0 + 2 * backend.Step());
    EXPECT_NEAR(manager.FPS(), 20.0f, 0.01f);
    EXPECT_TRUE(manager.LowQualityModeActive());

    backend.AdvanceSeconds(20);
    EXPECT_EQ(runtime.qualityLevel, GetParam().startLevel);
    EXPECT_EQ(runtime.CurrentQuality().name, GetParam().configAfter);
    EXPECT_EQ(engaged, GetParam().switched ? 1 : 0);
    EXPECT_EQ(LinesEqualTo(POOR_PERFORMANCE), 1);
    EXPECT_EQ(LinesEqualTo(UNABLE_TO_DECREASE), GetParam().switched ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Watchdog, SteadyLowRateTest,
                         ::testing::Values(SteadyLowCase{2, "Medium", true}, SteadyLowCase{1, "Low", true},
                                           SteadyLowCase{0, "Low", false}));

// Stretches of low rate shorter than the time threshold never add up: each good measurement
// starts the timer over. The last row shows the same rates do trigger once a stretch is long.
struct AlternatingCase {
    double lowSeconds;
    double goodSeconds;
    int cycles;
    bool engages;
};

class AlternatingRateTest : public WatchdogTest, public ::testing::WithParamInterface<AlternatingCase> {};

TEST_P(AlternatingRateTest, OnlyAnUnbrokenLowStretchTriggers) {
    AddManager();
    for (int i = 0; i < GetParam().cycles; ++i) {
        RunAt(20, GetParam().lowSeconds);
        RunAt(60, GetParam().goodSeconds);
    }
    EXPECT_EQ(engaged, GetParam().engages ? 1 : 0);
    EXPECT_EQ(LinesEqualTo(POOR_PERFORMANCE), GetParam().engages ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Watchdog, AlternatingRateTest,
                         ::testing::Values(AlternatingCase{3, 3, 5, false}, AlternatingCase{4, 1, 6, false},
                                           AlternatingCase{6, 2, 2, true}));

// The thresholds given to the manager win; without them it takes the main scene's settings, and
// with neither the record's defaults.
struct SettingsCase {
    std::optional<PerformanceSettings> configured;
    std::optional<PerformanceSettings> mainScene;
    double engagesAfter;
};

class SettingsSourceTest : public WatchdogTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(SettingsSourceTest, TheTimeThresholdComesFromTheRightPlace) {
    if (GetParam().mainScene) {
        auto all = std::make_shared<AllSettings>();
        all->Performance = *GetParam().mainScene;
        Dependencies::Wiring wiring;
        wiring.settings = all;
        runtime.BeginBuild();
        runtime.CreateObject("Dependencies")->AddComponent<Dependencies>()->Wire(std::move(wiring));
        runtime.EndBuild();
    }
    AddManager(GetParam().configured);
    RunAt(20, 8);
    ASSERT_EQ(engaged, 1);
    EXPECT_NEAR(engagedAt, GetParam().engagesAfter, 0.06);
}

INSTANTIATE_TEST_SUITE_P(
    Watchdog, SettingsSourceTest,
    ::testing::Values(SettingsCase{PerformanceSettings{1, 25}, std::nullopt, 1.0},
                      SettingsCase{std::nullopt, PerformanceSettings{2, 25}, 2.0},
                      SettingsCase{PerformanceSettings{1, 25}, PerformanceSettings{2, 25}, 1.0},
                      SettingsCase{std::nullopt, std::nullopt, 5.0}));

// Frames while game time is stopped carry no rate: the last measurement stands (no 0 / 0), and
// the low-rate timer neither runs nor starts over.
TEST_F(WatchdogTest, StoppedGameTimeHoldsTheMeasurementAndTheTimer) {
    PerformanceManager& manager = AddManager();
    RunAt(20, 4);
    runtime.timeScale = 0;
    RunAt(60, 3);
    EXPECT_FALSE(std::isnan(manager.FPS()));
    EXPECT_NEAR(manager.FPS(), 20.0f, 0.01f);
    EXPECT_EQ(engaged, 0);

    runtime.timeScale = 1;
    RunAt(20, 0.5);
    EXPECT_EQ(engaged, 0) << "4.5 s of low rate in all";
    RunAt(20, 1);
    EXPECT_EQ(engaged, 1);
    EXPECT_NEAR(manager.FPS(), 20.0f, 0.01f);
}

// At half speed the frames still come at the real rate: the measurement is of frames, not of
// game time.
TEST_F(WatchdogTest, ASlowedClockStillMeasuresTheRealFrameRate) {
    PerformanceManager& manager = AddManager();
    runtime.timeScale = 0.5;
    RunAt(60, 2);
    EXPECT_NEAR(manager.FPS(), 60.0f, 0.01f);
}

// The display shows the whole frame rate, and only in development builds.
class FPSDisplayTest : public WatchdogTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FPSDisplayTest, ShowsTheRateWithoutDecimalsInDevelopmentBuilds) {
    const bool developmentBuild = GetParam();
    runtime.app.isDevelopmentBuild = developmentBuild;
    AddManager();
    Engine::GameObject* display = runtime.CreateObject("FPS");
    auto* text = display->AddComponent<Engine::Text>();
    display->AddComponent<FPSDisplayer>();

    RunAt(60, 1);
    EXPECT_EQ(display->ActiveSelf(), developmentBuild);
    if (developmentBuild) {
        EXPECT_EQ(text->text, "60");
        RunAt(20, 1);
        EXPECT_EQ(text->text, "20");
    }
}

INSTANTIATE_TEST_SUITE_P(Watchdog, FPSDisplayTest, ::testing::Bool());

} // namespace
