// The game board drawn in the level file's characters, so a playtest's trace shows where the
// pieces lie: rows top (highest z) first, '.' a free tile, '#' a hole, a legend character a
// cell of a block.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "board/BlockType.h"
#include "platform/engine/Engine.h"

class Board;

// The level's legend, kept on the level's grid object for the drawing, and the characters given
// so far to kinds the legend lacks.
class LevelLegend : public Engine::Component {
public:
    void SetLegend(std::map<char, BlockType> legend) { _legend = std::move(legend); }
    const std::map<char, BlockType>& Legend() const { return _legend; }
    std::map<BlockType, char>& Spares() { return _spares; }

private:
    std::map<char, BlockType> _legend;
    std::map<BlockType, char> _spares;
};

struct BoardPiece {
    BlockType Kind;
    int X = 0;  // the block's own position in board cells
    int Z = 0;
};

struct BoardRows {
    std::vector<std::string> Rows;
    // Every character the rows use and its kind.
    std::map<char, BlockType> Legend;
    std::vector<BoardPiece> Pieces;  // in reading order of their first cell
};

// Draws `board` (width x height cells). Two pieces of one kind that touch take different
// legend characters of that kind when the legend has them, as the level file draws them. A kind
// the legend lacks (a merge made it) takes a spare character, the first letter or digit not
// yet used; `spares` remembers it so the kind keeps it for the whole level.
BoardRows DrawBoardRows(const Board& board, int width, int height, const std::map<char, BlockType>& legend,
                        std::map<BlockType, char>& spares);
