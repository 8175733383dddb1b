// Value boards drawn as pictures for tests: rows top (highest z) first, '.' a free tile,
// '#' a hole, a letter from the legend a block cell. A multi-cell kind is placed with its
// anchor on the first of its letters met from the bottom-left, row by row.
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
                              BoardPoint origin = {}) {
    auto shapes = std::make_unique<BlockShapes>(StandardBlockShapes());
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
            if (!board.Place(legend.at(ch), x, z)) throw std::runtime_error("picture piece does not fit");
        }
    }
    return {std::move(shapes), std::move(layout), board};
}
