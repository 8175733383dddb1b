// Level, template and merge table files: what a good file yields, and one clear error for each
// kind of broken file.
#include <gtest/gtest.h>

#include "board/level/LevelCheck.h"
#include "board/level/LevelFile.h"
#include "tests/rules/LevelContent.h"

namespace {

using BT = BlockType;

// Runs files and inline texts through the level, template and merge table parsers and compares the
// values or the error text they return. Broken level fixtures go to the loader first, and to
// ValidateLevel only when loading succeeds, so one table covers both kinds of fault. Other tests
// build small JSON texts in memory, where the name passed beside the text stands in the error as
// the file. The level tests take templates and merges from the shared LevelContent, so they depend
// on the shipped content loading.
struct BrokenLevel {
    const char* file;
    const char* error;  // the place and what, after "<file>: "
};

class BrokenLevelTest : public ::testing::TestWithParam<BrokenLevel> {};

// Each broken fixture fails with one line naming the file and the place, whether the loader or
// the checks find the fault.
TEST_P(BrokenLevelTest, FailsWithOneErrorNamingFileAndPlace) {
    const LevelContent& c = LevelContent::Get();
    const auto path = LevelFixture(GetParam().file);
    std::string error;
    auto level = LoadLevelFile(path, c.Templates);
    if (!level) {
        error = level.Error;
    } else {
        auto report = ValidateLevel(*level.Value, c.Templates, c.Merges);
        // Stops here when the checks find nothing, since the next line dereferences the error.
        ASSERT_TRUE(report.Error.has_value()) << path << " passed every check";
        error = *report.Error;
    }
    // rfind with start 0 can only match at the very beginning, so this tests for a prefix.
    EXPECT_EQ(error.rfind(path.string() + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BrokenLevelTest, ::testing::Values(
    BrokenLevel{"malformed_json.scene", ": line 34, column 9: malformed JSON (syntax error while parsing object key"},
    BrokenLevel{"wrong_type.scene", "Width: expected a whole number, found string"},
    BrokenLevel{"unknown_kind.scene", "Legend \"q\": unknown kind \"HOSSOMAKI_TOFU\""},
    BrokenLevel{"unknown_character.scene", "game board row 2, column 4: unknown character 'q'"},
    BrokenLevel{"row_too_long.scene", "game board row 2: 5 characters, the width is 4"},
    BrokenLevel{"wrong_shape.scene", "game board row 2, column 2: 'n' (NIGIRI_RICE_HORIZONTAL) does not match its template's shape"},
    BrokenLevel{"off_board_cell.scene", "GamePieces[0]: cell (4, 1) is off the game board"},
    BrokenLevel{"two_cells_on_one_tile.scene", "GamePieces[0]: cell (0, 2): two cells on one tile"},
    BrokenLevel{"colour_out_of_range.scene", "Colors.GameBoard.Primary[1]: a colour component lies between 0 and 1"},
    BrokenLevel{"missing_dressing.scene", "the level: missing member \"Dressing\""},
    BrokenLevel{"tutorial_without_positions.scene", "tutorial step 1: no positions"},
    BrokenLevel{"tutorial_names_no_block.scene", "tutorial step 1: no block stands at (1, 1)"},
    BrokenLevel{"target_hole_differs.scene", "target board row 2, column 3: a hole where the game board has a tile"},
    BrokenLevel{"already_won.scene", "game board: it already matches the target board"},
    BrokenLevel{"unwinnable.scene", "the level cannot be won"},
    BrokenLevel{"tutorial_not_solution_prefix.scene", "Tutorial: its steps are not the first moves of a shortest solution (3 moves with them, 2 moves without)"},
    BrokenLevel{"par_beaten.scene", "Par: 3 is beaten, the level is won in 2 moves"},
    BrokenLevel{"solution_does_not_win.scene", "Solution: does not win the level (2 swipes)"},
    BrokenLevel{"solution_ignored_by_tutorial.scene", "solution swipe 1 (3 0 UP): ignored by tutorial step 1"}),
    [](const auto& info) {
        // GoogleTest takes only letters, digits and underscores in these names and advises against
        // underscores, so wrong_type.scene becomes wrongtype. Two fixtures whose names differ only
        // in underscores would clash.
        std::string n = info.param.file;
        n = n.substr(0, n.find('.'));
        std::erase(n, '_');
        return n;
    });

TEST(LevelFile, MissingFileIsOneError) {
    auto level = LoadLevelFile(LevelFixture("no_such_level.scene"), LevelContent::Get().Templates);
    ASSERT_FALSE(level);
    EXPECT_NE(level.Error.find("no_such_level.scene: cannot read the file"), std::string::npos);
}

// A number too large for a double, or nesting no real file has, aborted the game and the tool.
TEST(LevelFile, HostileJsonIsOneErrorInEveryLoader) {
    const BlockTemplates& templates = LevelContent::Get().Templates;
    const std::string deep = std::string(5000, '[');
    for (const std::string& text : {std::string(R"({"Width": 1e400})"), deep}) {
        auto level = ParseLevel(text, "x.scene", templates);
        ASSERT_FALSE(level);
        EXPECT_EQ(level.Error.rfind("x.scene: ", 0), 0u) << level.Error;
        auto table = ParseMergeTable(text, "m.json");
        ASSERT_FALSE(table);
        EXPECT_EQ(table.Error.rfind("m.json: ", 0), 0u) << table.Error;
        auto blockTemplates = ParseBlockTemplates(text, "t.json");
        ASSERT_FALSE(blockTemplates);
        EXPECT_EQ(blockTemplates.Error.rfind("t.json: ", 0), 0u) << blockTemplates.Error;
    }
    // Column 15 is the last digit of 1e400: the number starts at column 11 and is five characters
    // long. The member being read, Width, is named at the end.
    EXPECT_EQ(ParseLevel(R"({"Width": 1e400})", "x.scene", templates).Error,
              "x.scene: line 1, column 15: malformed JSON (number overflow parsing '1e400') in Width");
}

TEST(LevelFile, GoodFileYieldsTheWholeLevel) {
    const LevelContent& c = LevelContent::Get();
    auto level = LoadLevelFile(LevelFixture("good.scene"), c.Templates);
    ASSERT_TRUE(level) << level.Error;
    const Level& l = *level.Value;
    EXPECT_EQ(l.Width, 4);
    EXPECT_EQ(l.Height, 3);
    EXPECT_EQ(l.Game.Tiles.size(), 12u);
    // Drawn top row first: the rice in the top-left corner sits at (0, 2).
    EXPECT_EQ(l.Game.Pieces, (std::vector<LevelPiece>{{BT::HOSSOMAKI_RICE, 0, 2}, {BT::HOSSOMAKI_SALMON, 3, 0}}));
    EXPECT_EQ(l.TargetOrigin(), (BoardPoint{0, 5}));
    ASSERT_EQ(l.Tutorial.size(), 1u);
    // The position is the square of the salmon piece above; a tutorial step has to name a square
    // where a block stands.
    EXPECT_EQ(l.Tutorial[0].SwipePositions, (std::vector<Engine::Vector2>{{3, 0}}));
    // Neighbouring tiles take different colours: (0, 0) the primary one, (1, 0) the secondary.
    EXPECT_EQ(l.GameColors.TileColor(0, 0), l.GameColors.Primary);
    EXPECT_EQ(l.GameColors.TileColor(1, 0), l.GameColors.Secondary);
    EXPECT_TRUE(l.TargetDressing.Photo);
    EXPECT_FALSE(l.GameDressing.Photo);
    EXPECT_EQ(l.Par, 2);
    EXPECT_FALSE(ValidateLevel(l, c.Templates, c.Merges).Error.has_value());
}

// Same characters pair up along the template's shape in reading order; a second character of
// the same kind tells pieces apart that reading order would pair otherwise.
TEST(LevelFile, PiecesFollowTheirTemplatesInReadingOrder) {
    const LevelContent& c = LevelContent::Get();
    // Puts a legend and three game rows of four characters into an otherwise fixed level. The
    // target board is left empty, which ParseLevel accepts; whether the level can be won is not
    // looked at here.
    auto parse = [&](const std::string& legend, const std::string& rows) {
        std::string text = R"({"Width": 4, "Height": 3, "Legend": )" + legend + R"(, "GameBoard": )" + rows +
                           R"(, "TargetBoard": ["....", "....", "...."],
            "Colors": {"GameBoard": {"Primary": [1,1,1,1], "Secondary": [1,1,1,1], "Bottom": [1,1,1,1]},
                       "TargetBoard": {"Primary": [1,1,1,1], "Secondary": [1,1,1,1], "Bottom": [1,1,1,1]}},
            "Dressing": {"GameBoard": [], "TargetBoard": ["BoardPhoto"]}})";
        return ParseLevel(text, "inline.scene", c.Templates);
    };
    const BT H = BT::NIGIRI_RICE_HORIZONTAL, V = BT::NIGIRI_RICE_VERTICAL;
    auto two = parse(R"({"n": "NIGIRI_RICE_HORIZONTAL"})", R"(["nnnn", "....", "...."])");
    ASSERT_TRUE(two) << two.Error;
    // The top row is z 2. Reading from the left, the first n takes its neighbour at x 1, then the
    // n at x 2 takes the one at x 3.
    EXPECT_EQ(two.Value->Game.Pieces, (std::vector<LevelPiece>{{H, 0, 2}, {H, 2, 2}}));
    // A vertical piece's anchor is its lower cell, read from its upper one.
    auto upright = parse(R"({"v": "NIGIRI_RICE_VERTICAL"})", R"(["v...", "v..v", "...v"])");
    ASSERT_TRUE(upright) << upright.Error;
    // The left piece covers z 2 and z 1, so its anchor is (0, 1); the right one covers z 1 and z
    // 0, so its anchor is (3, 0).
    EXPECT_EQ(upright.Value->Game.Pieces, (std::vector<LevelPiece>{{V, 0, 1}, {V, 3, 0}}));
    // Three characters cannot be split into two-cell pieces: columns 2 and 3 pair up and column 4
    // is left over, which is the place the error names.
    auto odd = parse(R"({"n": "NIGIRI_RICE_HORIZONTAL"})", R"([".nnn", "....", "...."])");
    ASSERT_FALSE(odd);
    EXPECT_NE(odd.Error.find("game board row 1, column 4"), std::string::npos) << odd.Error;
    // Both a and b stand for the same kind, but only equal characters pair up. The a pair fills
    // columns 2 and 3, and the b in column 4 needs a right neighbour and has only one below.
    auto split = parse(R"({"a": "NIGIRI_RICE_HORIZONTAL", "b": "NIGIRI_RICE_HORIZONTAL", "o": "HOSSOMAKI_RICE"})",
                       R"(["oaab", "...b", "...."])");
    ASSERT_FALSE(split) << "b above b is not a horizontal piece";
    EXPECT_NE(split.Error.find("row 1, column 4: 'b'"), std::string::npos) << split.Error;
}

TEST(TemplateFile, ShippedTemplatesHaveTheirShapes) {
    const BlockTemplates& t = LevelContent::Get().Templates;
    EXPECT_EQ(t.Shape(BT::HOSSOMAKI_WITH_TUNA).Cells.size(), 1u);
    EXPECT_EQ(t.Shape(BT::MISO_SOUP).Cells.size(), 1u);
    ASSERT_EQ(t.Shape(BT::NIGIRI_SHRIMP_HORIZONTAL).Cells.size(), 2u);
    // Checked by index, so the order of cells in the template file matters: after the anchor a
    // horizontal piece lists the cell to its right, a vertical one the cell above.
    EXPECT_EQ(t.Shape(BT::NIGIRI_SHRIMP_HORIZONTAL).Cells[1], (CellOffset{1, 0}));
    ASSERT_EQ(t.Shape(BT::NIGIRI_WITH_TUNA_VERTICAL).Cells.size(), 2u);
    EXPECT_EQ(t.Shape(BT::NIGIRI_WITH_TUNA_VERTICAL).Cells[1], (CellOffset{0, 1}));
    for (int k = 0; k < BLOCK_TYPE_COUNT; ++k) EXPECT_FALSE(t.Sprites[static_cast<size_t>(k)].empty());
}

TEST(TemplateFile, BrokenTemplateFilesFailWithThePlace) {
    std::string all;
    // Starts at kind 1 and puts a comma before each entry, so that a case can supply the first
    // entry itself, normally kind 0, HOSSOMAKI_RICE.
    for (int k = 1; k < BLOCK_TYPE_COUNT; ++k) {
        all += R"(, {"Kind": ")" + std::string(BLOCK_TYPE_NAMES[static_cast<size_t>(k)]) + R"(", "Cells": [[0, 0]], "Sprite": "x"})";
    }
    // Only the first entry varies between the cases built here. Giving HOSSOMAKI_SALMON there
    // makes the generated entry for kind 1 the second of its kind, so the error names
    // Templates[1].
    auto file = [&](const std::string& first) { return R"({"Templates": [)" + first + all + "]}"; };
    // A null error marks the case that must parse; it shows that the generated entries are good,
    // so the other cases fail because of what they change.
    struct Case { std::string text; const char* error; };
    const Case cases[] = {
        {file(R"({"Kind": "HOSSOMAKI_RICE", "Cells": [[0, 0]], "Sprite": "x"})"), nullptr},
        {R"({"Templates": [{"Kind": "HOSSOMAKI_RICE", "Cells": [[0, 0]], "Sprite": "x"}]})", "Templates: no template for HOSSOMAKI_SALMON"},
        {file(R"({"Kind": "HOSSOMAKI_SALMON", "Cells": [[0, 0]], "Sprite": "x"})"), "Templates[1].Kind: a second template for HOSSOMAKI_SALMON"},
        {file(R"({"Kind": "HOSSOMAKI_RICE", "Cells": [[1, 0]], "Sprite": "x"})"), "Templates[0].Cells: no cell at the anchor [0, 0]"},
        {file(R"({"Kind": "HOSSOMAKI_RICE", "Cells": [[0, 0], [0, 0]], "Sprite": "x"})"), "Templates[0].Cells[1]: two cells at one offset"},
        {file(R"({"Kind": "HOSSOMAKI_RICE", "Cells": [[0, 0.5]], "Sprite": "x"})"), "Templates[0].Cells[0]: expected a whole number"},
        {file(R"({"Kind": "HOSSOMAKI_RICE", "Cells": [[0, 0]]})"), "Templates[0]: missing member \"Sprite\""},
        {R"({"Templates": [)", "t.json: line 1, column 16: malformed JSON"},
    };
    for (const Case& c : cases) {
        auto r = ParseBlockTemplates(c.text, "t.json");
        if (!c.error) {
            EXPECT_TRUE(r) << r.Error;
            continue;
        }
        ASSERT_FALSE(r) << c.error;
        EXPECT_NE(r.Error.find(c.error), std::string::npos) << r.Error;
    }
}

TEST(MergeTableFile, ReadsRowsInOrderAndRejectsUnknownKinds) {
    // The second row has a single block that equals its result. The parser takes it, so it does
    // not judge whether a merge makes sense.
    auto table = ParseMergeTable(R"({"Merge": [{"Blocks": ["HOSSOMAKI_RICE", "HOSSOMAKI_TUNA"], "Result": "HOSSOMAKI_WITH_TUNA"},
                                              {"Blocks": ["MISO_SOUP"], "Result": "MISO_SOUP"}]})", "m.json");
    ASSERT_TRUE(table) << table.Error;
    ASSERT_EQ(table.Value->size(), 2u);
    EXPECT_EQ((*table.Value)[0], (Merge{{BT::HOSSOMAKI_RICE, BT::HOSSOMAKI_TUNA}, BT::HOSSOMAKI_WITH_TUNA}));
    // A file without the Merge member is an empty table, not an error.
    auto empty = ParseMergeTable("{}", "m.json");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty.Value->empty());
    auto bad = ParseMergeTable(R"({"Merge": [{"Blocks": ["HOSSOMAKI_RICE", "TOFU"], "Result": "MISO_SOUP"}]})", "m.json");
    ASSERT_FALSE(bad);
    // Compared in full, so the file name and both indexes are fixed: row 0, second block.
    EXPECT_EQ(bad.Error, "m.json: Merge[0].Blocks[1]: unknown kind \"TOFU\"");
}

}  // namespace
