// The compositor's change tracking: the real game played through levels, every frame drawn
// twice, once redrawing only what changed and once whole, must give the same pixels on every
// frame, through moves, merges, particles, fades, text, screens shown and hidden, a new level's
// camera, a resize and quality changes. And tracking must really skip work.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/game/PlaytestDriver.h"
#include "board/level/LevelFile.h"
#include "composition/GameBootstrap.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/draw/Compositor.h"
#include "platform/draw/Offscreen.h"
#include "platform/engine/Log.h"
#include "tests/support/StoredSolution.h"
#include "tests/support/TempFolder.h"

namespace {

class DirtyTracking : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Log::SetEcho(false);
        backend.SetScreen(360, 800);
        ASSERT_TRUE(BootGame(runtime, {ShippedContentDir(), temp.Path(), false, true}).Ok());
        full.Compositor().SetTracking(false);
        hook = runtime.AddFrameHook(Engine::FrameStage::Render, [this] { DrawBoth(); });
    }
    void TearDown() override {
        runtime.RemoveFrameHook(hook);
        runtime.Shutdown();
    }

    void DrawBoth() {
        ++frames;
        ASSERT_TRUE(tracked.Render(runtime));
        ASSERT_TRUE(full.Render(runtime));
        const auto& a = tracked.Compositor().Pixels();
        const auto& b = full.Compositor().Pixels();
        if (a.width != b.width || a.height != b.height || a.pixels != b.pixels) {
            if (mismatches++ == 0) firstMismatch = frames;
        }
        if (!tracked.Changed()) ++unchangedFrames;
        trackedPixels += tracked.Compositor().DrawnPixels();
        fullPixels += full.Compositor().DrawnPixels();
    }

    void Play(const std::string& level) {
        driver.Until(GameState::WAITING_INPUT, "until WAITING_INPUT");
        std::vector<LevelSwipe> solution = StoredSolution(level);
        ASSERT_FALSE(solution.empty()) << level;
        for (const LevelSwipe& s : solution) driver.Swipe(s.X, s.Z, s.Direction);
        driver.Until(GameState::LEVEL_COMPLETED, "until LEVEL_COMPLETED");
        driver.AdvanceSeconds(1.0);
    }

    TempFolder temp{"dirty"};
    Engine::Runtime runtime;
    Engine::HeadlessBackend backend{runtime};
    PlaytestDriver driver{runtime, backend};
    Engine::OffscreenRenderer tracked, full;
    int hook = 0;
    int frames = 0, mismatches = 0, firstMismatch = -1, unchangedFrames = 0;
    long long trackedPixels = 0, fullPixels = 0;
};

TEST_F(DirtyTracking, FramesMatchAFullRedrawPixelForPixel) {
    Play("Level_01.scene");
    driver.Tap("next");
    // A resize and two quality changes in the middle of the second level.
    driver.Until(GameState::WAITING_INPUT, "until WAITING_INPUT");
    backend.SetScreen(400, 800);
    driver.AdvanceSeconds(0.3);
    runtime.SetRenderConfig({"Low", 0.5f, 16, false});
    driver.AdvanceSeconds(0.3);
    runtime.SetRenderConfig({"High", 1.0f, 64, true});
    Play("Level_02.scene");

    EXPECT_EQ(mismatches, 0) << "first differing frame: " << firstMismatch << " of " << frames;
    EXPECT_GT(unchangedFrames, 0) << "frames in which nothing changed are not redrawn";
    EXPECT_LT(trackedPixels * 4, fullPixels) << "tracking redraws a small part of what full redraws do";
}

} // namespace
