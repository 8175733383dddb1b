// Keyboard play: Tab picks pieces in board order, arrows swipe the picked one, Return moves on.
#include "GameFixture.h"
#include "LevelText.h"
#include "board/KeyboardPlay.h"

namespace {

TEST_F(GameTest, KeysPickSwipeAndMoveOnToTheNextLevel) {
    LevelText level;
    level.game = {"....", "r..s"};
    level.target = {"....", "w..."};
    Boot({{"Level_01", level.Text()}, {"Level_02", level.Text()}});
    UntilPlay();
    KeyboardPlay* keys = runtime.FindObjectsOfType<KeyboardPlay>().front();
    driver.Key("Tab");
    ASSERT_NE(keys->Selected(), nullptr);
    EXPECT_EQ(keys->Selected()->Type(), BlockType::HOSSOMAKI_RICE);
    driver.Key("Tab");
    EXPECT_EQ(keys->Selected()->Type(), BlockType::HOSSOMAKI_SALMON);
    driver.Key("Tab");
    EXPECT_EQ(keys->Selected()->Type(), BlockType::HOSSOMAKI_RICE) << "the pick wraps around";
    driver.Key("Tab");

    driver.Key("Left");
    EXPECT_EQ(Game().MovesCount(), 1);
    driver.Until(GameState::LEVEL_COMPLETED, "until LEVEL_COMPLETED");
    driver.AdvanceSeconds(0.5);
    driver.Key("Return");
    UntilPlay();
    EXPECT_EQ(Game().CurrentLevelIndex().Value(), 1);
}

} // namespace
