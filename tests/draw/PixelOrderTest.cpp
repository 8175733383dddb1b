// The compositor's two channel orders: the real game played with one renderer drawing ARGB8888
// words (a window's texture) and another drawing RGBA bytes (a browser canvas's image data).
// Every frame, every pixel must be the same colour in both, through moves, merges, text, tints,
// fades and the screens shown.
#include <gtest/gtest.h>

#include <cstring>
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

TEST(PixelOrder, RgbaBytesAndArgbWordsShowTheSameColoursOnEveryFrame) {
    Engine::Log::SetEcho(false);
    TempFolder temp{"order"};
    Engine::Runtime runtime;
    Engine::HeadlessBackend backend{runtime};
    backend.SetScreen(360, 800);
    ASSERT_TRUE(BootGame(runtime, {ShippedContentDir(), temp.Path(), false, true}).Ok());
    Engine::OffscreenRenderer argb, rgba;
    rgba.Compositor().SetPixelOrder(Engine::Frame::PixelOrder::RGBA32);
    int frames = 0, mismatches = 0, firstMismatch = -1;
    int hook = runtime.AddFrameHook(Engine::FrameStage::Render, [&] {
        ++frames;
        ASSERT_TRUE(argb.Render(runtime));
        ASSERT_TRUE(rgba.Render(runtime));
        const Engine::Frame::PixelBuffer& a = argb.Compositor().Pixels();
        const Engine::Frame::PixelBuffer& b = rgba.Compositor().Pixels();
        bool same = a.width == b.width && a.height == b.height;
        // The RGBA buffer read as bytes: R, G, B, A of the same pixel of the ARGB words.
        const auto* bytes = reinterpret_cast<const uint8_t*>(b.pixels.data());
        for (size_t i = 0; same && i < a.pixels.size(); ++i) {
            uint32_t p = a.pixels[i];
            const uint8_t* q = bytes + i * 4;
            same = q[0] == ((p >> 16) & 0xFF) && q[1] == ((p >> 8) & 0xFF) && q[2] == (p & 0xFF) && q[3] == (p >> 24);
        }
        // And both read back as the same image.
        same = same && argb.Pixels().rgba == rgba.Pixels().rgba;
        if (!same && mismatches++ == 0) firstMismatch = frames;
    });
    PlaytestDriver driver{runtime, backend};
    std::vector<LevelSwipe> solution = StoredSolution("Level_01.scene");
    ASSERT_FALSE(solution.empty());
    driver.Until(GameState::WAITING_INPUT, "until WAITING_INPUT");
    for (const LevelSwipe& s : solution) driver.Swipe(s.X, s.Z, s.Direction);
    driver.Until(GameState::LEVEL_COMPLETED, "until LEVEL_COMPLETED");
    driver.AdvanceSeconds(1.0);
    driver.Tap("next");
    driver.Until(GameState::WAITING_INPUT, "until WAITING_INPUT");
    driver.AdvanceSeconds(0.5);
    runtime.RemoveFrameHook(hook);
    runtime.Shutdown();
    EXPECT_GT(frames, 100);
    EXPECT_EQ(mismatches, 0) << "first differing frame: " << firstMismatch << " of " << frames;
}

} // namespace
