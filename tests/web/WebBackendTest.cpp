// The browser front-end's C++ side on the real game, natively: the page's box and safe area
// become the screen, one finger drives the pointer while others are ignored, hiding the page
// pauses (and saves, which a mirror hears of), and the frame handed to the canvas is the
// compositor's in the canvas's byte order, whole at first and then only what changed.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "app/web/AppIcon.h"
#include "composition/GameBootstrap.h"
#include "game/GameManager.h"
#include "platform/backend/web/WebBackend.h"
#include "platform/draw/Offscreen.h"
#include "platform/engine/Log.h"
#include "platform/storage/Storage.h"
#include "tests/draw/PngReader.h"
#include "tests/support/TempFolder.h"

namespace {

class WebBackendGame : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Log::SetEcho(false);
        // A phone of 360 x 800 CSS pixels at three device pixels each, with a notch and a bar.
        backend.Resize({360, 800, 3, 0, 24, 0, 34});
        ASSERT_TRUE(BootGame(runtime, {ShippedContentDir(), temp.Path(), false, true}).Ok());
    }
    void TearDown() override {
        Engine::Storage::SetChangeHook(nullptr);
        runtime.Shutdown();
    }
    // Frames 1/60 s apart on the page's clock.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            clockMs += 1000.0 / 60.0;
            backend.Frame(clockMs);
        }
    }
    bool InState(GameState s) {
        auto all = runtime.FindObjectsOfType<GameManager>();
        return !all.empty() && all.front()->State().Value() == s;
    }

    TempFolder temp{"web"};
    Engine::Runtime runtime;
    Engine::WebBackend backend{runtime};
    double clockMs = 1000;
};

TEST_F(WebBackendGame, TheBoxInDevicePixelsIsTheScreenAndTheInsetsTheSafeArea) {
    Frames(1);
    EXPECT_EQ(runtime.screenWidth, 1080);
    EXPECT_EQ(runtime.screenHeight, 2400);
    // Measured from the lower-left corner: the bottom bar's 34 CSS px lift the area's bottom.
    EXPECT_EQ(runtime.safeArea, (Engine::Rect{0, 102, 1080, 2400 - 72 - 102}));
    // A rotation: the box turns and the notch goes to the side.
    backend.Resize({800, 360, 3, 24, 0, 0, 12});
    Frames(1);
    EXPECT_EQ(runtime.screenWidth, 2400);
    EXPECT_EQ(runtime.screenHeight, 1080);
    EXPECT_EQ(runtime.safeArea, (Engine::Rect{72, 36, 2400 - 72, 1080 - 36}));
}

TEST_F(WebBackendGame, OneFingerIsThePointerAndASecondOneIsIgnored) {
    Frames(1);
    std::vector<Engine::PointerEvent> seen;
    auto collect = [&] {
        for (const auto& e : runtime.FramePointerEvents()) seen.push_back(e);
    };
    backend.Pointer(7, Engine::WebPointerPhase::Down, 180, 400, clockMs + 1);
    backend.Pointer(8, Engine::WebPointerPhase::Down, 20, 20, clockMs + 2);
    backend.Pointer(8, Engine::WebPointerPhase::Move, 30, 30, clockMs + 3);
    backend.Pointer(7, Engine::WebPointerPhase::Move, 180, 300, clockMs + 4);
    Frames(1);
    collect();
    backend.Pointer(8, Engine::WebPointerPhase::Up, 30, 30, clockMs + 1);
    // The browser took the first finger (a gesture of its own): the press ends where it was.
    backend.Pointer(7, Engine::WebPointerPhase::Cancel, 0, 0, clockMs + 2);
    // A new press after it is the pointer again.
    backend.Pointer(8, Engine::WebPointerPhase::Down, 90, 200, clockMs + 3);
    Frames(1);
    collect();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].phase, Engine::PointerPhase::Down);
    EXPECT_EQ(seen[0].position, (Engine::Vector2{540, 1200}));
    EXPECT_EQ(seen[1].phase, Engine::PointerPhase::Move);
    EXPECT_EQ(seen[1].position, (Engine::Vector2{540, 1500}));
    EXPECT_EQ(seen[2].phase, Engine::PointerPhase::Up);
    EXPECT_EQ(seen[2].position, (Engine::Vector2{540, 1500}));
    EXPECT_EQ(seen[3].phase, Engine::PointerPhase::Down);
    EXPECT_EQ(seen[3].position, (Engine::Vector2{270, 1800}));
    // Event times lie within the frame they were delivered in, in order.
    EXPECT_LT(seen[0].time, seen[1].time);
    EXPECT_LE(seen[1].time, runtime.unscaledTime);
}

TEST_F(WebBackendGame, HidingThePagePausesTheGameWhoseSaveAMirrorHearsOf) {
    for (int i = 0; i < 600 && !InState(GameState::WAITING_INPUT); ++i) Frames(1);
    ASSERT_TRUE(InState(GameState::WAITING_INPUT));
    std::vector<std::filesystem::path> changed;
    Engine::Storage::SetChangeHook([&](const std::filesystem::path& p) { changed.push_back(p); });
    backend.Visibility(true);
    Frames(1);
    EXPECT_TRUE(backend.Paused());
    EXPECT_NE(std::find(changed.begin(), changed.end(), temp.Path() / "Game" / "game.json"), changed.end());
    // Shown again: one pause notification each way.
    backend.Visibility(true);
    backend.Visibility(false);
    Frames(1);
    EXPECT_FALSE(backend.Paused());
}

TEST_F(WebBackendGame, TheCanvasGetsTheFrameInItsByteOrderWholeFirstThenWhatChanged) {
    // The same frames drawn off-screen beside the backend, as R, G, B, A bytes, and the canvas
    // as the page keeps it: each frame's changed rectangle copied over the last.
    Engine::OffscreenRenderer offscreen;
    std::vector<uint8_t> canvas;
    int partial = 0, split = 0;
    int hook = runtime.AddFrameHook(Engine::FrameStage::Render, [&] {
        ASSERT_TRUE(offscreen.Render(runtime));
        if (!backend.Changed()) return;
        size_t stride = static_cast<size_t>(backend.Width()) * 4;
        canvas.resize(stride * static_cast<size_t>(backend.Height()));
        Engine::Frame::IntRect d = backend.Dirty();
        if (d != Engine::Frame::IntRect{0, 0, backend.Width(), backend.Height()}) ++partial;
        if (backend.Rects().size() > 1) ++split;
        // Only the rectangles the page copies, each inside the changed one.
        for (const Engine::Frame::IntRect& r : backend.Rects()) {
            EXPECT_EQ(r.Intersect(d), r);
            for (int y = r.y0; y < r.y1; ++y) {
                size_t at = static_cast<size_t>(y) * stride + static_cast<size_t>(r.x0) * 4;
                std::memcpy(&canvas[at], backend.Pixels() + at, static_cast<size_t>(r.Width()) * 4);
            }
        }
    });
    Frames(1);
    EXPECT_TRUE(backend.Changed());
    EXPECT_EQ(backend.Dirty(), (Engine::Frame::IntRect{0, 0, backend.Width(), backend.Height()}));
    for (int i = 0; i < 600 && !InState(GameState::WAITING_INPUT); ++i) Frames(1);
    // A press on the board and a drag: pieces and the screen change in parts.
    backend.Pointer(1, Engine::WebPointerPhase::Down, 180, 400, clockMs + 1);
    Frames(5);
    backend.Pointer(1, Engine::WebPointerPhase::Move, 180, 330, clockMs + 1);
    Frames(5);
    backend.Pointer(1, Engine::WebPointerPhase::Up, 180, 330, clockMs + 1);
    Frames(60);
    runtime.RemoveFrameHook(hook);
    EXPECT_GT(partial, 0) << "no frame copied only a part";
    EXPECT_GT(split, 0) << "no frame copied parts far apart on their own";
    Engine::Image32 expected = offscreen.Pixels();
    ASSERT_EQ(expected.width, backend.Width());
    ASSERT_EQ(expected.height, backend.Height());
    ASSERT_EQ(canvas.size(), expected.rgba.size());
    size_t differing = 0;
    for (size_t i = 0; i < canvas.size(); i += 4) {
        if (std::memcmp(&expected.rgba[i], &canvas[i], 3) != 0 || canvas[i + 3] != 255) ++differing;
    }
    EXPECT_EQ(differing, 0u) << "of " << canvas.size() / 4 << " pixels";
}

TEST(AppIcon, IsTheArtOnTheTableColourWithRoundCornersUnlessMaskable) {
    TempFolder temp{"icon"};
    for (bool maskable : {false, true}) {
        auto path = (temp.Path() / (maskable ? "maskable.png" : "icon.png")).string();
        ASSERT_TRUE(WriteAppIcon(path, 192, maskable));
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        std::string error;
        auto png = Engine::test::DecodePng(bytes, error);
        ASSERT_TRUE(png) << error;
        ASSERT_EQ(png->width, 192);
        EXPECT_EQ(png->AtScreen(0, 0)[3], maskable ? 255 : 0) << "corner";
        EXPECT_EQ(png->AtScreen(96, 8)[3], 255);
        // The piece lies in the middle: its pixels are not the plain table colour there.
        const uint8_t* edge = png->AtScreen(96, 8);
        const uint8_t* middle = png->AtScreen(96, 96);
        EXPECT_NE(std::memcmp(edge, middle, 3), 0);
    }
    EXPECT_FALSE(WriteAppIcon((temp.Path() / "tiny.png").string(), 4, false));
}

} // namespace
