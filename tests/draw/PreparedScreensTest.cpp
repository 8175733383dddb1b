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
        backend.SetScreen(ScreenWidth(), ScreenWidth() * 20 / 9);
        // A later level: the first ones bring parts of the display up with lessons of their own.
        std::filesystem::create_directories(temp.Path() / "Game");
        std::ofstream(temp.Path() / "Game" / "game.json")
            << R"({"Level":)" << StartLevel() << R"(,"Coins":0})";
        ASSERT_TRUE(BootGame(runtime, {ShippedContentDir(), temp.Path(), false, true}).Ok());
        hook = runtime.AddFrameHook(Engine::FrameStage::Render, [this] { Draw(); });
    }
    void TearDown() override {
        runtime.RemoveFrameHook(hook);
        runtime.Shutdown();
    }
    virtual int StartLevel() const { return 24; }
    virtual int ScreenWidth() const { return 540; }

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
        // The completed screen's card: its opacity (-1 while the screen is off) and what the frame painted.
        float card = -1;
        for (Engine::Canvas* c : runtime.FindObjectsOfType<Engine::Canvas>(true)) {
            if (c->gameObject().Name() != "LevelCompleted" || !c->gameObject().ActiveInHierarchy()) continue;
            for (Engine::GameObject* child : c->gameObject().transform().Children()) {
                if (const auto* group = child->GetComponent<Engine::CanvasGroup>()) card = group->alpha;
            }
        }
        const Engine::Frame::Compositor& drawn = renderer.Compositor();
        cardFrames.push_back({card, drawn.PaintedPixels(), drawn.GroupPixelsComposed()});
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
    struct CardFrame {
        float opacity;        // -1 while the screen is off
        long long painted;    // pixels of looks painted
        long long composed;   // pixels of the fading card's picture composed
    };
    std::vector<CardFrame> cardFrames;  // every frame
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

// The completed screen's card waits a beat after the win, then fades in: its looks, the moves
// just made among them, are painted during the beat and composed into the one picture it fades
// in as, so that every frame of its fade only lays that picture over the screen.
TEST_F(PreparedScreens, TheCompletedCardFadesInOnLooksPaintedDuringItsBeat) {
    WinLevel25();
    auto seen = std::find_if(cardFrames.begin(), cardFrames.end(), [](const CardFrame& f) { return f.opacity > 0; });
    ASSERT_NE(seen, cardFrames.end()) << "the card never showed";
    long long composedAhead = 0;
    for (auto it = cardFrames.begin(); it != seen; ++it) composedAhead += it->composed;
    EXPECT_GT(composedAhead, 0) << "the card's picture is made during the beat";
    for (auto it = seen; it != cardFrames.end() && it->opacity < 1; ++it) {
        EXPECT_EQ(it->painted, 0) << "pixels painted on frame " << it - seen << " of the card's fade";
        EXPECT_EQ(it->composed, 0) << "pixels of the card's picture composed on frame " << it - seen << " of its fade";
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

// The hint's offer of a video comes up on a press with its looks made during play. A full-screen
// ad asked for during play (the hint's video, then the coins video) shows its dark backdrop first
// and its card a moment later: the card's looks are made under the backdrop, so
// the frame the card is first seen on paints a few small pieces at most, and the frames in between
// paint each look once instead of making and dropping the same ones frame after frame (the
// waiting screens the card takes room from may be partly made again meanwhile).
// Under the loading cover the new level's looks and the waiting screens' are painted a band at a
// time, one look carried on until it is done: at a phone's full size, where the table's photo
// takes more than a frame's band, the pixels painted until the cover lifts stay within twice what
// the art cache then holds, never a look begun over and over.
class PreparedAtFullSize : public PreparedScreens {
protected:
    int StartLevel() const override { return 26; }  // Level_27
    int ScreenWidth() const override { return 1080; }
};

TEST_F(PreparedAtFullSize, TheLoadingCoverPaintsEachLookOnce) {
    long long painted = 0;
    bool lifted = false;
    runtime.RemoveFrameHook(hook);
    hook = runtime.AddFrameHook(Engine::FrameStage::Render, [&] {
        ASSERT_TRUE(renderer.Render(runtime));
        if (!renderer.Compositor().Covered()) lifted = true;
        if (!lifted) painted += renderer.Compositor().PaintedPixels();
    });
    driver.Until(GameState::WAITING_INPUT, "until WAITING_INPUT");
    driver.AdvanceSeconds(2.0);
    ASSERT_TRUE(lifted);
    EXPECT_LE(painted, 2 * static_cast<long long>(renderer.Compositor().CachedPixels()))
        << "pixels painted under the loading cover";
}

class PreparedAds : public PreparedScreens {
protected:
    int StartLevel() const override { return 26; }  // Level_27, whose second hint is a video's
};

TEST_F(PreparedAds, AnAdAskedForDuringPlayShowsACardMadeUnderItsBackdrop) {
    std::vector<LevelSwipe> solution = StoredSolution("Level_27.scene");
    ASSERT_FALSE(solution.empty());
    runtime.RemoveFrameHook(hook);
    layers = {Layer{"HintVideo", false, false, {}}};  // the hint's offer of a video, on a press
    // Per ad: the pixels painted from the frame it shows to the one its card is first seen on.
    struct Shown {
        std::vector<long long> painted;
        bool cardSeen = false;
    };
    std::vector<Shown> ads;
    bool showing = false;
    hook = runtime.AddFrameHook(Engine::FrameStage::Render, [&] {
        Engine::GameObject* card = nullptr;
        for (Engine::Canvas* c : runtime.FindObjectsOfType<Engine::Canvas>(true)) {
            if (c->gameObject().Name() != "AdFullScreen" || !c->gameObject().ActiveInHierarchy()) continue;
            for (Engine::GameObject* child : c->gameObject().transform().Children())
                if (child->Name() == "Card") card = child;
        }
        if (card && !showing) ads.emplace_back();
        showing = card != nullptr;
        const auto* group = card ? card->GetComponent<Engine::CanvasGroup>() : nullptr;
        bool seen = group && group->alpha > 0;
        for (Layer& layer : layers) layer.Watch(runtime);
        ASSERT_TRUE(renderer.Render(runtime));
        for (Layer& layer : layers) {
            if (layer.appearing) layer.painted.push_back(renderer.Compositor().PaintedPixels());
            layer.appearing = false;
        }
        if (!card || ads.back().cardSeen) return;
        ads.back().painted.push_back(renderer.Compositor().PaintedPixels());
        ads.back().cardSeen = seen;
    });
    driver.Until(GameState::WAITING_INPUT, "until WAITING_INPUT");
    driver.AdvanceSeconds(2.0);  // the cover has faded; the videos have loaded
    driver.Tap("hint");          // the level's free one
    driver.Swipe(solution.front().X, solution.front().Z, solution.front().Direction);
    driver.AdvanceSeconds(1.0);
    driver.Tap("hint");
    for (const char* watch : {"hint_video_watch", "coins_video_hint"}) {
        driver.Tap(watch);
        driver.Ad("wait");
        driver.AdvanceSeconds(3.5);
        driver.Ad("close");
        driver.AdvanceSeconds(2.0);
    }
    ASSERT_EQ(ads.size(), 2u) << "both videos shown";
    ASSERT_FALSE(layers[0].painted.empty()) << "the hint's offer of a video never showed";
    EXPECT_LE(layers[0].painted[0], 540 * 1200 / 40) << "pixels painted as the hint's offer of a video showed";
    const long long card = 450LL * 750;  // the card's own pixels at this screen size
    for (size_t i = 0; i < ads.size(); ++i) {
        ASSERT_TRUE(ads[i].cardSeen) << "ad " << i + 1 << ": its card never showed";
        EXPECT_LE(ads[i].painted.back(), 540 * 1200 / 40) << "ad " << i + 1 << ": pixels painted as its card showed";
        long long total = 0;
        for (long long p : ads[i].painted) total += p;
        EXPECT_LE(total, 3 * card) << "ad " << i + 1 << ": pixels painted before its card showed";
    }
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
