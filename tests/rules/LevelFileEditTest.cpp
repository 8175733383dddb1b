// Writing a solution into a level file: the two members change where they stand, or are added
// at the end, and every other byte of the file stays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "board/level/LevelFileEdit.h"

namespace {

// Feeds level texts to WithSolution and compares the whole text that comes back. The parameterised
// test reads a shipped level, lets a case's function alter it and expects the known solution to
// restore it. Reading in binary keeps line endings as stored, which the byte-for-byte comparison
// needs.
std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Has to equal the solution stored in Level_05.scene, move for move; its four swipes also give the
// par of 4.
const std::vector<SolverMove> LEVEL_5_SOLUTION = {{{0, 1}, SwipeDirection::UP},
                                                  {{0, 3}, SwipeDirection::DOWN},
                                                  {{4, 3}, SwipeDirection::DOWN},
                                                  {{4, 0}, SwipeDirection::LEFT}};

struct EditCase {
    const char* name;
    std::function<std::string(const std::string&)> before;  // the shipped Level_05 made into the file to edit
};
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class LevelFileEditTest : public ::testing::TestWithParam<EditCase> {};

// A shipped level, its solution and par taken out or spoiled, comes back byte for byte.
TEST_P(LevelFileEditTest, TheSolvedFileIsTheShippedOne) {
    const std::string shipped = Read(std::filesystem::path(SUSHI_CONTENT_DIR) / "scenes" / "Level_05.scene");
    LevelFileEdit edit = WithSolution(GetParam().before(shipped), LEVEL_5_SOLUTION);
    ASSERT_TRUE(edit.Text) << *edit.Error;
    EXPECT_EQ(*edit.Text, shipped);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, LevelFileEditTest,
    ::testing::Values(
        EditCase{"AlreadyRight", [](const std::string& s) { return s; }},
        EditCase{"NoSolutionNorPar",
                 [](const std::string& s) {
                     // [^] matches line breaks too, which a dot does not, and the lazy match ends
                     // at the brackets closing the last move and the list. The comma in front goes
                     // as well, so the rest still parses.
                     return std::regex_replace(s, std::regex(",\\s*\"Solution\": \\[[^]*?\\]\\s*\\],\\s*\"Par\": 4"), "");
                 }},
        EditCase{"WrongSolutionAndPar",
                 [](const std::string& s) {
                     // Leaves par 9 and three of the four moves, so both members need replacing.
                     std::string t = std::regex_replace(s, std::regex("\"Par\": 4"), "\"Par\": 9");
                     return std::regex_replace(t, std::regex("\\[0, 1, \"up\"\\],\\s*"), "");
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LevelFileEdit, OnlyTopLevelMembersAreReplacedAndOthersKeepTheirPlace) {
    const std::string before = "{\"Par\": 7, \"Notes\": \"\\\"Solution\\\": [] is kept\", \"Inner\": {\"Par\": 1},\n"
                               "  \"Solution\": [], \"Width\": 3}";
    // One swipe makes the outer par 1 in place of 7. The text in Notes that looks like a member
    // stays, and the empty list grows while Width still follows it.
    LevelFileEdit edit = WithSolution(before, std::vector<SolverMove>{{{2, 0}, SwipeDirection::UP}});
    ASSERT_TRUE(edit.Text);
    EXPECT_EQ(*edit.Text, "{\"Par\": 1, \"Notes\": \"\\\"Solution\\\": [] is kept\", \"Inner\": {\"Par\": 1},\n"
                          "  \"Solution\": [\n    [2, 0, \"up\"]\n  ], \"Width\": 3}");
}

TEST(LevelFileEdit, TextThatIsNoLevelObjectIsRefused) {
    for (const char* text : {"{\"Par\": ", "[1, 2]", ""}) {
        LevelFileEdit edit = WithSolution(text, LEVEL_5_SOLUTION);
        EXPECT_FALSE(edit.Text) << text;
        EXPECT_TRUE(edit.Error) << text;
    }
}

} // namespace
