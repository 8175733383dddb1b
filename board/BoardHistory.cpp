// Snapshots of a live board's pieces.
#include "board/BoardHistory.h"

#include <algorithm>

#include "board/BoardModel.h"

// Walks the board's cells and records each owning block once, at its first cell. Cells without a
// block are skipped, so two cells sharing one block give one entry.
BoardSnapshot TakeSnapshot(const Board& board) {
    BoardSnapshot out;
    std::vector<const Block*> seen;
    for (const BlockChild* cell : board.BlocksChildrenList()) {
        const Block* block = cell->Block();
        if (!block || std::find(seen.begin(), seen.end(), block) != seen.end()) continue;
        seen.push_back(block);
        out.push_back({block->Type(), block->transform().Position()});
    }
    return out;
}
