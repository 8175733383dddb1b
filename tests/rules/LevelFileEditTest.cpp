// Writing a solution into a level file: the two members change where they stand, or are added
// at the end, and every other byte of the file stays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "board/level/LevelFileEdit.h"

namespace {

std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const std::vector<SolverMove> LEVEL_5_SOLUTION = {{{4, 3}, SwipeDirection::DOWN},
                                                  {{4, 0}, SwipeDirection::LEFT},
                                                  {{0, 1}, SwipeDirection::UP},
                                                  {{0, 3}, SwipeDirection::DOWN}};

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
                     return std::regex_replace(s, std::regex(",\\s*\"Solution\": \\[[^]*?\\]\\s*\\],\\s*\"Par\": 4"), "");
                 }},
        EditCase{"WrongSolutionAndPar",
                 [](const std::string& s) {
                     std::string t = std::regex_replace(s, std::regex("\"Par\": 4"), "\"Par\": 9");
                     return std::regex_replace(t, std::regex("\\[4, 0, \"left\"\\],\\s*"), "");
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LevelFileEdit, OnlyTopLevelMembersAreReplacedAndOthersKeepTheirPlace) {
    const std::string before = "{\"Par\": 7, \"Notes\": \"\\\"Solution\\\": [] is kept\", \"Inner\": {\"Par\": 1},\n"
                               "  \"Solution\": [], \"Width\": 3}";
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

#include "board/level/LevelLessons.h"

namespace {

// The line at a level's start: a Tip always, else the Notes of a level that brings something
// no earlier level had, else nothing.
TEST(LevelLessons, ATipAlwaysNotesOnlyWhereSomethingIsNew) {
    using BT = BlockType;
    auto level = [](std::vector<BT> kinds, bool holes, std::string notes, std::string tip) {
        Level l;
        l.Width = 3;
        l.Height = 1;
        for (int x = 0; x < (holes ? 2 : 3); ++x) l.Game.Tiles.push_back({x, 0});
        int x = 0;
        for (BT k : kinds) l.Game.Pieces.push_back({k, x++, 0});
        l.Notes = std::move(notes);
        l.Tip = std::move(tip);
        return l;
    };
    std::vector<Level> levels = {
        level({BT::HOSSOMAKI_RICE, BT::HOSSOMAKI_SALMON}, false, "first notes", ""),
        level({BT::HOSSOMAKI_RICE, BT::HOSSOMAKI_SALMON}, false, "same pieces: no line", ""),
        level({BT::HOSSOMAKI_RICE, BT::HOSSOMAKI_SALMON}, true, "the first holes", ""),
        level({BT::HOSSOMAKI_RICE, BT::MISO_SOUP}, true, "long notes of the soup", "The soup's tip"),
        level({BT::HOSSOMAKI_RICE}, false, "nothing new", "A tip all the same"),
    };
    std::vector<Level*> order;
    for (Level& l : levels) order.push_back(&l);
    AssignLessons(order, {});
    std::vector<std::string> lessons;
    for (const Level& l : levels) lessons.push_back(l.Lesson);
    EXPECT_EQ(lessons, (std::vector<std::string>{"first notes", "", "the first holes", "The soup's tip", "A tip all the same"}));
}

TEST(LevelLessons, AnOrderThatMergesAMergeIsAChain) {
    using BT = BlockType;
    const std::vector<Merge> merges = {{{BT::HOSSOMAKI_TUNA, BT::HOSSOMAKI_AVOCADO}, BT::HOSSOMAKI_TUNA_AVOCADO},
                                       {{BT::HOSSOMAKI_RICE, BT::HOSSOMAKI_TUNA_AVOCADO}, BT::HOSSOMAKI_WITH_TUNA_AVOCADO},
                                       {{BT::HOSSOMAKI_RICE, BT::HOSSOMAKI_SALMON}, BT::HOSSOMAKI_WITH_SALMON}};
    Level l;
    l.Game.Pieces = {{BT::HOSSOMAKI_RICE, 0, 0}, {BT::HOSSOMAKI_SALMON, 1, 0}};
    l.Target.Pieces = {{BT::HOSSOMAKI_WITH_SALMON, 0, 0}};
    EXPECT_FALSE(FeaturesOf(l, merges).Chain) << "one merge of two pieces on the board";
    l.Game.Pieces = {{BT::HOSSOMAKI_RICE, 0, 0}, {BT::HOSSOMAKI_TUNA, 1, 0}, {BT::HOSSOMAKI_AVOCADO, 2, 0}};
    l.Target.Pieces = {{BT::HOSSOMAKI_WITH_TUNA_AVOCADO, 0, 0}};
    EXPECT_TRUE(FeaturesOf(l, merges).Chain) << "the tuna and avocado mix is made first, then rolled";
}

} // namespace
