// The level generator: the same recipe and seed give the same files whatever the thread count
// and the compiler, every level it writes passes the level tool's checks with the measures it
// printed, its own random sequence is fixed, and a bad recipe is an error naming the place.
#include <gtest/gtest.h>

#include "board/level/DailyOrderLevel.h"
#include "board/level/LevelCheck.h"
#include "board/level/LevelGenerator.h"
#include "tests/rules/LevelContent.h"

namespace {

LevelRecipe SmallRecipe() {
    LevelRecipe r;
    r.MinWidth = 4, r.MaxWidth = 4, r.MinHeight = 4, r.MaxHeight = 5;
    r.MinHoles = 1, r.MaxHoles = 4;
    r.Orders = {BlockType::HOSSOMAKI_WITH_SALMON, BlockType::HOSSOMAKI_WITH_TUNA_AVOCADO, BlockType::NIGIRI_WITH_SALMON_VERTICAL};
    r.MinOrders = 1, r.MaxOrders = 2;
    r.ChainDepth = 2;
    r.MinSoups = 0, r.MaxSoups = 1;
    r.MinPar = 6, r.MaxPar = 12;
    r.MaxBoards = 50'000;
    r.PlayerRuns = 200;
    return r;
}

std::vector<std::string> Names(int n) {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back("Level_0" + std::to_string(i + 1) + ".scene");
    return names;
}

TEST(LevelGenerator, SameRecipeAndSeedWriteTheSameLevelsOnAnyThreadCount) {
    const LevelContent& c = LevelContent::Get();
    const auto one = GenerateLevels(SmallRecipe(), 19, 3, 1, c.Templates, c.Merges, Names(3), 2000);
    const auto four = GenerateLevels(SmallRecipe(), 19, 3, 4, c.Templates, c.Merges, Names(3), 2000);
    const auto other = GenerateLevels(SmallRecipe(), 20, 3, 4, c.Templates, c.Merges, Names(3), 2000);
    ASSERT_EQ(one.size(), 3u);
    ASSERT_EQ(four.size(), 3u);
    for (std::size_t i = 0; i < one.size(); ++i) {
        EXPECT_EQ(one[i].Text, four[i].Text) << "level " << i + 1;
        EXPECT_EQ(one[i].Candidate, four[i].Candidate);
    }
    ASSERT_FALSE(other.empty());
    EXPECT_NE(one[0].Text, other[0].Text) << "another seed draws other levels";
}

TEST(LevelGenerator, EveryLevelPassesTheChecksWithTheMeasuresItPrinted) {
    const LevelContent& c = LevelContent::Get();
    const LevelRecipe recipe = SmallRecipe();
    const auto levels = GenerateLevels(recipe, 5, 4, 4, c.Templates, c.Merges, Names(4), 2000);
    ASSERT_EQ(levels.size(), 4u);
    const MergeLookup merges(c.Merges);
    for (const GeneratedLevel& l : levels) {
        SCOPED_TRACE(l.Text);
        const LevelReport report = ValidateLevel(l.Value, c.Templates, c.Merges);
        EXPECT_FALSE(report.Error) << *report.Error;
        EXPECT_EQ(l.Value.Par, l.Measures.Par);
        EXPECT_GE(l.Measures.Par, recipe.MinPar);
        EXPECT_LE(l.Measures.Par, recipe.MaxPar);
        EXPECT_LE(l.Measures.RandomPerMille, recipe.MaxRandomPerMille);
        EXPECT_EQ(l.Measures.UnneededPieces, 0);
        // Measured again from the file, as the table does: the same par and first moves.
        MeasureOptions options;
        options.MaxBoards = recipe.MaxBoards;
        const auto again = MeasureLevel(l.Value, c.Templates, merges, options);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->Par, l.Measures.Par);
        EXPECT_EQ(again->OptimalFirstMoves, l.Measures.OptimalFirstMoves);
        EXPECT_EQ(again->DeadEndPerMille, l.Measures.DeadEndPerMille);
        EXPECT_FALSE(l.Text.find("\"Notes\": \"Serve ") == std::string::npos) << "a level without a lesson describes its order";
    }
}

// The generator's numbers are part of what a seed means (the daily order is drawn from them),
// so they must not change with the platform or the library.
// The boards a seed draws are fixed, whichever compiler built the generator: a date's order is
// the same in the desktop and the browser build. (A piece's column and row once came from two
// draws in one call's arguments, whose order differs between compilers.)
TEST(LevelGenerator, ADateDrawsTheSameBoardsInEveryBuild) {
    const LevelContent& c = LevelContent::Get();
    const auto daily = GenerateDailyOrder({2026, 12, 20}, c.Templates, c.Merges);
    ASSERT_TRUE(daily);
    EXPECT_NE(daily->Text.find("\"GameBoard\": [\n    \"..a.\",\n    \".m#.\",\n    \".##.\",\n    \".T#.\"\n  ]"), std::string::npos)
        << daily->Text;
    EXPECT_NE(daily->Text.find("\"TargetBoard\": [\n    \".X..\",\n    \"..#m\",\n    \".##.\",\n    \"..#.\"\n  ]"), std::string::npos)
        << daily->Text;
}

TEST(LevelGenerator, RandomSequenceIsFixed) {
    GeneratorRandom r(0);
    EXPECT_EQ(r.Next(), 0xE220A8397B1DCDAFull);
    EXPECT_EQ(r.Next(), 0x6E789E6AA1B965F4ull);
    GeneratorRandom b(42);
    std::array<int, 6> counts{};
    for (int i = 0; i < 6000; ++i) ++counts[static_cast<size_t>(b.Between(1, 6) - 1)];
    for (int n : counts) EXPECT_NEAR(n, 1000, 120);
    EXPECT_EQ(GeneratorRandom(7).Between(3, 3), 3);
    EXPECT_EQ(GeneratorRandom(7).Between(5, 2), 5);
}

TEST(LevelGenerator, BadRecipesNameThePlace) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {R"({"Orders": ["HOSSOMAKI_WITH_SALMON"], "Par": [9, 4]})", "r.json: Par: the highest is below the lowest"},
        {R"({"Orders": ["HOSSOMAKI_WITH_SALMON"], "Width": [3, 7]})", "r.json: Width: boards are 1 to 6 squares on each side"},
        {R"({"Orders": ["SALMON_SANDWICH"]})", "r.json: Orders[0]: unknown kind \"SALMON_SANDWICH\""},
        {R"({"Orders": []})", "r.json: Orders: at least one kind"},
        {R"({"Orders": ["MISO_SOUP"], "Holse": [1, 2]})", "r.json: the recipe: unknown member"},
        {R"({"Par": [3, 5]})", "r.json: the recipe: missing member \"Orders\""},
        {R"({"Orders": ["MISO_SOUP"], "ChainDepth": 9})", "r.json: ChainDepth: 1 to 3"},
    };
    for (const auto& c : cases) {
        auto r = ParseLevelRecipe(c.text, "r.json");
        EXPECT_FALSE(r) << c.text;
        EXPECT_EQ(r.Error.substr(0, std::string(c.error).size()), c.error) << c.text;
    }
    auto good = ParseLevelRecipe(R"({"Orders": ["HOSSOMAKI_WITH_SALMON"], "Par": [4, 9], "Lesson": "Roll it."})", "r.json");
    ASSERT_TRUE(good) << good.Error;
    EXPECT_EQ(good.Value->MinPar, 4);
    EXPECT_EQ(good.Value->MaxPar, 9);
    EXPECT_EQ(good.Value->Lesson, "Roll it.");
}

}  // namespace
