// Fuzzes the level file reader: an accepted level's pieces lie on its tiles, one to a tile, and
// the level tool's checks either pass or name the file and place; a rejected one names the file.
#include <cmath>
#include <set>
#include <utility>

#include "board/level/LevelCheck.h"
#include "board/level/LevelFile.h"
#include "board/level/MergeTableFile.h"
#include "fuzz/FuzzSupport.h"

namespace {

const BlockTemplates& Templates() {
    static const BlockTemplates templates = [] {
        auto loaded = LoadBlockTemplates(Fuzz::ContentFolder() / BLOCK_TEMPLATES_FILE);
        if (!loaded) Fuzz::Fail(loaded.Error);
        return *loaded.Value;
    }();
    return templates;
}

void CheckBoard(const Level& level, const LevelBoard& board, const BlockTemplates& templates) {
    std::set<std::pair<int, int>> tiles;
    for (const GridSquare& tile : board.Tiles) {
        FUZZ_CHECK(tile.x >= 0 && tile.x < level.Width && tile.z >= 0 && tile.z < level.Height, "tile off the board");
        FUZZ_CHECK(tiles.insert({tile.x, tile.z}).second, "two tiles on one square");
    }
    std::set<std::pair<int, int>> taken;
    for (const LevelPiece& piece : board.Pieces) {
        for (const CellOffset& cell : templates.Shape(piece.Kind).Cells) {
            std::pair<int, int> square{piece.X + cell.dx, piece.Z + cell.dz};
            FUZZ_CHECK(tiles.count(square) == 1, "a block cell off the tiles");
            FUZZ_CHECK(taken.insert(square).second, "two block cells on one tile");
        }
    }
}

const std::vector<Merge>& MergeTable() {
    static const std::vector<Merge> table = [] {
        auto loaded = LoadMergeTable(Fuzz::ContentFolder() / MERGE_TABLE_FILE);
        if (!loaded) Fuzz::Fail(loaded.Error);
        return *loaded.Value;
    }();
    return table;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Quiet();
    const std::string file = "Level_01.scene";
    auto level = ParseLevel(Fuzz::Text(data, size), file, Templates());
    if (!level) {
        Fuzz::CheckError(level.Error, file);
        return 0;
    }
    const Level& l = *level.Value;
    FUZZ_CHECK(l.Width > 0 && l.Height > 0, "an empty board was accepted");
    FUZZ_CHECK(std::isfinite(l.TargetGridOffset), "the target offset is not a number");
    CheckBoard(l, l.Game, Templates());
    CheckBoard(l, l.Target, Templates());
    if (l.Par) FUZZ_CHECK(*l.Par >= 1, "a par below one");
    // The tool's checks play the tutorial and the stored solution; a small search keeps each
    // input fast, and running out of states is an error like any other.
    SolveOptions options;
    options.MaxStates = 2000;
    LevelReport report = ValidateLevel(l, Templates(), MergeTable(), options);
    if (report.Error) Fuzz::CheckError(*report.Error, file);
    return 0;
}
