// The hint points at the next move of a shortest win, and says so when the order is lost.
#include "GameFixture.h"
#include "LevelText.h"
#include "game/Dependencies.h"
#include "board/level/LevelFile.h"
#include "board/level/TemplateFile.h"
#include "platform/engine/UIEvents.h"
#include "presentation/ui/HintControl.h"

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

struct CaptionCase {
    const char* name;
    const char* save;
    const char* caption;  // after the first, free hint
};
void PrintTo(const CaptionCase& c, std::ostream* os) { *os << c.name; }

class HintCaptionTest : public GameTest, public ::testing::WithParamInterface<CaptionCase> {};

// A caption longer than "Hint" gives up the icon and uses the button's whole width at a smaller
// size, so it stays inside the button next to the coin counter.
TEST_P(HintCaptionTest, APricedCaptionTakesTheIconsRoom) {
    LevelText level;
    level.game = {"....", "r..s"};
    level.target = {"....", "w..."};
    WriteText(SaveFile(), GetParam().save);
    Boot({{"Level_01", level.Text()}});
    UntilPlay();
    driver.AdvanceSeconds(1.2);
    Engine::Button* hint = Engine::FindButton("hint");
    ASSERT_NE(hint, nullptr);
    Engine::Text* caption = hint->gameObject().GetComponentInChildren<Engine::Text>();
    Engine::GameObject* icon = hint->gameObject().transform().Children().front();
    ASSERT_EQ(icon->Name(), "Icon");
    EXPECT_EQ(caption->text, "Hint");
    EXPECT_TRUE(icon->ActiveSelf());
    const float plainSize = caption->fontSize;

    driver.Tap("hint");
    driver.Frame();
    EXPECT_EQ(caption->text, GetParam().caption);
    EXPECT_FALSE(icon->ActiveSelf());
    EXPECT_LT(caption->fontSize, plainSize);
    Engine::Rect button = hint->gameObject().GetComponent<Engine::RectTransform>()->ScreenRect();
    Engine::Rect words = caption->gameObject().GetComponent<Engine::RectTransform>()->ScreenRect();
    EXPECT_GE(words.x, button.x);
    EXPECT_LE(words.x + words.width, button.x + button.width);
    EXPECT_GT(words.width, button.width * 0.7f) << "the words have the icon's room";
}

INSTANTIATE_TEST_SUITE_P(Hints, HintCaptionTest,
                         ::testing::Values(CaptionCase{"CoinsEnough", R"({"Level":0,"Coins":100})", "Hint 20"},
                                           CaptionCase{"CoinsShortVideoReady", R"({"Level":0,"Coins":0})", "Hint: ad"}),
                         [](const auto& info) { return std::string(info.param.name); });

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

} // namespace
