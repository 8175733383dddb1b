// A level that cannot be served is named at start and, when the game reaches it, reported on
// screen with a way on; the loading screen never waits for good.
#include <sys/stat.h>

#include "GameFixture.h"
#include "presentation/ui/NoticeBar.h"

namespace {

std::string Fixture(const char* name) { return ReadText(fs::path(SUSHI_TEST_FIXTURES) / "levels" / name); }

class UnservableLevelTest : public GameTest {
protected:
    UnservableLevelTest() { NoticeBar::Clear(); }
    ~UnservableLevelTest() override { NoticeBar::Clear(); }
};

// Before, the game waited on the loading screen with nothing but a log line.
TEST_F(UnservableLevelTest, ABrokenLevelIsNamedAtStartAndOnScreenWithAWayOn) {
    Boot({{"Level_01", Fixture("unknown_kind.scene")}, {"Level_02", Fixture("good.scene")}});
    ASSERT_EQ(booted.levelErrors.size(), 1u);
    EXPECT_NE(booted.levelErrors[0].find("Level_01.scene: "), std::string::npos) << booted.levelErrors[0];

    driver.AdvanceSeconds(3);
    EXPECT_TRUE(driver.InState(GameState::LOADING));
    EXPECT_EQ(NoticeBar::Current().rfind("Order Level_01 can't be served: scenes/Level_01.scene: ", 0), 0u)
        << NoticeBar::Current();
    driver.Tap(NoticeBar::BUTTON_ACTION);
    UntilPlay();
    EXPECT_EQ(Game().CurrentLevelIndex().Value(), 1);
    EXPECT_EQ(NoticeBar::Current(), "");
    EXPECT_NE(Grid(), nullptr);
}

// Booted as the page boots (each level parsed as it loads), nothing is named at start; the
// broken level says the same on screen when it is reached, and a good one before it still plays.
TEST_F(UnservableLevelTest, ABrokenLevelParsedAsItLoadsIsReportedOnScreenAsAtStart) {
    checkLevelsAtStart = false;
    fs::create_directories(SaveFile().parent_path());
    WriteText(SaveFile(), R"({"Level":1,"Coins":0})");
    Boot({{"Level_01", Fixture("good.scene")}, {"Level_02", Fixture("unknown_kind.scene")},
          {"Level_03", Fixture("good.scene")}});
    EXPECT_TRUE(booted.levelErrors.empty());
    driver.AdvanceSeconds(3);
    EXPECT_TRUE(driver.InState(GameState::LOADING));
    EXPECT_EQ(NoticeBar::Current().rfind("Order Level_02 can't be served: scenes/Level_02.scene: ", 0), 0u)
        << NoticeBar::Current();
    driver.Tap(NoticeBar::BUTTON_ACTION);
    UntilPlay();
    EXPECT_EQ(Game().CurrentLevelIndex().Value(), 2);
    EXPECT_NE(Grid(), nullptr);
}

struct OddEntry {
    const char* name;
    void (*make)(const fs::path& at);
    const char* expected;
};
void PrintTo(const OddEntry& c, std::ostream* out) { *out << c.name; }

class OddLevelEntry : public UnservableLevelTest, public testing::WithParamInterface<OddEntry> {};

// Before, these were left out of the scene list and reported as "not in the build's scene list".
TEST_P(OddLevelEntry, IsReportedForWhatItIs) {
    Boot({{"Level_01", Fixture("good.scene")}});
    GetParam().make(content->Path() / "scenes" / "Level_02.scene");
    // Checked again at a second start of the same content (one runtime may exist at a time).
    BootResult boot = BootGame(runtime, {content->Path(), data.Path(), false, true});
    ASSERT_EQ(boot.levelErrors.size(), 1u);
    EXPECT_NE(boot.levelErrors[0].find("Level_02.scene: cannot read the file (" + std::string(GetParam().expected) + ")"),
              std::string::npos)
        << boot.levelErrors[0];
}

INSTANTIATE_TEST_SUITE_P(
    Levels, OddLevelEntry,
    testing::Values(OddEntry{"Folder", [](const fs::path& at) { fs::create_directory(at); },
                             "is a folder, not a regular file"},
                    OddEntry{"DanglingLink", [](const fs::path& at) { fs::create_symlink("x", at); },
                             "is a link to a missing file"},
                    OddEntry{"LinkLoop", [](const fs::path& at) { fs::create_symlink(at.filename(), at); }, "is a loop of links"},
                    OddEntry{"Pipe", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
                             "is a pipe, not a regular file"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
