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

} // namespace
