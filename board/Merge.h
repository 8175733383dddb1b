// One rule of the merge table: the pair of kinds that combine and the kind they become.
#pragma once

#include <vector>

#include "board/BlockType.h"

struct Merge {
    std::vector<BlockType> Blocks;
    BlockType Result = BlockType::HOSSOMAKI_RICE;
    bool operator==(const Merge&) const = default;
};
