// Level scenes: names by index, the replay pick after the last level, the count of level scenes
// in the build, the debug level of development builds, and level files that can't be loaded.
#include <algorithm>
#include <cstdio>
#include <set>

#include "GameFixture.h"
#include "LevelText.h"
#include "game/Dependencies.h"
#include "game/LevelManager.h"
#include "game/SceneUtils.h"

namespace {

// "Level_" and the number with at least two digits, written here independently of the game.
std::string LevelScene(int number) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "Level_%02d", number);
    return buffer;
}

// One move wins: the salmon slides left into the rice.
std::string SmallLevel() {
    LevelText l;
    l.game = {"r...", "...s"};
    l.target = {"w...", "...."};
    return l.Text();
}

int CountLinesStartingWith(const Engine::LogCapture& log, const std::string& prefix) {
    return static_cast<int>(std::count_if(log.Lines().begin(), log.Lines().end(),
                                          [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

// The real game on a content folder of `count` small levels, with chosen settings files replaced.
class LevelsTest : public GameTest {
protected:
    // `settings`: record name -> file text, replacing the shipped file; `scenes`: extra scene
    // files (name -> text) next to the levels.
    void BootLevels(int count, const std::map<std::string, std::string>& settings = {},
                    const std::map<std::string, std::string>& scenes = {}) {
        content.emplace("levels");
        const fs::path dir = content->Path();
        for (const char* sub : {"settings", "templates", "platform", "particles"}) {
            if (fs::exists(ShippedContentDir() / sub))
                fs::copy(ShippedContentDir() / sub, dir / sub, fs::copy_options::recursive);
        }
        fs::create_directories(dir / "scenes");
        fs::copy(ShippedContentDir() / "scenes" / "GameScene.scene", dir / "scenes" / "GameScene.scene");
        for (int i = 1; i <= count; ++i) WriteText(dir / "scenes" / (LevelScene(i) + ".scene"), SmallLevel());
        for (const auto& [name, text] : scenes) WriteText(dir / "scenes" / (name + ".scene"), text);
        for (const auto& [name, text] : settings) WriteText(dir / "settings" / (name + ".json"), text);
        BootResult boot = BootGame(runtime, {dir, data.Path(), developmentBuild, true});
        ASSERT_TRUE(boot.Ok()) << (boot.errors.empty() ? "" : boot.errors.front());
    }

    void SaveLevel(int level) { WriteText(SaveFile(), R"({"Level":)" + std::to_string(level) + R"(,"Coins":0})"); }

    // The names of the loaded scenes other than the main scene.
    std::vector<std::string> LoadedLevelScenes() const {
        std::vector<std::string> names;
        for (const Engine::Scene& s : runtime.LoadedScenes()) {
            if (s.name != "GameScene") names.push_back(s.name);
        }
        return names;
    }

    LevelManager& Levels() { return Dependencies::LevelManager(); }
};

// ---- Names ----------------------------------------------------------------------------------

struct SavedIndexCase {
    int index;
    const char* scene;
};

void PrintTo(const SavedIndexCase& c, std::ostream* os) { *os << c.index << " -> " << c.scene; }

class LevelNameTest : public LevelsTest, public ::testing::WithParamInterface<SavedIndexCase> {};

TEST_P(LevelNameTest, SavedIndexLoadsTheSceneOfItsOneBasedNumber) {
    SaveLevel(GetParam().index);
    BootLevels(30);
    UntilPlay();
    EXPECT_EQ(LoadedLevelScenes(), std::vector<std::string>{GetParam().scene});
    EXPECT_EQ(Levels().GetLevelName(GetParam().index), GetParam().scene);
    EXPECT_NE(Grid(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(ThirtyLevels, LevelNameTest,
                         ::testing::Values(SavedIndexCase{0, "Level_01"}, SavedIndexCase{9, "Level_10"},
                                           SavedIndexCase{29, "Level_30"}),
                         [](const auto& info) { return std::string(info.param.scene); });

TEST(SceneUtilsTest, LevelNameHasAtLeastTwoDigits) {
    const std::pair<int, const char*> cases[] = {{1, "Level_01"}, {7, "Level_07"}, {12, "Level_12"},
                                                 {99, "Level_99"}, {100, "Level_100"}};
    for (const auto& [number, name] : cases) EXPECT_EQ(SceneUtils::GetLevelName(number), name) << number;
}

// ---- The replay pick ------------------------------------------------------------------------

// A bare runtime holding just the registry and the level manager, over a build list of `count`
// level scenes, so that the exclusion list can be changed between calls.
class ReplayPickTest : public ::testing::Test {
protected:
    ReplayPickTest() : backend(runtime) {
        Engine::Log::SetEcho(false);
        auto* main = runtime.CreateObject("Main");
        registry = main->AddComponent<Dependencies>();
        levels = main->AddComponent<LevelManager>();
    }
    ~ReplayPickTest() override {
        runtime.Shutdown();
        SceneUtils::TOTAL_LEVELS = 0;
    }

    void Build(int count, std::vector<int32_t> excluded) {
        std::vector<std::string> paths{"scenes/GameScene.scene"};
        for (int i = 1; i <= count; ++i) paths.push_back("scenes/" + LevelScene(i) + ".scene");
        runtime.SetBuildScenes(paths);
        SceneUtils::TOTAL_LEVELS = 0;
        Exclude(std::move(excluded));
    }
    void Exclude(std::vector<int32_t> excluded) {
        auto settings = std::make_shared<AllSettings>();
        settings->Level.ExcludedLevelsFromReplay = std::move(excluded);
        Dependencies::Wiring wiring;
        wiring.levelManager = levels;
        wiring.settings = settings;
        registry->Wire(wiring);
    }
    // The picks for the indices first, first + 1, ..., first + n - 1.
    std::vector<std::string> Picks(int first, int n) {
        std::vector<std::string> out;
        for (int i = first; i < first + n; ++i) out.push_back(levels->GetLevelName(i));
        return out;
    }

    Engine::Runtime runtime;
    Engine::HeadlessBackend backend;
    Dependencies* registry = nullptr;
    LevelManager* levels = nullptr;
};

TEST_F(ReplayPickTest, SameIndexAlwaysGivesTheSameLevelAndIndicesSpreadOverAllLevels) {
    Build(30, {});
    std::vector<std::string> first = Picks(30, 300);
    // Other picks and other uses of the generator in between change nothing.
    Engine::Random::InitState(12345);
    Engine::Random::Range(0, 1000);
    std::vector<std::string> reversed;
    for (int i = 329; i >= 30; --i) reversed.push_back(levels->GetLevelName(i));
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(reversed, first);

    std::set<std::string> valid;
    for (int i = 1; i <= 30; ++i) valid.insert(LevelScene(i));
    std::set<std::string> seen(first.begin(), first.end());
    for (const std::string& name : seen) EXPECT_TRUE(valid.count(name)) << name;
    // 300 indices over 30 candidates: the pick depends on the index, not on one fixed level.
    EXPECT_GE(seen.size(), 20u);
}

TEST_F(ReplayPickTest, GeneratorIsReseededAfterThePick) {
    Build(30, {});
    // Seeding with the index and leaving it so would make the game's later random draws repeat;
    // so would a reseed from a clock that has not moved on (a browser's counts whole
    // milliseconds), as it has not between picks made back to back.
    std::vector<int> after;
    for (int run = 0; run < 50; ++run) {
        levels->GetLevelName(30);
        after.push_back(Engine::Random::Range(0, 1 << 30));
    }
    std::set<int> distinct(after.begin(), after.end());
    EXPECT_EQ(distinct.size(), after.size()) << "a draw after a pick repeated";
    uint32_t last = Engine::Random::FreshSeed();
    for (int i = 0; i < 1000; ++i) {
        uint32_t seed = Engine::Random::FreshSeed();
        ASSERT_NE(seed, last) << "seeds drawn one after the other differ";
        last = seed;
    }
}

struct ExclusionCase {
    const char* name;
    int levels;
    std::vector<int32_t> excluded;
    std::set<int> neverPicked;   // one-based numbers
    bool sameAsNoExclusion;      // every index picks what it picks with an empty list
};

void PrintTo(const ExclusionCase& c, std::ostream* os) { *os << c.name; }

class ReplayExclusionTest : public ReplayPickTest, public ::testing::WithParamInterface<ExclusionCase> {};

TEST_P(ReplayExclusionTest, ExcludedNumbersAreNeverPicked) {
    const ExclusionCase& c = GetParam();
    constexpr int N = 400;
    Build(c.levels, {});
    std::vector<std::string> unrestricted = Picks(c.levels, N);
    Exclude(c.excluded);
    std::vector<std::string> picks = Picks(c.levels, N);

    std::set<std::string> seen(picks.begin(), picks.end());
    for (int number : c.neverPicked) EXPECT_FALSE(seen.count(LevelScene(number))) << LevelScene(number);
    for (int number = 1; number <= c.levels; ++number) {
        if (!c.neverPicked.count(number)) {
            EXPECT_TRUE(seen.count(LevelScene(number))) << LevelScene(number) << " never picked";
        }
    }
    if (c.sameAsNoExclusion) {
        EXPECT_EQ(picks, unrestricted);
    }
    // Indices inside the level list are never affected by the exclusions.
    for (int i = 0; i < c.levels; ++i) EXPECT_EQ(levels->GetLevelName(i), LevelScene(i + 1));
}

std::vector<int32_t> OneTo(int n) {
    std::vector<int32_t> v;
    for (int i = 1; i <= n; ++i) v.push_back(i);
    return v;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ReplayExclusionTest,
    ::testing::Values(ExclusionCase{"FirstTwoWithDuplicate", 30, {1, 2, 2}, {1, 2}, false},
                      ExclusionCase{"EveryLevel", 30, OneTo(30), {}, true},
                      ExclusionCase{"EveryLevelAndMore", 30,
                                    [] {
                                        auto v = OneTo(30);
                                        v.push_back(31);
                                        return v;
                                    }(),
                                    {}, true},
                      ExclusionCase{"NumbersNamingNoLevel", 30, {0, 31, -4, 1000}, {}, true},
                      ExclusionCase{"Empty", 30, {}, {}, true},
                      // Duplicates count once, so three copies of one number exclude it even with
                      // only three levels.
                      ExclusionCase{"TripleOfOneOfThree", 3, {1, 1, 1}, {1}, false},
                      ExclusionCase{"AllButOneOfThree", 3, {3, 2}, {2, 3}, false},
                      ExclusionCase{"AllOfThreeWithDuplicates", 3, {3, 1, 3, 2, 1}, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelsTest, PastTheLastLevelTheGameLoadsTheReplayPick) {
    SaveLevel(40);
    BootLevels(3, {{"LevelSettings", R"({"ExcludedLevelsFromReplay": [1]})"}});
    UntilPlay();
    ASSERT_EQ(LoadedLevelScenes().size(), 1u);
    std::string loaded = LoadedLevelScenes().front();
    EXPECT_EQ(loaded, Levels().GetLevelName(40));
    EXPECT_NE(loaded, "Level_01");
    EXPECT_EQ(Game().CurrentLevelIndex().Value(), 40) << "the index itself keeps counting";
}

// ---- The level count ----------------------------------------------------------------------

TEST_F(LevelsTest, LevelCountIsLoggedOnceAndKeptAcrossReloadsOfTheMainScene) {
    Engine::LogCapture log;
    BootLevels(30);
    UntilPlay();
    Levels().GetLevelName(3);
    Levels().GetLevelName(45);
    Game().NextLevel();
    UntilPlay();
    EXPECT_EQ(SceneUtils::GetTotalLevelCount(), 30);
    EXPECT_EQ(CountLinesStartingWith(log, "Total Levels: "), 1);
    EXPECT_TRUE(log.Contains("Total Levels: 30"));
}

class LevelCountTest : public ::testing::Test {
protected:
    LevelCountTest() {
        Engine::Log::SetEcho(false);
        SceneUtils::TOTAL_LEVELS = 0;
    }
    ~LevelCountTest() override { SceneUtils::TOTAL_LEVELS = 0; }
    Engine::Runtime runtime;
};

TEST_F(LevelCountTest, OnlyPathsEndingInSlashLevelTwoDigitsAndTheExtensionCount) {
    const std::pair<const char*, bool> cases[] = {
        {"scenes/Level_07.scene", true},     {"Scenes/Level_07.scene", true},
        {"a/b/Level_99.scene", true},        {"scenes/Level_00.scene", true},
        {"scenes/Level_7.scene", false},     {"scenes/Level_007.scene", false},
        {"scenes/Level_100.scene", false},   {"scenes/GameScene.scene", false},
        {"scenes/DebugLevel.scene", false},  {"scenes/MyLevel_07.scene", false},
        {"scenes/Level_07.txt", false},      {"scenes/Level_07.scene.bak", false},
        {"scenes/level_07.scene", false},    {"scenes/Level_0a.scene", false},
        {"Level_07.scene", false},           {"scenes/Level_07", false},
    };
    for (const auto& [path, counted] : cases) {
        SceneUtils::TOTAL_LEVELS = 0;
        runtime.SetBuildScenes({"scenes/GameScene.scene", path});
        Engine::LogCapture log;
        EXPECT_EQ(SceneUtils::GetTotalLevelCount(), counted ? 1 : 0) << path;
    }
}

TEST_F(LevelCountTest, PathsAreSortedAndNamesDropFolderAndExtension) {
    runtime.SetBuildScenes({"scenes/Level_10.scene", "scenes/GameScene.scene", "scenes/Level_02.scene",
                            "scenes/Level_7.scene", "scenes/Level_01.scene"});
    EXPECT_EQ(SceneUtils::GetScenePaths(),
              (std::vector<std::string>{"scenes/Level_01.scene", "scenes/Level_02.scene", "scenes/Level_10.scene"}));
    EXPECT_EQ(SceneUtils::GetSceneNames(), (std::vector<std::string>{"Level_01", "Level_02", "Level_10"}));
}

TEST_F(LevelCountTest, CountIsTakenAtTheFirstCallOnlyUnlessThereAreNoLevels) {
    runtime.SetBuildScenes({"scenes/GameScene.scene", "scenes/Level_01.scene", "scenes/Level_02.scene"});
    Engine::LogCapture log;
    EXPECT_EQ(SceneUtils::GetTotalLevelCount(), 2);
    // Kept for the rest of the run, even when the build list changes.
    runtime.SetBuildScenes({"scenes/Level_01.scene"});
    EXPECT_EQ(SceneUtils::GetTotalLevelCount(), 2);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Total Levels: 2"});

    SceneUtils::TOTAL_LEVELS = 0;
    runtime.SetBuildScenes({"scenes/GameScene.scene"});
    log.Clear();
    EXPECT_EQ(SceneUtils::GetTotalLevelCount(), 0);
    EXPECT_EQ(SceneUtils::GetTotalLevelCount(), 0);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Total Levels: 0", "Total Levels: 0"}));
}

// ---- The debug level ----------------------------------------------------------------------

struct DebugLevelCase {
    const char* name;
    bool developmentBuild;
    const char* sceneSettings;
    const char* scene;  // the level scene asked for with the saved index 2
    bool exists;        // whether the build has that scene
};

void PrintTo(const DebugLevelCase& c, std::ostream* os) { *os << c.name; }

class DebugLevelTest : public LevelsTest, public ::testing::WithParamInterface<DebugLevelCase> {};

TEST_P(DebugLevelTest, DevelopmentBuildWithTheSwitchLoadsTheDebugSceneForEveryIndex) {
    const DebugLevelCase& c = GetParam();
    developmentBuild = c.developmentBuild;
    SaveLevel(2);
    LevelText debug;
    debug.game = {"s..r", "...."};
    debug.target = {"...w", "...."};
    Engine::LogCapture log;
    BootLevels(3, {{"SceneSettings", c.sceneSettings}}, {{"DebugLevel", debug.Text()}});
    driver.AdvanceSeconds(3);
    if (c.exists) {
        EXPECT_EQ(LoadedLevelScenes(), std::vector<std::string>{c.scene});
        EXPECT_TRUE(driver.InState(GameState::WAITING_INPUT));
    } else {
        EXPECT_TRUE(LoadedLevelScenes().empty());
        EXPECT_TRUE(driver.InState(GameState::LOADING));
        EXPECT_TRUE(log.ContainsError(std::string("Scene '") + c.scene + "'")) << "the missing scene is named";
    }
    const bool shortcut = std::string(c.scene) != "Level_03";
    for (int index : {0, 2, 3, 50}) {
        std::string name = Levels().GetLevelName(index);
        if (shortcut) {
            EXPECT_EQ(name, c.scene) << index;
        } else {
            EXPECT_EQ(name.rfind("Level_", 0), 0u) << index << ": " << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Builds, DebugLevelTest,
    ::testing::Values(
        DebugLevelCase{"DevelopmentWithSwitch", true, R"({"Disabled": true, "UseDebugLevel": true})", "DebugLevel",
                       true},
        DebugLevelCase{"ReleaseWithSwitch", false, R"({"UseDebugLevel": true})", "Level_03", true},
        DebugLevelCase{"DevelopmentWithoutSwitch", true, R"({"UseDebugLevel": false})", "Level_03", true},
        // The name is taken as it is; nothing checks first that such a scene exists.
        DebugLevelCase{"DevelopmentWithMissingScene", true, R"({"UseDebugLevel": true, "DebugLevelName": "Sandbox"})",
                       "Sandbox", false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Broken level files -------------------------------------------------------------------

class BrokenLevelTest : public GameTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BrokenLevelTest, OneErrorNamesTheFileAndTheGameWaitsInLoading) {
    std::string text = ReadText(fs::path(SUSHI_TEST_FIXTURES) / "levels" / (std::string(GetParam()) + ".scene"));
    ASSERT_FALSE(text.empty());
    Engine::LogCapture log;
    Boot({{"Level_01", text}});
    driver.AdvanceSeconds(5);
    std::string all;
    for (const std::string& e : log.Errors()) all += e + "\n";
    ASSERT_EQ(log.Errors().size(), 1u) << all;
    EXPECT_NE(log.Errors()[0].find("Level_01.scene"), std::string::npos) << log.Errors()[0];
    EXPECT_TRUE(driver.InState(GameState::LOADING));
    EXPECT_EQ(Grid(), nullptr) << "no half-built level";
    EXPECT_EQ(Game().CurrentLevelIndex().Value(), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenLevelTest,
                         ::testing::Values("unknown_kind", "unknown_character", "malformed_json", "wrong_type",
                                           "off_board_cell", "two_cells_on_one_tile", "wrong_shape"));

} // namespace

// ---- Levels parsed as they load --------------------------------------------------------------

// Booted as the page boots, each shipped level is parsed when it loads, after the levels
// before it: a level's lesson (what it brings that they lacked) is the one a start that parsed
// every level gives it, also for a level reached straight from the save.
class LazyLessonTest : public GameTest, public ::testing::WithParamInterface<int> {
protected:
    std::string LessonAt(int level, bool atStart) {
        checkLevelsAtStart = atStart;
        fs::create_directories(SaveFile().parent_path());
        WriteText(SaveFile(), R"({"Level":)" + std::to_string(level) + R"(,"Coins":0})");
        Boot();
        UntilPlay();
        std::string lesson = Grid() ? Grid()->Lesson() : "(no board)";
        runtime.Shutdown();
        return lesson;
    }
};

TEST_P(LazyLessonTest, ALevelParsedAsItLoadsHasTheLessonOfAStartThatParsedThemAll) {
    std::string atStart = LessonAt(GetParam(), true);
    EXPECT_EQ(LessonAt(GetParam(), false), atStart);
}

// Holes first come, a level that brings nothing new, a new topping.
INSTANTIATE_TEST_SUITE_P(Shipped, LazyLessonTest, ::testing::Values(4, 6, 17));
