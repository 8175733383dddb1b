// The compositor's change tracking: the real game played through levels, every frame drawn
// twice, once redrawing only what changed and once whole, must give the same pixels on every
// frame, through moves, merges, particles, fades, text, screens shown and hidden, a new level's
// camera, a resize and quality changes. The same goes for frames composed straight into a
// presenter's memory (a window's locked texture), whose opened rectangles hold garbage, and for
// frames laid over a copy of the world kept apart (as the page does). And tracking must really
// skip work.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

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

using Engine::Frame::IntRect;
using Engine::Frame::PixelTarget;

// A presenter keeping the frame in rows wider than the frame, like a texture's pitch, whose
// opened rectangles hold garbage, as a lock's write-only pixels may: a pixel the compositor
// leaves unwritten, or writes at the wrong place, shows.
class ScribbledTarget final : public Engine::Frame::FrameTarget {
public:
    static constexpr int PAD = 13;

    // Before each compose: a new frame size loses what was kept, so the frame is drawn whole.
    void Fit(Engine::Frame::Compositor& compositor, const Engine::Runtime& runtime) {
        int w = 0, h = 0;
        Engine::Frame::Compositor::FrameSize(runtime, runtime.screenWidth, runtime.screenHeight, w, h);
        if (w == width && h == height) return;
        width = w;
        height = h;
        rows.assign(static_cast<size_t>(w + PAD) * static_cast<size_t>(h), 0x5A5A5A5Au);
        compositor.Invalidate();
    }
    PixelTarget Open(const IntRect& area) override {
        EXPECT_TRUE((IntRect{0, 0, width, height}.Contains(area)));
        PixelTarget t{rows.data() + static_cast<size_t>(area.y0) * (width + PAD) + area.x0, width + PAD, area};
        for (int y = area.y0; y < area.y1; ++y) {
            for (int x = area.x0; x < area.x1; ++x) *t.At(x, y) = 0x00C0FFEEu ^ static_cast<uint32_t>(x * 7 + y);
        }
        return t;
    }
    void Close() override {}
    bool Same(const Engine::Frame::PixelBuffer& b) const {
        if (b.width != width || b.height != height) return false;
        for (int y = 0; y < height; ++y) {
            if (!std::equal(b.Row(y), b.Row(y) + width, rows.data() + static_cast<size_t>(y) * (width + PAD))) return false;
        }
        return true;
    }

    int width = 0, height = 0;
    std::vector<uint32_t> rows;
};

class DirtyTracking : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Log::SetEcho(false);
        backend.SetScreen(360, 800);
        ASSERT_TRUE(BootGame(runtime, {ShippedContentDir(), temp.Path(), false, true}).Ok());
        full.Compositor().SetTracking(false);
        keptWorld.Compositor().SetWorldBuffer(true);
        keptWorldFull.Compositor().SetWorldBuffer(true);
        keptWorldFull.Compositor().SetTracking(false);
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
        // A compositor keeping the world apart draws the world's looks on other frames, so its
        // looks may be ready on other frames too: it is held to its own full redraw.
        ASSERT_TRUE(keptWorld.Render(runtime));
        ASSERT_TRUE(keptWorldFull.Render(runtime));
        if (keptWorld.Compositor().Pixels().pixels != keptWorldFull.Compositor().Pixels().pixels && keptWorldMismatches++ == 0)
            firstKeptWorldMismatch = frames;
        target.Fit(presented, runtime);
        presented.Compose(runtime, runtime.screenWidth, runtime.screenHeight, &target);
        if (!target.Same(b) && presentedMismatches++ == 0) firstPresentedMismatch = frames;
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
    Engine::OffscreenRenderer keptWorld, keptWorldFull;  // keeping the world composed apart, as the page does
    int keptWorldMismatches = 0, firstKeptWorldMismatch = -1;
    Engine::Frame::Compositor presented;
    ScribbledTarget target;
    int presentedMismatches = 0, firstPresentedMismatch = -1;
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
    EXPECT_EQ(presentedMismatches, 0) << "composed into a presenter's memory, first differing frame: "
                                      << firstPresentedMismatch << " of " << frames;
    EXPECT_EQ(keptWorldMismatches, 0) << "with the world kept in a buffer of its own, first differing frame: "
                                      << firstKeptWorldMismatch << " of " << frames;
    EXPECT_TRUE(presented.Pixels().pixels.empty()) << "a compositor with a target keeps no frame of its own";
    EXPECT_GT(unchangedFrames, 0) << "frames in which nothing changed are not redrawn";
    EXPECT_LT(trackedPixels * 4, fullPixels) << "tracking redraws a small part of what full redraws do";
}

} // namespace
