// The screens follow the game state with their fades; the coin counter's short form; safe-area
// anchors; the camera size for tall and wide boards.
#include "GameFixture.h"
#include "LevelText.h"
#include "ads/AdsManager.h"
#include "game/Dependencies.h"
#include "platform/ads_sdk/AdsSdk.h"
#include "platform/engine/UI.h"
#include "presentation/camera/CameraFraming.h"
#include "presentation/ui/CardEntrance.h"
#include "presentation/ui/NoticeBar.h"
#include "presentation/ui/CoinFormat.h"
#include "presentation/ui/GameUI.h"
#include "presentation/ui/SafeArea.h"

namespace {

Engine::GameObject* LayerNamed(Engine::Runtime& r, const std::string& name) {
    for (Engine::GameObject* o : r.RootObjects()) {
        if (o->Name() == name && o->GetComponent<Engine::Canvas>()) return o;
    }
    return nullptr;
}

class ScreensTest : public GameTest {
protected:
    std::string Shown() {
        std::string s;
        for (const char* name : {"Loading", "Game", "LevelCompleted", "LevelFailed", "Coins"}) {
            Engine::GameObject* layer = LayerNamed(runtime, name);
            if (layer && layer->ActiveSelf()) s += (s.empty() ? "" : "+") + std::string(name);
        }
        return s;
    }
    float Alpha(const char* name) { return LayerNamed(runtime, name)->GetComponent<Engine::CanvasGroup>()->alpha; }
};

TEST_F(ScreensTest, LayersFollowTheStateAndFadeBetweenLoadingAndPlay) {
    Boot();
    driver.Frame();
    driver.Frame();
    EXPECT_EQ(Shown(), "Loading");
    UntilPlay();
    // Play has begun, but the loading cover only starts fading out.
    EXPECT_EQ(Shown(), "Loading");
    driver.AdvanceSeconds(0.25);
    EXPECT_GT(Alpha("Loading"), 0.0f);
    EXPECT_LT(Alpha("Loading"), 1.0f);
    driver.AdvanceSeconds(0.3);
    EXPECT_EQ(Shown(), "Game+Coins");
    EXPECT_LT(Alpha("Game"), 1.0f) << "the play display fades in after the cover is gone";
    driver.AdvanceSeconds(0.6);
    EXPECT_FLOAT_EQ(Alpha("Game"), 1.0f);
    EXPECT_FLOAT_EQ(Alpha("Coins"), 1.0f);

    // The grid submits WAITING_INPUT again after every move: nothing fades then.
    Game().WaitInput();
    EXPECT_EQ(Shown(), "Game+Coins");
    EXPECT_FLOAT_EQ(Alpha("Game"), 1.0f);

    Game().LevelCompleted();
    EXPECT_EQ(Shown(), "LevelCompleted");
}

// The completed screen shows with the winning merge, but its card waits a beat while the win
// burst plays, so the served order is seen; Next can be pressed once the card is in.
TEST_F(ScreensTest, TheCompletedCardComesInAfterABeat) {
    LevelText level;
    level.game = {"....", "r..s"};
    level.target = {"....", "w..."};
    Boot({{"Level_01", level.Text()}});
    UntilPlay();
    driver.AdvanceSeconds(1.2);
    driver.Swipe(3, 0, SwipeDirection::LEFT);
    driver.Until(GameState::LEVEL_COMPLETED, "until LEVEL_COMPLETED");
    EXPECT_EQ(Shown(), "LevelCompleted") << "the screen changes at once";
    Engine::Button* next = Engine::FindButton("next");
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->CanBePressed()) << "the card is not in yet";
    driver.AdvanceSeconds(CardEntrance::BEAT_SECONDS * 0.8);
    EXPECT_FALSE(next->CanBePressed());
    driver.AdvanceSeconds(CardEntrance::BEAT_SECONDS * 0.2 + CardEntrance::FADE_SECONDS + 0.05);
    EXPECT_TRUE(next->CanBePressed());
}

TEST_F(ScreensTest, GivingUpShowsTheFailedScreenForGood) {
    Boot();
    UntilPlay();
    Game().LevelFailed();
    EXPECT_EQ(Shown(), "LevelFailed+Coins");
    // A given-up level is not completed after all.
    Game().LevelCompleted();
    EXPECT_EQ(Shown(), "LevelFailed+Coins");
}

TEST_F(ScreensTest, RestartFadesTheCoverInOverTheFailedScreenThenReloads) {
    Boot();
    UntilPlay();
    driver.AdvanceSeconds(1.2);
    Game().LevelFailed();
    driver.Tap("restart");
    EXPECT_EQ(Shown(), "Loading+LevelFailed+Coins");
    // The restart also asked for an interstitial, which pauses the game until it is closed.
    Engine::Ads::Sdk::Shared()->CloseShowing();
    driver.AdvanceSeconds(0.7);
    EXPECT_EQ(Shown(), "Loading") << "the main scene was reloaded";
    UntilPlay();
    EXPECT_EQ(Game().CurrentLevelIndex().Value(), 0);
}

TEST_F(ScreensTest, GiveUpButtonFailsTheLevelAndCoinsShowTheirShortForm) {
    WriteText(SaveFile(), R"({"Level":0,"Coins":1500})");
    Boot();
    UntilPlay();
    driver.AdvanceSeconds(1.2);
    Engine::Text* coins = nullptr;
    for (auto* t : LayerNamed(runtime, "Coins")->GetComponentsInChildren<Engine::Text>()) coins = t;
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->text, "1.5K");
    driver.Tap("giveup");
    EXPECT_TRUE(Game().IsLevelFailed());
}

// Every change of state while the loading cover fades out starts a fade of its own; one that
// ends after the player gave up must leave the failed screen, with its restart button, shown.
TEST_F(ScreensTest, AFadeEndingAfterAGiveUpKeepsTheFailedScreen) {
    Boot();
    UntilPlay();
    float fade = Dependencies::GameSettings().LoadingFadeDuration;
    driver.AdvanceSeconds(0.6 * fade);
    Game().Moving();
    Game().WaitInput();
    driver.AdvanceSeconds(0.6 * fade);
    EXPECT_EQ(Shown(), "Game+Coins") << "the first fade has ended";
    Game().LevelFailed();
    driver.AdvanceSeconds(fade);
    EXPECT_EQ(Shown(), "LevelFailed+Coins");
}

TEST(CoinFormatTest, ShortForms) {
    struct Case {
        int coins;
        const char* text;
    };
    for (Case c : {Case{-5, "-5"}, Case{0, "0"}, Case{999, "999"}, Case{1000, "1.0K"}, Case{1500, "1.5K"},
                   Case{999999, "1000.0K"}, Case{1000000, "1.0M"}, Case{2147483647, "2.1B"},
                   // Halves go away from zero, on the quotient as a float shows it.
                   Case{1050, "1.1K"}, Case{1250, "1.3K"}, Case{1250000, "1.3M"}, Case{1049, "1.0K"}}) {
        EXPECT_EQ(FormatCoins(c.coins), c.text) << c.coins;
    }
}

TEST_F(ScreensTest, DevelopmentToolsShowOnlyInDevelopmentBuilds) {
    Boot();
    UntilPlay();
    EXPECT_FALSE(LayerNamed(runtime, "Settings")->ActiveSelf());
    EXPECT_FALSE(LayerNamed(runtime, "Fps")->ActiveSelf());
}

TEST_F(GameTest, SafeAreaAnchorsSpanExactlyTheSafeArea) {
    backend.SetScreen(1080, 2400);
    backend.SetSafeArea({0, 100, 1080, 2220});
    Boot();
    driver.Frame();
    driver.Frame();
    auto areas = runtime.FindObjectsOfType<SafeArea>();
    ASSERT_FALSE(areas.empty());
    EXPECT_FLOAT_EQ(areas[0]->MinAnchor().x, 0.0f);
    EXPECT_FLOAT_EQ(areas[0]->MinAnchor().y, 0.041666668f);
    EXPECT_FLOAT_EQ(areas[0]->MaxAnchor().x, 1.0f);
    EXPECT_FLOAT_EQ(areas[0]->MaxAnchor().y, 0.96666664f);

    // A rotation or a new notch moves them on the next frame.
    backend.SetSafeArea({0, 0, 1080, 2400});
    driver.Frame();
    EXPECT_FLOAT_EQ(areas[0]->MaxAnchor().y, 1.0f);
}

struct FramingCase {
    const char* name;
    int width, height;         // the board
    int screenWidth, screenHeight;
    Engine::Rect safeArea;
};

void PrintTo(const FramingCase& c, std::ostream* os) { *os << c.name; }

class CameraFramingTest : public GameTest, public ::testing::WithParamInterface<FramingCase> {
protected:
    // The case's screen, and a first level of its size with one piece to move, in play.
    void PlayEmptyBoard(const FramingCase& c) {
        backend.SetScreen(c.screenWidth, c.screenHeight);
        backend.SetSafeArea(c.safeArea);
        LevelText level;
        level.width = c.width;
        level.height = c.height;
        level.game.assign(static_cast<size_t>(c.height), std::string(static_cast<size_t>(c.width), '.'));
        level.target = level.game;
        level.game[0][0] = 'r';
        level.target[0][1] = 'r';
        Boot({{"Level_01", level.Text()}});
        UntilPlay();
    }
};

// Every corner of both boards lands inside the clear band: above the banner strip and the
// bottom inset, below the toolbar and the bar under it, inside the safe width.
TEST_P(CameraFramingTest, BothBoardsStayClearOfTheBannerAndTheBars) {
    const FramingCase& c = GetParam();
    PlayEmptyBoard(c);
    driver.AdvanceSeconds(1.5);  // the banner has loaded and the rig has reached the marker
    CameraController::ClearBand band = CameraController::CurrentClearBand();
    float banner = static_cast<float>(AdsManager::BannerStripHeight(c.screenWidth, c.screenHeight));
    // Above the banner strip and the bottom inset, and on the first level above its goal line too.
    EXPECT_GE(band.bottom, c.safeArea.y + banner);
    for (Engine::RectTransform* rect : runtime.FindObjectsOfType<Engine::RectTransform>(true)) {
        if (rect->gameObject().Name() != "Line" || !rect->gameObject().ActiveInHierarchy()) continue;
        Engine::GameObject* parent = rect->gameObject().transform().Parent() ? &rect->gameObject().transform().Parent()->gameObject() : nullptr;
        if (!parent || parent->Name() != "FirstLevelGoal") continue;
        Engine::Rect goal = rect->ScreenRect();
        EXPECT_GE(band.bottom, goal.y + goal.height - 0.5f) << "the goal line lies over the band";
    }
    GridManager* grid = Grid();
    ASSERT_NE(grid, nullptr);
    float zTop = grid->TargetGridOffset() + 2.0f * static_cast<float>(c.height) - 0.5f;
    Engine::Camera* camera = Engine::Camera::Main();
    for (float x : {-0.5f, static_cast<float>(c.width) - 0.5f}) {
        for (float z : {-0.5f, zTop}) {
            Engine::Vector3 p = camera->WorldToScreenPoint({x, 0, z});
            EXPECT_GE(p.y, band.bottom - 0.5f) << "corner " << x << "," << z;
            EXPECT_LE(p.y, band.top + 0.5f) << "corner " << x << "," << z;
            EXPECT_GE(p.x, band.left - 0.5f) << "corner " << x << "," << z;
            EXPECT_LE(p.x, band.right + 0.5f) << "corner " << x << "," << z;
        }
    }
    // The banner the network shows lies in the strip below the board.
    auto banners = Engine::Ads::Sdk::Shared()->Banners();
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_FLOAT_EQ(banners[0].Y, c.safeArea.y);
    EXPECT_LE(banners[0].Y + static_cast<float>(banners[0].Pixels.Height), camera->WorldToScreenPoint({0, 0, -0.5f}).y);
}

// A notice's strip near the bottom covers no tile of the game board while it shows, and the
// boards take their room back once it has gone.
TEST_P(CameraFramingTest, ANoticeShowingKeepsTheBoardsClearOfItsStrip) {
    const FramingCase& c = GetParam();
    PlayEmptyBoard(c);
    driver.AdvanceSeconds(1.5);
    Engine::Camera* camera = Engine::Camera::Main();
    auto lowestTile = [&] { return camera->WorldToScreenPoint({-0.5f, 0, -0.5f}).y; };
    float before = lowestTile();

    NoticeBar::Post("Progress could not be saved");
    driver.AdvanceSeconds(1.5);  // the rig has followed the new framing
    Engine::RectTransform* strip = nullptr;
    for (Engine::RectTransform* rect : runtime.FindObjectsOfType<Engine::RectTransform>())
        if (rect->gameObject().Name() == "NoticeStrip") strip = rect;
    ASSERT_NE(strip, nullptr) << "the notice strip shows";
    Engine::Rect shown = strip->ScreenRect();
    EXPECT_GE(lowestTile(), shown.y + shown.height - 0.5f) << "the game board's lowest row lies above the strip";

    driver.AdvanceSeconds(NoticeBar::SHOW_SECONDS + 1.5);
    EXPECT_EQ(NoticeBar::Current(), "");
    EXPECT_NEAR(lowestTile(), before, 1.0f) << "the boards are framed as before the notice";
}

INSTANTIATE_TEST_SUITE_P(
    Boards, CameraFramingTest,
    ::testing::Values(FramingCase{"SixBySixPhoneWithInsets", 6, 6, 1080, 2400, {0, 100, 1080, 2220}},
                      FramingCase{"SixRowsTallPhone", 5, 6, 1080, 2400, {0, 0, 1080, 2400}},
                      FramingCase{"EightByThreeTablet", 8, 3, 1536, 2048, {0, 0, 1536, 2048}},
                      FramingCase{"SixBySixTablet", 6, 6, 1536, 2048, {0, 40, 1536, 1968}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
