// A compositor's first frame is drawn with less work than the others (its buffer is not filled
// before it is drawn over, the texts a cover over the whole screen hides are baked a frame
// later), and must still show exactly what a compositor that has drawn frames before shows for
// the same moment of the real game: the loading cover with its texts, or a level being played.
#include <gtest/gtest.h>

#include <vector>

#include "app/game/PlaytestDriver.h"
#include "composition/GameBootstrap.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/draw/Compositor.h"
#include "platform/engine/Log.h"
#include "tests/support/TempFolder.h"

namespace {

using Engine::Frame::Compositor;
using Engine::Frame::PixelBuffer;

std::vector<uint32_t> Copy(const PixelBuffer& b) { return {b.pixels.begin(), b.pixels.end()}; }

struct FirstFrameCase {
    const char* name;
    bool playing;  // false: the game's very first frame, under the loading cover
};

class FirstFrame : public ::testing::TestWithParam<FirstFrameCase> {
protected:
    void SetUp() override {
        Engine::Log::SetEcho(false);
        backend.SetScreen(360, 800);
        ASSERT_TRUE(BootGame(runtime, {ShippedContentDir(), temp.Path(), false, true}).Ok());
        // The compositor that has drawn before: one small frame of the game before its scene is
        // built, so that the frame compared is neither its first nor of the size it had.
        warm.Compose(runtime, 40, 30);
        // Every look painted exactly, so that both draw the same pixels whatever either baked before.
        fresh.SetPassingSizes(false);
        warm.SetPassingSizes(false);
    }
    void TearDown() override {
        if (hook) runtime.RemoveFrameHook(hook);
        runtime.Shutdown();
    }

    // From the next frame on, `fresh` draws its first frame and `warm` the same frame.
    void DrawBothNextFrame() {
        hook = runtime.AddFrameHook(Engine::FrameStage::Render, [this] {
            if (drawn) return;
            drawn = true;
            fresh.Compose(runtime, runtime.screenWidth, runtime.screenHeight);
            warm.Compose(runtime, runtime.screenWidth, runtime.screenHeight);
        });
    }

    TempFolder temp{"first-frame"};
    Engine::Runtime runtime;
    Engine::HeadlessBackend backend{runtime};
    PlaytestDriver driver{runtime, backend};
    Compositor fresh, warm;
    int hook = 0;
    bool drawn = false;
};

TEST_P(FirstFrame, ShowsWhatACompositorThatDrewBeforeShows) {
    if (GetParam().playing) {
        driver.Until(GameState::WAITING_INPUT, "until WAITING_INPUT");
        driver.AdvanceSeconds(2.0);
    }
    DrawBothNextFrame();
    driver.Frame();
    ASSERT_TRUE(drawn);
    const PixelBuffer& a = fresh.Pixels();
    const PixelBuffer& b = warm.Pixels();
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    std::vector<uint32_t> first = Copy(a), other = Copy(b);
    size_t differing = 0, clear = 0;
    for (size_t i = 0; i < first.size(); ++i) {
        differing += first[i] != other[i] ? 1 : 0;
        clear += (first[i] >> 24) != 255 ? 1 : 0;
    }
    EXPECT_EQ(differing, 0u) << "pixels of the first frame unlike the same frame drawn by a compositor that drew before";
    // A frame is opaque everywhere: a pixel that is not was left as the new buffer's memory held it.
    EXPECT_EQ(clear, 0u) << "pixels of the first frame never drawn";
}

INSTANTIATE_TEST_SUITE_P(Moments, FirstFrame,
                         ::testing::Values(FirstFrameCase{"TheLoadingCover", false}, FirstFrameCase{"ALevelBeingPlayed", true}),
                         [](const ::testing::TestParamInfo<FirstFrameCase>& info) { return std::string(info.param.name); });

} // namespace
