// The shape of each kind of block: its cells as whole-cell offsets from the anchor (the
// block's own position), in the order of the block's BlocksChildren.
#pragma once

#include <array>
#include <cstdint>

#include "board/BlockType.h"
#include "board/rules/SmallList.h"

struct CellOffset {
    int dx = 0;
    int dz = 0;
    constexpr bool operator==(const CellOffset&) const = default;
};

struct BlockShape {
    SmallList<CellOffset, 4> Cells;
    // Index in Cells of the offset (0, 0).
    int AnchorIndex() const {
        for (std::size_t i = 0; i < Cells.size(); ++i) {
            if (Cells[i] == CellOffset{0, 0}) return static_cast<int>(i);
        }
        return -1;
    }
};

// One shape per kind, indexed by the kind's value.
using BlockShapes = std::array<BlockShape, BLOCK_TYPE_COUNT>;

// The shapes of the shipped templates: hossomaki and miso soup one cell, *_HORIZONTAL nigiri
// two cells along +x, *_VERTICAL two cells along +z. Tests and tools that need no template
// file use these; the game reads the template file.
BlockShapes StandardBlockShapes();
