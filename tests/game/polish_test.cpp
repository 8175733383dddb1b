// Small things a player sees: the hint moves the keyboard's pick, the completed screen's dimming
// lies under the bursts, the first level says what to do, and the order's holes are marked.
#include "GameFixture.h"
#include "LevelText.h"
#include "board/KeyboardPlay.h"
#include "presentation/ui/LevelLabel.h"
#include "presentation/ui/NoticeBar.h"
#include "presentation/ui/TableDimming.h"

namespace {

// Boots the game on one or two small text levels, plays them by key, swipe or tap through the
// driver, and then inspects the live objects in the runtime. Start has to come first in a test,
// since Find and GoalShown look up objects in the running game. Checks that follow a change of
// state or a posted notice run after the driver has advanced, so the screen has had time to
// follow.
class PolishTest : public GameTest {
protected:
    void Start(const std::map<std::string, std::string>& levels) {
        Boot(levels);
        UntilPlay();
        // Play begins while the loading cover is still up. The screen tests see the play display
        // fully faded in 1.15 s later, so 1.2 s gets past both fades.
        driver.AdvanceSeconds(1.2);
    }
    template <class T>
    T* Find() {
        // With several matches the first one wins; with none the result is nullptr.
        auto all = runtime.FindObjectsOfType<T>(true);
        return all.empty() ? nullptr : all.front();
    }
    bool GoalShown() {
        FirstLevelGoal* goal = Find<FirstLevelGoal>();
        // A missing goal, a missing line and a hidden line all read as not shown.
        return goal && goal->Line() && goal->Line()->ActiveSelf();
    }
};

// One move solves this level: the s at column 3 of the last row slides left to the r at column 0,
// and the two become the w the target wants there. Swipes address that s as (3, 0), so row 0 is
// the last string.
LevelText SalmonIntoRice() {
    LevelText level;
    level.game = {"....", "r..s"};
    level.target = {"....", "w..."};
    return level;
}

TEST_F(PolishTest, TheHintKeyMovesThePickToTheHintedPiece) {
    LevelText level = SalmonIntoRice();
    // The m stands in the same corner on both boards, so it needs no move and only gives Tab
    // another piece to pick.
    level.game = {"m...", "r..s"};
    level.target = {"m...", "w..."};
    Start({{"Level_01", level.Text()}});
    KeyboardPlay* keys = Find<KeyboardPlay>();
    driver.Key("Tab");
    ASSERT_NE(keys->Selected(), nullptr);
    // The pick must start on some other piece, or the check after H would pass even if the hint
    // moved nothing.
    EXPECT_NE(keys->Selected()->Type(), BlockType::HOSSOMAKI_SALMON);
    driver.Key("H");
    ASSERT_NE(keys->Selected(), nullptr);
    EXPECT_EQ(keys->Selected()->Type(), BlockType::HOSSOMAKI_SALMON) << "the piece the arrow points at";
    // No new pick is made before this key, so completing the level shows that the hinted piece is
    // also the one the arrow keys move.
    driver.Key("Left");
    driver.Until(GameState::LEVEL_COMPLETED, "the roll");
}

TEST_F(PolishTest, TheCompletedScreenDimsTheTableUnderTheBurstsAndOnlyThen) {
    Start({{"Level_01", SalmonIntoRice().Text()}});
    TableDimming* dimming = Find<TableDimming>();
    ASSERT_NE(dimming, nullptr);
    // Read before the winning swipe: this is the "only then" half of the test.
    EXPECT_FALSE(dimming->Shown());
    driver.Swipe(3, 0, SwipeDirection::LEFT);
    driver.Until(GameState::LEVEL_COMPLETED, "the roll");
    driver.Frame();
    EXPECT_TRUE(dimming->Shown());
    // Over every piece on the table; the bursts are drawn after every sprite.
    auto* shade = dimming->gameObject().GetComponentInChildren<Engine::SpriteRenderer>();
    for (Engine::SpriteRenderer* s : runtime.FindObjectsOfType<Engine::SpriteRenderer>())
        if (s != shade) {
            // Strictly less, because a tie in sorting order would not settle which of the two is
            // drawn on top.
            EXPECT_LT(s->sortingOrder, shade->sortingOrder) << s->gameObject().Name();
        }
}

TEST_F(PolishTest, OnlyTheFirstLevelSaysInWordsWhatToDo) {
    // Both levels hold the same board, so a difference in the goal line can only come from which
    // level is played.
    Start({{"Level_01", SalmonIntoRice().Text()}, {"Level_02", SalmonIntoRice().Text()}});
    EXPECT_TRUE(GoalShown());
    driver.Swipe(3, 0, SwipeDirection::LEFT);
    driver.Until(GameState::LEVEL_COMPLETED, "the roll");
    driver.Tap("next");
    UntilPlay();
    EXPECT_FALSE(GoalShown());
}

TEST_F(PolishTest, HolesInTheOrderAreMarked) {
    LevelText level = SalmonIntoRice();
    level.game = {"....", "r..s"};
    // The # is the only hole on the target board, hence exactly one mark below.
    level.target = {".#..", "w..."};
    Start({{"Level_01", level.Text()}});
    // The order's board is found by position, as the second child of the tagged grid; at() throws
    // if there are fewer children.
    Engine::GameObject* target = runtime.FindWithTag("Grid")->transform().Children().at(1);
    int marks = 0;
    // rfind from position 0 is a prefix test, and its bool adds 1 for a name starting with "Hole
    // ".
    for (Engine::GameObject* child : target->transform().Children()) marks += child->Name().rfind("Hole ", 0) == 0;
    EXPECT_EQ(marks, 1);
}

// A long notice (a level that cannot be served names its file and the parser's words) gets a
// taller strip, grown upwards from where a short one stands, its words box with it.
TEST_F(PolishTest, ANoticeStripGrowsUpwardsWithItsWords) {
    Start({{"Level_01", SalmonIntoRice().Text()}});
    auto stripRect = [&] {
        for (Engine::RectTransform* rect : runtime.FindObjectsOfType<Engine::RectTransform>())
            if (rect->gameObject().Name() == "NoticeStrip") return rect->ScreenRect();
        // A zero rectangle stands for "no strip found", so the height check after the first notice
        // also proves that the strip exists.
        return Engine::Rect{0, 0, 0, 0};
    };
    NoticeBar::Post("Progress can't be saved");
    driver.Frame();
    Engine::Rect shortStrip = stripRect();
    ASSERT_GT(shortStrip.height, 0);
    NoticeBar::Post("Order Level_02 can't be served: scenes/Level_02.scene: line 2, column 1: malformed JSON "
                    "(syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal)");
    driver.Frame();
    Engine::Rect longStrip = stripRect();
    // The margin of 30 percent asks for real growth, not a rounding difference.
    EXPECT_GT(longStrip.height, shortStrip.height * 1.3f);
    EXPECT_NEAR(longStrip.y, shortStrip.y, 0.5f) << "the lower edge stays put";
    // The same words as the first notice, so the two heights can be compared directly.
    NoticeBar::Post("Progress can't be saved");
    driver.Frame();
    EXPECT_NEAR(stripRect().height, shortStrip.height, 0.5f) << "and shrinks back for a short one";
}

} // namespace
