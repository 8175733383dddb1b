// Every shipped level passes the level tool's full checks, and the levels are numbered from 01
// without gaps, as the game counts its level scenes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "board/level/LevelCheck.h"
#include "board/level/LevelFile.h"
#include "tests/rules/LevelContent.h"

namespace {

// Collects the level scenes from the content folder and runs them through the loader,
// ValidateLevel and the limits on size, tutorial and par. The name check and the par comparison
// both rely on visiting the files in numeric order.
std::vector<std::filesystem::path> ShippedLevels() {
    std::vector<std::filesystem::path> files;
    const std::regex pattern("Level_[0-9]{2}\\.scene");
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(SUSHI_CONTENT_DIR) / "scenes")) {
        if (std::regex_match(e.path().filename().string(), pattern)) files.push_back(e.path());
    }
    // A directory is listed in no fixed order; two-digit names sort as text the same way as by
    // number.
    std::sort(files.begin(), files.end());
    return files;
}

TEST(ShippedLevels, EveryLevelValidates) {
    const LevelContent& c = LevelContent::Get();
    const auto files = ShippedLevels();
    // Without this a folder with no levels would pass, as the loop would check nothing.
    ASSERT_FALSE(files.empty());
    int previousPar = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        char name[64];
        // With Level_03 gone, the third file would be Level_04 and not match.
        std::snprintf(name, sizeof name, "Level_%02zu.scene", i + 1);
        EXPECT_EQ(files[i].filename().string(), name) << "levels are numbered without gaps";
        auto level = LoadLevelFile(files[i], c.Templates);
        ASSERT_TRUE(level) << level.Error;
        auto report = ValidateLevel(*level.Value, c.Templates, c.Merges);
        EXPECT_FALSE(report.Error.has_value()) << *report.Error;
        EXPECT_LE(level.Value->Width, 6) << files[i];
        EXPECT_LE(level.Value->Height, 6) << files[i];
        if (i < 3) {
            EXPECT_FALSE(level.Value->Tutorial.empty()) << files[i] << " teaches with a tutorial";
        }
        // A level without a par counts as 0, here and as the previous par of the next level.
        const int par = level.Value->Par.value_or(0);
        EXPECT_FALSE(CheckParStep(previousPar, par)) << files[i] << ": " << ParRuleText();
        previousPar = par;
    }
}

}  // namespace
