// Value boards drawn as pictures for tests: rows top (highest z) first, '.' a free tile,
// '#' a hole, a letter from the legend a block cell. A multi-cell kind is placed so that the first
// of its letters met from the bottom-left, row by row, is its shape's first cell in that order
// (with the standard shapes, the anchor). `shapes` replaces the standard shapes where given.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/rules/ValueBoard.h"

struct PictureBoard {
    std::unique_ptr<BlockShapes> shapes;
    std::unique_ptr<BoardLayout> layout;
    ValueBoard board;
};

inline PictureBoard DrawBoard(const std::vector<std::string>& rows, const std::map<char, BlockType>& legend,
                              BoardPoint origin = {}, const std::map<BlockType, std::vector<CellOffset>>& shapesOf = {}) {
    auto shapes = std::make_unique<BlockShapes>(StandardBlockShapes());
    for (const auto& [kind, cells] : shapesOf) {
        BlockShape& shape = (*shapes)[static_cast<size_t>(kind)];
        shape.Cells.clear();
        for (const CellOffset& c : cells) shape.Cells.push_back(c);
    }
    const int height = static_cast<int>(rows.size());
    const int width = static_cast<int>(rows.at(0).size());
    std::vector<GridSquare> tiles;
    for (int z = 0; z < height; ++z)
        for (int x = 0; x < width; ++x)
            if (rows[static_cast<size_t>(height - 1 - z)][static_cast<size_t>(x)] != '#') tiles.push_back({x, z});
    auto layout = std::make_unique<BoardLayout>(width, height, origin, tiles, *shapes);
    ValueBoard board(*layout);
    for (int z = 0; z < height; ++z) {
        for (int x = 0; x < width; ++x) {
            char ch = rows[static_cast<size_t>(height - 1 - z)][static_cast<size_t>(x)];
            if (ch == '.' || ch == '#') continue;
            int s = layout->SquareAt(x, z);
            if (board.CellOnTile(static_cast<uint8_t>(s))) continue;
            const BlockType kind = legend.at(ch);
            CellOffset first = (*shapes)[static_cast<size_t>(kind)].Cells[0];
            for (const CellOffset& c : (*shapes)[static_cast<size_t>(kind)].Cells) {
                if (c.dz < first.dz || (c.dz == first.dz && c.dx < first.dx)) first = c;
            }
            if (!board.Place(kind, x - first.dx, z - first.dz)) throw std::runtime_error("picture piece does not fit");
        }
    }
    return {std::move(shapes), std::move(layout), board};
}
