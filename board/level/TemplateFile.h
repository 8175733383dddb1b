// The 28 block templates as data: each kind's cells as offsets from its anchor, and its sprite.
//
// content/templates/BlockTemplates.json:
//   {"Templates": [{"Kind": "HOSSOMAKI_RICE", "Cells": [[0, 0]], "Sprite": "HossomakiRice"}, ...]}
// Every kind appears exactly once; a template's cells are whole (x, z) offsets in the order of
// the block's BlocksChildren, distinct, at most 8, one of them (0, 0): the anchor, where the
// block's own position lies.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "board/level/LoadResult.h"
#include "board/rules/BlockShapes.h"

struct BlockTemplates {
    BlockShapes Shapes;
    std::array<std::string, BLOCK_TYPE_COUNT> Sprites;

    const BlockShape& Shape(BlockType kind) const { return Shapes[static_cast<size_t>(kind)]; }
    const std::string& Sprite(BlockType kind) const { return Sprites[static_cast<size_t>(kind)]; }
};

inline constexpr std::string_view BLOCK_TEMPLATES_FILE = "templates/BlockTemplates.json";

LoadResult<BlockTemplates> ParseBlockTemplates(std::string_view text, std::string_view fileName);
LoadResult<BlockTemplates> LoadBlockTemplates(const std::filesystem::path& file);
