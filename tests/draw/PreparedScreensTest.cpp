// Screens that come up without being asked for (the play display as the loading cover lifts,
// the completed screen) have their looks painted while they wait: the real game played from a
// start, drawn at a phone's size, paints no more than a few small controls on the frame either
// of them appears.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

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

class PreparedScreens : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Log::SetEcho(false);
        backend.SetScreen(540, 1200);
        // A later level: the first ones bring parts of the display up with lessons of their own.
        std::filesystem::create_directories(temp.Path() / "Game");
        std::ofstream(temp.Path() / "Game" / "game.json") << R"({"Level":24,"Coins":0})";
        ASSERT_TRUE(BootGame(runtime, {ShippedContentDir(), temp.Path(), false, true}).Ok());
        hook = runtime.AddFrameHook(Engine::FrameStage::Render, [this] { Draw(); });
    }
    void TearDown() override {
        runtime.RemoveFrameHook(hook);
        runtime.Shutdown();
    }

    // Level_25 won by its stored solution, the completed screen up for a second.
    void WinLevel25() {
        std::vector<LevelSwipe> solution = StoredSolution("Level_25.scene");
        ASSERT_FALSE(solution.empty());
        driver.Until(GameState::WAITING_INPUT, "until WAITING_INPUT");
        driver.AdvanceSeconds(1.5);  // the cover has faded and the play display with it
        for (const LevelSwipe& s : solution) driver.Swipe(s.X, s.Z, s.Direction);
        driver.Until(GameState::LEVEL_COMPLETED, "until LEVEL_COMPLETED");
        driver.AdvanceSeconds(1.0);
    }

    // The painted pixels of the frame each named layer is first seen on after being hidden.
    void Draw() {
        for (Layer& layer : layers) layer.Watch(runtime);
        ASSERT_TRUE(renderer.Render(runtime));
        peakBytes = std::max(peakBytes, renderer.Compositor().CachedBytes());
        if (firstFrames.size() < 3) firstFrames.push_back({renderer.Compositor().PaintedPixels(), renderer.Pixels()});
        for (Layer& layer : layers) {
            if (layer.appearing) layer.painted.push_back(renderer.Compositor().PaintedPixels());
            layer.appearing = false;
        }
    }

    struct Layer {
        std::string name;
        bool shown = false, appearing = false;
        std::vector<long long> painted;
        void Watch(const Engine::Runtime& r) {
            bool now = false;
            for (Engine::Canvas* c : r.FindObjectsOfType<Engine::Canvas>(true)) {
                if (c->gameObject().Name() != name) continue;
                // Seen: active, and not faded out whole (a screen fading in starts at 0).
                const auto* group = c->gameObject().GetComponent<Engine::CanvasGroup>();
                now = c->gameObject().ActiveInHierarchy() && (!group || group->alpha > 0);
            }
            appearing = now && !shown;
            shown = now;
        }
    };

    TempFolder temp{"prepared"};
    Engine::Runtime runtime;
    Engine::HeadlessBackend backend{runtime};
    PlaytestDriver driver{runtime, backend};
    Engine::OffscreenRenderer renderer;
    std::vector<Layer> layers = {Layer{"Game", false, false, {}}, Layer{"LevelCompleted", false, false, {}}};
    int hook = 0;
    struct Drawn {
        long long painted;  // pixels of looks painted for the frame
        Engine::Image32 image;
    };
    std::vector<Drawn> firstFrames;  // the first few frames
    size_t peakBytes = 0;  // the most the baked looks held at the end of a frame
};

TEST_F(PreparedScreens, TheFrameAWaitingScreenAppearsOnPaintsNoPanel) {
    WinLevel25();
    // What is set as the screen appears (the moves made, a control's state) is painted then,
    // and nothing more: a few small pieces, never its panels.
    const long long aFewControls = 540 * 1200 / 40;
    for (const Layer& layer : layers) {
        ASSERT_FALSE(layer.painted.empty()) << layer.name << " never appeared";
        for (size_t i = 0; i < layer.painted.size(); ++i)
            EXPECT_LE(layer.painted[i], aFewControls) << layer.name << ", appearance " << i + 1 << ": pixels painted";
    }
}

// The waiting screens are prepared in the room the art budget leaves beside what is on screen,
// each set only while it may show (the completed screen during play, the ad and the next
// level's cover once the level is over): through a level won and left by "next", the baked
// looks never end a frame over their budget, and the completed screen still appears painted.
TEST_F(PreparedScreens, APlayWonAndLeftKeepsTheLooksWithinTheirBudget) {
    WinLevel25();
    driver.Tap("next");
    driver.Until(GameState::WAITING_INPUT, "until WAITING_INPUT");
    driver.AdvanceSeconds(1.0);
    EXPECT_GT(peakBytes, 0u);
    EXPECT_LE(peakBytes, renderer.Compositor().CacheBudget());
    ASSERT_EQ(layers[1].painted.size(), 1u);
    EXPECT_LE(layers[1].painted[0], 540 * 1200 / 40) << "the completed screen painted its panel as it appeared";
}

// The level screen opened during play shows looks made while the level was played: the frame it
// opens on paints a few small pieces at most, never its panel or a screenful of rows, and the
// baked looks stay within their budget while it is open and after it closes.
TEST_F(PreparedScreens, TheLevelScreenOpensOnLooksMadeDuringPlay) {
    driver.Until(GameState::WAITING_INPUT, "until WAITING_INPUT");
    driver.AdvanceSeconds(1.5);
    layers = {Layer{"LevelScreen", false, false, {}}};
    driver.Tap("levels");
    driver.AdvanceSeconds(1.0);
    driver.Tap("levels_close");
    driver.AdvanceSeconds(1.0);
    ASSERT_EQ(layers[0].painted.size(), 1u) << "the level screen opened once";
    EXPECT_LE(layers[0].painted[0], 540 * 1200 / 40) << "pixels painted on the frame the level screen opened";
    EXPECT_GT(peakBytes, 0u);
    EXPECT_LE(peakBytes, renderer.Compositor().CacheBudget());
}

// The first frame is presented as soon as it is drawn: it paints the loading cover and its
// words but no large picture, and the cover's logo (a roll in the middle of the cover's upper
// half, painted on the next frame) shows from the second frame on.
TEST_F(PreparedScreens, TheFirstFramePaintsNoLargePictureAndTheLogoShowsOnTheNext) {
    driver.AdvanceSeconds(0.1);
    ASSERT_GE(firstFrames.size(), 3u);
    const long long logo = 260 * 260;  // its pixels at this screen's size
    EXPECT_LT(firstFrames[0].painted, logo) << "pixels painted for the first frame";
    EXPECT_GE(firstFrames[1].painted, logo / 2) << "the second frame paints the logo";
    // The middle of the logo: the cover's own colour on the first frame, the roll's on the next.
    auto at = [](const Engine::Image32& image) {
        const uint8_t* p = image.AtScreen(270, 720);
        return std::vector<int>{p[0], p[1], p[2]};
    };
    auto corner = [](const Engine::Image32& image) {
        const uint8_t* p = image.AtScreen(5, 5);
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(firstFrames[0].image), corner(firstFrames[0].image));
    EXPECT_NE(at(firstFrames[1].image), corner(firstFrames[1].image));
    EXPECT_EQ(at(firstFrames[2].image), at(firstFrames[1].image));
}

} // namespace
