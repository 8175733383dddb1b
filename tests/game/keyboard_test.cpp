// Keyboard play: Tab picks pieces in board order, arrows swipe the picked one, Return moves on.
#include "GameFixture.h"
#include "LevelText.h"
#include "board/KeyboardPlay.h"
#include "platform/ads_sdk/AdsSdk.h"
#include "platform/engine/UIEvents.h"

namespace {

// Key presses are sent through the test driver, and the results are read from the picked piece,
// the move counter, the close buttons that can be pressed and the ad on show. Most boards here are
// won by one swipe to the left, which gets a test to the completed screen quickly.
TEST_F(GameTest, KeysPickSwipeAndMoveOnToTheNextLevel) {
    LevelText level;
    level.game = {"....", "r..s"};
    level.target = {"....", "w..."};
    // Two levels are booted so that Return has a next one to go to.
    Boot({{"Level_01", level.Text()}, {"Level_02", level.Text()}});
    UntilPlay();
    KeyboardPlay* keys = runtime.FindObjectsOfType<KeyboardPlay>().front();
    driver.Key("Tab");
    // Stops the test on no pick, because the following checks dereference it.
    ASSERT_NE(keys->Selected(), nullptr);
    EXPECT_EQ(keys->Selected()->Type(), BlockType::HOSSOMAKI_RICE);
    driver.Key("Tab");
    EXPECT_EQ(keys->Selected()->Type(), BlockType::HOSSOMAKI_SALMON);
    driver.Key("Tab");
    EXPECT_EQ(keys->Selected()->Type(), BlockType::HOSSOMAKI_RICE) << "the pick wraps around";
    // The fourth Tab moves the pick from the rice back to the salmon. The rice stands in column 0
    // and has no room to the left, while the salmon can slide into it and win.
    driver.Key("Tab");

    driver.Key("Left");
    EXPECT_EQ(Game().MovesCount(), 1);
    driver.Until(GameState::LEVEL_COMPLETED, "until LEVEL_COMPLETED");
    driver.AdvanceSeconds(0.5);
    driver.Key("Return");
    UntilPlay();
    // The index counts from zero, so 1 is Level_02.
    EXPECT_EQ(Game().CurrentLevelIndex().Value(), 1);
}

} // namespace

namespace {

// L and S open the level screen and the settings; Escape closes the topmost of what is open.
struct PanelKeysCase {
    const char* name;
    std::vector<std::string> steps;  // "key X" or "tap X"
    // Listed in the order the test looks the buttons up: levels, settings, reset. The vectors are
    // compared whole, so order matters.
    std::vector<std::string> open;   // close buttons that can be pressed afterwards
};
void PrintTo(const PanelKeysCase& c, std::ostream* os) { *os << c.name; }

class PanelKeysTest : public GameTest, public ::testing::WithParamInterface<PanelKeysCase> {};

TEST_P(PanelKeysTest, KeysOpenAndEscapeCloses) {
    LevelText level;
    level.game = {"....", "r..s"};
    level.target = {"....", "w..."};
    Boot({{"Level_01", level.Text()}});
    UntilPlay();
    driver.AdvanceSeconds(1.2);
    for (const std::string& step : GetParam().steps) {
        // A search that may match only at position 0 is a starts-with test. Both prefixes are four
        // characters long, so "tap reset_progress" leaves "reset_progress".
        if (step.rfind("key ", 0) == 0) driver.Key(step.substr(4));
        else driver.Tap(step.substr(4));
        // One frame after each step lets the game react before the next key or tap.
        driver.Frame();
    }
    std::vector<std::string> open;
    for (const char* close : {"levels_close", "settings_close", "reset_cancel"}) {
        Engine::Button* b = Engine::FindButton(close);
        if (b && b->CanBePressed()) open.push_back(close);
    }
    EXPECT_EQ(open, GetParam().open);
}

// The question case opens two things and closes one, so the settings remain; a second Escape then
// closes those too. In the last case S is pressed while the level screen is open and must add
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Keys, PanelKeysTest,
    ::testing::Values(
        PanelKeysCase{"LOpensTheLevelScreen", {"key L"}, {"levels_close"}},
        PanelKeysCase{"SOpensTheSettings", {"key S"}, {"settings_close"}},
        PanelKeysCase{"EscapeClosesTheLevelScreen", {"key L", "key Escape"}, {}},
        PanelKeysCase{"EscapeClosesTheSettings", {"key S", "key Escape"}, {}},
        PanelKeysCase{"EscapeClosesTheQuestionFirst", {"key S", "tap reset_progress", "key Escape"}, {"settings_close"}},
        PanelKeysCase{"ThenTheSettings", {"key S", "tap reset_progress", "key Escape", "key Escape"}, {}},
        PanelKeysCase{"NoPanelOverAnother", {"key L", "key S"}, {"levels_close"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Escape closes a full-screen ad, but only once its close button shows.
TEST_F(GameTest, EscapeClosesAFullScreenAdOnceItMayBeClosed) {
    LevelText level;
    level.game = {"....", "r..s"};
    level.target = {"....", "w..."};
    Boot({{"Level_01", level.Text()}, {"Level_02", level.Text()}});
    // Set before play starts, so the scripted answer is in place before the level is won.
    driver.AdNext("interstitial", "fill", 0);
    UntilPlay();
    driver.AdvanceSeconds(31);  // past the interstitial's cooldown
    driver.Swipe(3, 0, SwipeDirection::LEFT);
    driver.Until(GameState::LEVEL_COMPLETED, "until LEVEL_COMPLETED");
    driver.Tap("next");
    driver.Ad("wait");
    auto sdk = Engine::Ads::Sdk::Shared();
    driver.Key("Escape");
    driver.Frame();
    EXPECT_TRUE(sdk->Showing()) << "no close button yet";
    // Waits the whole span from the ad's appearance to its close button, plus half a second. Some
    // of that span has already passed, so the button is due by the end.
    driver.AdvanceSeconds(sdk->Showing()->CloseButtonAt - sdk->Showing()->ShownAt + 0.5);
    driver.Key("Escape");
    driver.AdvanceSeconds(0.2);
    EXPECT_FALSE(sdk->Showing());
}

} // namespace
