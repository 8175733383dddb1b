// A level given up stays given up: a slide still under way comes to rest without completing,
// reporting or saving, and the buttons that reload the main scene act once.
#include "GameFixture.h"
#include "ads/AdsManager.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/engine/UI.h"
#include "tests/support/TempFolder.h"

namespace {

// Counts the interstitials asked for.
class CountingAds : public AdsManager {
public:
    void ShowBanner() override {}
    void ShowInterstitial(const std::string&, bool, std::function<void()>) override { ++interstitials; }
    int interstitials = 0;
};

constexpr const char* SAVED = R"({"Level":0,"Coins":2})";

class GiveUpTest : public GameTest {
protected:
    void SetUp() override {
        WriteText(SaveFile(), SAVED);
        Boot();
        UntilPlay();
        driver.AdvanceSeconds(1.2);  // the play display is in
    }
    // The first level's winning move under way: the salmon is one swipe from the roll.
    void StartTheWinningSlide() {
        driver.Swipe(2, 0, SwipeDirection::UP);
        UntilPlay();
        driver.Swipe(2, 2, SwipeDirection::LEFT);
        ASSERT_EQ(Game().State().Value(), GameState::MOVING);
    }
};

TEST_F(GiveUpTest, GivingUpDuringTheWinningSlideStaysFailedAndSavesNothing) {
    StartTheWinningSlide();
    driver.Tap("giveup");
    EXPECT_TRUE(Game().IsLevelFailed());
    driver.AdvanceSeconds(2.0);  // the slide ends and rolls the salmon
    EXPECT_TRUE(Grid()->CheckWin()) << "the boards match once the slide is over";
    EXPECT_TRUE(Game().IsLevelFailed());
    EXPECT_EQ(Game().CurrentLevelIndex().Value(), 0);
    EXPECT_EQ(ReadText(SaveFile()), SAVED);
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"level_started_0", "level_failed_0"}));
}

struct LateCall {
    const char* name;
    void (*call)(GameManager&);
};

void PrintTo(const LateCall& c, std::ostream* os) { *os << c.name; }

class OverLevelTest : public GiveUpTest, public ::testing::WithParamInterface<LateCall> {};

// Whatever the grid or a control calls once the level is over, the state stays and nothing more
// is reported or saved.
TEST_P(OverLevelTest, NoWayOutOfAFailedLevelButAReload) {
    Game().LevelFailed();
    GetParam().call(Game());
    EXPECT_TRUE(Game().IsLevelFailed());
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"level_started_0", "level_failed_0"}));
    EXPECT_EQ(ReadText(SaveFile()), SAVED);
    EXPECT_EQ(Game().MovesCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, OverLevelTest,
    ::testing::Values(LateCall{"WaitInput", [](GameManager& g) { g.WaitInput(); }},
                      LateCall{"LevelCompleted", [](GameManager& g) { g.LevelCompleted(); }},
                      LateCall{"Moving", [](GameManager& g) { g.Moving(); }},
                      LateCall{"LevelFailedAgain", [](GameManager& g) { g.LevelFailed(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GiveUpTest, ACompletedLevelCannotBeGivenUp) {
    StartTheWinningSlide();
    driver.Until(GameState::LEVEL_COMPLETED, "until LEVEL_COMPLETED");
    Game().LevelFailed();
    EXPECT_TRUE(Game().IsLevelCompleted());
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"level_started_0", "level_completed_0"}));
    EXPECT_EQ(ReadText(SaveFile()), R"({"Level":1,"Coins":2})");
}

TEST_F(GiveUpTest, RestartPressedAgainDuringItsFadeDoesNothing) {
    // The counting policy stands in for the game's own, which goes first.
    if (AdsManager* real = AdsManager::Instance()) {
        runtime.Destroy(&real->gameObject());
        driver.Frame();
    }
    Engine::GameObject* adsObject = runtime.CreateObject("Ads");
    auto* ads = adsObject->AddComponent<CountingAds>();
    ASSERT_EQ(AdsManager::Instance(), ads);
    int clicks = 0;
    int listener = Engine::Button::AnyClicked.Add([&](const Engine::Button& b) { clicks += b.Name() == "restart"; });

    Game().LevelFailed();
    driver.Tap("restart");
    driver.AdvanceSeconds(0.25);
    driver.Tap("restart");
    Engine::Button::AnyClicked.Remove(listener);
    EXPECT_EQ(clicks, 2) << "the second press reached the button";
    EXPECT_EQ(ads->interstitials, 1);
    // The one fade runs its half second from the first press, then the main scene reloads.
    driver.AdvanceSeconds(0.35);
    EXPECT_FALSE(Game().IsLevelFailed()) << "the reload came on time";
    EXPECT_EQ(Game().State().Value(), GameState::LOADING);
}

} // namespace
