// The hint points at the next move of a shortest win, and says so when the order is lost.
#include "GameFixture.h"
#include "LevelText.h"
#include "game/Dependencies.h"
#include "board/level/LevelFile.h"
#include "board/level/TemplateFile.h"
#include "platform/engine/UIEvents.h"
#include "presentation/ui/HintControl.h"
#include "ads/AdsManager.h"
#include "presentation/ui/CoinGain.h"

#include <functional>

namespace {

HintControl* Hints(Engine::Runtime& r) {
    auto all = r.FindObjectsOfType<HintControl>();
    return all.empty() ? nullptr : all.front();
}

TEST_F(GameTest, HintPointsAtTheFirstMoveOfAShortestWinAndHidesOnTheSwipe) {
    LevelText level;
    level.game = {"....", "r..s"};
    level.target = {"....", "w..."};
    WriteText(SaveFile(), R"({"Level":0,"Coins":100})");  // the second hint of a level costs coins
    Boot({{"Level_01", level.Text()}});
    UntilPlay();
    driver.AdvanceSeconds(1.2);
    Engine::GameObject* arrow = Grid()->TutorialArrow();
    EXPECT_FALSE(arrow->ActiveSelf());

    driver.Tap("hint");
    ASSERT_EQ(Hints(runtime)->LastAnswer(), HintControl::Answer::ARROW);
    EXPECT_TRUE(arrow->ActiveSelf());
    // The arrow bounces along its direction by up to half a cell.
    EXPECT_NEAR(arrow->transform().Position().x, 3, 0.51) << "the salmon slides into the rice";
    EXPECT_FLOAT_EQ(arrow->transform().Position().z, 0);
    EXPECT_NEAR(arrow->transform().EulerAngles().y, 270, 1e-4);

    // The hint restricts nothing: another swipe is carried out, and the arrow goes with it.
    driver.Swipe(3, 0, SwipeDirection::UP);
    EXPECT_EQ(Game().MovesCount(), 1);
    driver.AdvanceSeconds(0.6);
    EXPECT_FALSE(arrow->ActiveSelf());

    // From the new board the hint finds the new way.
    driver.Tap("hint");
    EXPECT_TRUE(arrow->ActiveSelf());
    EXPECT_EQ(Game().Coins().Value(), 100 - Dependencies::GameSettings().HintCoinCost);
    Engine::Vector3 p = arrow->transform().Position();
    EXPECT_NEAR(p.x, 3, 0.51);
    EXPECT_NEAR(p.z, 1, 0.51);
    EXPECT_TRUE(p.x == 3 || p.z == 1) << "over the salmon where it now stands";
}

// The level of one roll (the salmon slides left into the rice), with the coins of `save`.
class HintTest : public GameTest {
protected:
    void BootOneRoll(const std::string& save) {
        LevelText level;
        level.game = {"....", "r..s"};
        level.target = {"....", "w..."};
        WriteText(SaveFile(), save);
        Boot({{"Level_01", level.Text()}});
    }
};

struct CaptionCase {
    const char* name;
    const char* save;
    bool coinsShort;  // the price is then shown in a warmer colour
};
void PrintTo(const CaptionCase& c, std::ostream* os) { *os << c.name; }

class HintCaptionTest : public HintTest, public ::testing::WithParamInterface<CaptionCase> {};

// The hint keeps its icon: "Free" for the level's first, then the price after a coin, the words
// inside the button and clear of the coin.
TEST_P(HintCaptionTest, TheIconStaysAndThePriceShowsWithACoin) {
    BootOneRoll(GetParam().save);
    UntilPlay();
    driver.AdvanceSeconds(1.2);
    Engine::Button* hint = Engine::FindButton("hint");
    ASSERT_NE(hint, nullptr);
    Engine::Text* caption = hint->gameObject().GetComponentInChildren<Engine::Text>();
    Engine::GameObject* icon = nullptr;
    Engine::GameObject* coin = nullptr;
    for (Engine::GameObject* child : hint->gameObject().transform().Children()) {
        if (child->Name() == "Icon") icon = child;
        if (child->Name() == "Coin") coin = child;
    }
    ASSERT_TRUE(icon && coin);
    EXPECT_EQ(caption->text, "Free");
    EXPECT_TRUE(icon->ActiveSelf());
    EXPECT_FALSE(coin->ActiveSelf());

    driver.Tap("hint");
    driver.Frame();
    EXPECT_EQ(caption->text, std::to_string(Dependencies::GameSettings().HintCoinCost));
    EXPECT_TRUE(icon->ActiveSelf()) << "the icon stays with a price";
    EXPECT_TRUE(coin->ActiveSelf());
    EXPECT_EQ(caption->color.g < 0.9f, GetParam().coinsShort);
    Engine::Rect button = hint->gameObject().GetComponent<Engine::RectTransform>()->ScreenRect();
    Engine::Rect words = caption->gameObject().GetComponent<Engine::RectTransform>()->ScreenRect();
    Engine::Rect coinRect = coin->GetComponent<Engine::RectTransform>()->ScreenRect();
    EXPECT_GE(words.x, coinRect.x + coinRect.width - 1);
    EXPECT_LE(words.x + words.width, button.x + button.width);
}

INSTANTIATE_TEST_SUITE_P(Hints, HintCaptionTest,
                         ::testing::Values(CaptionCase{"CoinsEnough", R"({"Level":0,"Coins":100})", false},
                                           CaptionCase{"CoinsShort", R"({"Level":0,"Coins":0})", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Asking again while the board is as it was shows the same arrow and charges nothing; only a
// changed board makes a new, paid hint.
TEST_F(HintTest, AHintIsNeverPaidTwiceForTheSameBoard) {
    BootOneRoll(R"({"Level":0,"Coins":100})");
    UntilPlay();
    driver.AdvanceSeconds(1.2);
    const int cost = Dependencies::GameSettings().HintCoinCost;
    struct Step {
        const char* what;
        std::function<void()> act;
        int coins;  // after the act and a hint press
    };
    std::vector<Step> steps = {
        {"the first hint is free", [] {}, 100},
        {"the same board again", [] {}, 100},
        {"and again", [] {}, 100},
        {"a swipe into the wall changes nothing", [&] { driver.Swipe(3, 0, SwipeDirection::RIGHT); }, 100},
        {"a swipe that changes the board", [&] { driver.Swipe(3, 0, SwipeDirection::UP); }, 100 - cost},
        {"that board again", [] {}, 100 - cost},
        {"undo: the first board, paid for once already", [&] { driver.Tap("undo"); }, 100 - cost},
    };
    for (const Step& step : steps) {
        step.act();
        driver.AdvanceSeconds(0.6);
        driver.Tap("hint");
        EXPECT_EQ(Hints(runtime)->LastAnswer(), HintControl::Answer::ARROW) << step.what;
        EXPECT_TRUE(Grid()->TutorialArrow()->ActiveSelf()) << step.what;
        EXPECT_EQ(Game().Coins().Value(), step.coins) << step.what;
    }
}

// With too few coins the hint asks first; the video plays only on Watch, and its reward pays
// for the hint that was asked for.
TEST_F(HintTest, TooFewCoinsAskBeforeTheVideoAndTheRewardGivesTheHint) {
    BootOneRoll(R"({"Level":0,"Coins":0})");
    std::vector<std::string> requests;
    struct Listening {
        int id;
        ~Listening() { AdsManager::OnRequest.Remove(id); }
    } listening{AdsManager::OnRequest.Add([&](const std::string& format, const std::string& outcome) {
        if (format == "rewarded") requests.push_back(format + " " + outcome);
    })};
    UntilPlay();
    driver.AdvanceSeconds(1.2);
    driver.Tap("hint");  // free
    driver.Swipe(3, 0, SwipeDirection::UP);
    driver.AdvanceSeconds(0.6);
    ASSERT_TRUE(AdsManager::Instance()->CanShowRewardedVideo()) << "the coins video has loaded";

    driver.Tap("hint");
    EXPECT_EQ(Hints(runtime)->LastAnswer(), HintControl::Answer::TOO_FEW_COINS);
    EXPECT_TRUE(Hints(runtime)->VideoCardShown());
    EXPECT_FALSE(Grid()->TutorialArrow()->ActiveSelf());
    driver.Tap("hint_video_not_now");
    EXPECT_FALSE(Hints(runtime)->VideoCardShown());
    driver.AdvanceSeconds(1);
    EXPECT_TRUE(requests.empty()) << "no video without the player's yes";

    driver.Tap("hint");
    driver.Tap("hint_video_watch");
    EXPECT_EQ(requests, std::vector<std::string>{"rewarded shown"});
    driver.Ad("wait");
    driver.AdvanceSeconds(3.5);  // watched to its reward
    driver.Ad("close");
    driver.AdvanceSeconds(1);
    EXPECT_TRUE(Grid()->TutorialArrow()->ActiveSelf()) << "the hint asked for";
    EXPECT_EQ(Game().Coins().Value(),
              Dependencies::GameSettings().RewardedVideoCoins - Dependencies::GameSettings().HintCoinCost);
}

TEST_F(GameTest, LostOrderSaysSoAndOffersTheRestart) {
    LevelText level;
    level.game = {"....", "r.a."};
    level.target = {"....", "w..."};  // no salmon on the board: the roll can never be made
    Boot({{"Level_01", level.Text()}});
    UntilPlay();
    driver.AdvanceSeconds(1.2);
    driver.Tap("hint");
    EXPECT_EQ(Hints(runtime)->LastAnswer(), HintControl::Answer::STUCK);
    EXPECT_FALSE(Grid()->TutorialArrow()->ActiveSelf());
    driver.Tap("hint_restart");
    driver.AdvanceSeconds(0.7);
    UntilPlay();
    EXPECT_EQ(Game().MovesCount(), 0) << "the level started again";
}

TEST(LevelResultTest, StarsAgainstPar) {
    struct Case {
        int moves, par, stars;
    };
    for (Case c : {Case{2, 2, 3}, Case{1, 2, 3}, Case{3, 2, 2}, Case{4, 2, 1}, Case{12, 8, 2}, Case{13, 8, 1},
                   Case{5, 0, 3}}) {
        EXPECT_EQ(LevelResult::StarsFor(c.moves, c.par), c.stars) << c.moves << " moves, par " << c.par;
    }
}

Engine::GameObject* LayerNamed(Engine::Runtime& r, const std::string& name) {
    for (Engine::Canvas* c : r.FindObjectsOfType<Engine::Canvas>(true))
        if (c->gameObject().Name() == name && c->IsRootLayer()) return &c->gameObject();
    return nullptr;
}

// Coins the completed screen's video pays show in the counter, which comes up while the amount
// flies into it and goes again once it has landed.
TEST_F(HintTest, CoinsGrantedOnTheCompletedScreenShowWhileTheyFlyIn) {
    BootOneRoll(R"({"Level":0,"Coins":0})");
    UntilPlay();
    driver.AdvanceSeconds(1.2);
    driver.Swipe(3, 0, SwipeDirection::LEFT);
    driver.Until(GameState::LEVEL_COMPLETED, "until LEVEL_COMPLETED");
    Engine::GameObject* coins = LayerNamed(runtime, "Coins");
    ASSERT_NE(coins, nullptr);
    EXPECT_FALSE(coins->ActiveSelf()) << "the completed screen has no counter of its own";
    driver.Tap("coins_video_done");
    driver.Ad("wait");
    driver.AdvanceSeconds(3.5);
    driver.Ad("close");
    driver.AdvanceSeconds(0.2);
    EXPECT_TRUE(coins->ActiveSelf()) << "the counter shows while the coins change";
    auto* gain = coins->GetComponent<CoinGain>();
    ASSERT_NE(gain, nullptr);
    EXPECT_TRUE(gain->Busy());
    EXPECT_EQ(Game().Coins().Value(), Dependencies::GameSettings().RewardedVideoCoins);
    driver.AdvanceSeconds(CoinGain::TOTAL_SECONDS + 0.2);
    EXPECT_FALSE(coins->ActiveSelf()) << "and goes once the amount has landed";
}

} // namespace
