// The level screen of the shipped game: every level listed, the ones past the furthest reached
// locked, the frontier marked, the stars counted; the list scrolls by keys and by a drag with a
// fling, and a drag that starts on a level never plays it while a tap does.
#include "GameFixture.h"
#include "platform/engine/UIEvents.h"
#include "presentation/ui/LevelScreen.h"

namespace {

class LevelScreenTest : public GameTest {
protected:
    // The shipped game with the save at the zero-based `level` and these best stars kept.
    void OpenAt(int level, const std::string& stars = "") {
        WriteText(SaveFile(), "{\"Level\":" + std::to_string(level) + ",\"Coins\":0}");
        if (!stars.empty()) WriteText(data.Path() / "prefs.json", "{" + stars + "}");
        Boot();
        UntilPlay();
        driver.Tap("levels");
        auto screens = runtime.FindObjectsOfType<LevelScreen>();
        ASSERT_EQ(screens.size(), 1u);
        screen = screens.front();
        ASSERT_TRUE(screen->IsOpen());
    }
    Engine::ScrollView& List() { return *screen->List(); }
    // Shown: its row is switched on (in or at the edge of the view).
    static bool Shown(int number) { return Engine::FindButton("level_" + std::to_string(number)) != nullptr; }
    static bool Pressable(int number) {
        Engine::Button* b = Engine::FindButton("level_" + std::to_string(number));
        return b && b->CanBePressed();
    }
    static bool ChildShown(int number, const std::string& child) {
        Engine::Button* b = Engine::FindButton("level_" + std::to_string(number));
        if (!b) return false;
        for (Engine::GameObject* c : b->gameObject().transform().Children())
            if (c->Name() == child) return c->ActiveSelf();
        return false;
    }
    bool TextShown(const std::string& text) {
        for (const Engine::UILayerDraw& layer : Engine::CollectUILayers(runtime))
            for (const Engine::UIDrawItem& item : layer.items)
                if (item.text && item.text->text == text) return true;
        return false;
    }
    void Settle() { driver.AdvanceSeconds(1.5); }
    // What a frame draws of the level screen: a screenful, however long the list.
    size_t ScreenItems() {
        for (const Engine::UILayerDraw& layer : Engine::CollectUILayers(runtime))
            if (layer.canvas->gameObject().Name() == "LevelScreen") return layer.items.size();
        return 0;
    }
    LevelScreen* screen = nullptr;
};

TEST_F(LevelScreenTest, LevelsPastTheFurthestReachedAreLockedAndTheFrontierIsMarked) {
    OpenAt(3, R"("STARS_LEVEL_0":3,"STARS_LEVEL_1":2)");
    EXPECT_TRUE(Engine::FindButton("daily")) << "the daily order heads the list";
    EXPECT_TRUE(TextShown("Chapter 1 \xC2\xB7 First orders"));
    EXPECT_TRUE(TextShown("5 / 297 stars")) << "the star total over all 99 levels";
    EXPECT_TRUE(TextShown("5/90")) << "the first chapter's stars";
    for (int n : {1, 2, 3, 4}) {
        EXPECT_TRUE(Pressable(n)) << n;
        EXPECT_FALSE(ChildShown(n, "Lock")) << n;
    }
    EXPECT_TRUE(ChildShown(4, "Frontier")) << "the level the save keeps is marked";
    EXPECT_FALSE(ChildShown(3, "Frontier"));
    for (int n : {5, 6, 10}) {
        ASSERT_TRUE(Shown(n)) << n;
        EXPECT_FALSE(Pressable(n)) << "level " << n << " is locked";
        EXPECT_TRUE(ChildShown(n, "Lock")) << n;
    }
    EXPECT_FALSE(Shown(99)) << "rows far out of view are switched off";
    // Every level has its button, and a frame draws about a screenful of them wherever it is.
    size_t atTop = ScreenItems();
    driver.Key("End");
    Settle();
    EXPECT_TRUE(Shown(99));
    EXPECT_GT(atTop, 0u);
    EXPECT_LT(std::max(atTop, ScreenItems()), 99u * 6 / 3) << "a third of the list's items at most";
}

// Each key glides the list to its place; Home and End reach the ends.
struct ScrollKeyCase {
    const char* name;
    std::vector<std::string> keys;
    enum { TOP, BOTTOM, ONE_ROW, ONE_PAGE } where;
};
void PrintTo(const ScrollKeyCase& c, std::ostream* os) { *os << c.name; }

class LevelScreenKeys : public LevelScreenTest, public ::testing::WithParamInterface<ScrollKeyCase> {};

TEST_P(LevelScreenKeys, KeysGlideTheList) {
    OpenAt(0);
    ASSERT_EQ(List().Offset(), 0) << "the frontier's row is near the top: the list starts there";
    ASSERT_GT(List().MaxOffset(), List().ViewHeight()) << "99 levels are taller than the screen";
    for (const std::string& key : GetParam().keys) driver.Key(key);
    driver.Frame();
    if (GetParam().where != ScrollKeyCase::TOP) {
        EXPECT_TRUE(List().IsMoving()) << "a key glides, it does not jump";
    }
    Settle();
    EXPECT_FALSE(List().IsMoving());
    float page = List().ViewHeight() * 0.85f;
    switch (GetParam().where) {
    case ScrollKeyCase::TOP: EXPECT_EQ(List().Offset(), 0); break;
    case ScrollKeyCase::BOTTOM: EXPECT_FLOAT_EQ(List().Offset(), List().MaxOffset()); break;
    case ScrollKeyCase::ONE_ROW: EXPECT_FLOAT_EQ(List().Offset(), 190); break;
    case ScrollKeyCase::ONE_PAGE: EXPECT_NEAR(List().Offset(), page, 0.5f); break;
    }
    EXPECT_EQ(Shown(99), GetParam().where == ScrollKeyCase::BOTTOM);
    EXPECT_EQ(Shown(1), GetParam().where == ScrollKeyCase::TOP || GetParam().where == ScrollKeyCase::ONE_ROW);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, LevelScreenKeys,
    ::testing::Values(ScrollKeyCase{"DownGoesOneRow", {"Down"}, ScrollKeyCase::ONE_ROW},
                      ScrollKeyCase{"PageDownGoesOnePage", {"PageDown"}, ScrollKeyCase::ONE_PAGE},
                      ScrollKeyCase{"EndReachesTheLastLevel", {"End"}, ScrollKeyCase::BOTTOM},
                      ScrollKeyCase{"PageUpAfterPageDownIsBackAtTheTop", {"PageDown", "PageUp"}, ScrollKeyCase::TOP},
                      ScrollKeyCase{"HomeAfterEndIsBackAtTheTop", {"End", "Home"}, ScrollKeyCase::TOP},
                      ScrollKeyCase{"UpAtTheTopStaysThere", {"Up"}, ScrollKeyCase::TOP}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelScreenTest, ADragScrollsTheListFlingsOnAndPlaysNoLevel) {
    OpenAt(40);
    List().JumpTo(0);
    driver.Frame();
    // A finger on level 2, swept up the screen in a fifth of a second.
    std::optional<Engine::Vector2> from = Engine::ButtonCentre("level_2");
    ASSERT_TRUE(from);
    std::vector<std::string> before = EventNames();
    driver.Drag(*from, *from + Engine::Vector2{0, 700}, 0.2);
    float released = List().Offset();
    EXPECT_GT(released, 600.0f) << "the rows follow the finger";
    driver.AdvanceSeconds(1.0);
    EXPECT_GT(List().Offset(), released + 100) << "and glide on after the release";
    Settle();
    EXPECT_FALSE(List().IsMoving()) << "the fling slows to a stop";
    EXPECT_EQ(EventNames(), before) << "a drag that starts on a level plays nothing";
    EXPECT_TRUE(screen->IsOpen());

    // A tap on a level in view after the scroll plays it.
    List().JumpTo(0);
    driver.Frame();
    driver.Tap("level_7");
    UntilPlay();
    EXPECT_EQ(Game().PlayedLevel(), 6);
}

} // namespace

namespace {

// A playtest presses a level by name wherever the list stands: its row scrolls into view.
TEST_F(LevelScreenTest, APlaytestPressesALevelScrolledOutOfView) {
    OpenAt(60);
    ASSERT_FALSE(Shown(2)) << "the list opens at the frontier, far below the first levels";
    driver.Tap("level_2");
    UntilPlay();
    EXPECT_EQ(Game().PlayedLevel(), 1);
    EXPECT_EQ(Game().SavedLevel(), 60) << "a replay keeps the frontier";
}

} // namespace
