// A compact board of whole cells, one byte per grid square, that implements SwipeBoard for the
// solver and the level tool, with Apply to produce the board after a swipe.
//
// A BoardLayout is the part that never changes during play (size, origin, tiles, shapes); a
// ValueBoard is the blocks on it. Every block has the shape of its kind, so a square's byte
// (kind + 1 and the cell's index in the shape) tells the whole block. Handles are grid indices
// z * width + x: a cell and the tile under it share one index, a block is named by its anchor's.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "board/rules/BlockShapes.h"
#include "board/rules/SwipeRules.h"

inline constexpr int VALUE_BOARD_MAX_SIDE = 8;
inline constexpr int VALUE_BOARD_MAX_SQUARES = VALUE_BOARD_MAX_SIDE * VALUE_BOARD_MAX_SIDE;

struct GridSquare {
    int x = 0;
    int z = 0;
    constexpr bool operator==(const GridSquare&) const = default;
};

class BoardLayout {
public:
    // `tiles` lists the squares that have a tile, in the board's TilesList order; the others
    // are holes. Width and height are 1..VALUE_BOARD_MAX_SIDE; every tile lies inside; shapes
    // must each hold the offset (0, 0) and at most 8 cells. The layout keeps `shapes` by reference.
    BoardLayout(int width, int height, BoardPoint origin, const std::vector<GridSquare>& tiles, const BlockShapes& shapes);

    int Width() const { return _width; }
    int Height() const { return _height; }
    int Squares() const { return _width * _height; }
    BoardPoint Origin() const { return _origin; }
    const BlockShapes& Shapes() const { return *_shapes; }

    bool HasTile(int square) const { return _hasTile[static_cast<size_t>(square)]; }
    std::size_t TileCount() const { return _tileCount; }
    uint8_t TileAt(std::size_t i) const { return _tiles[i]; }
    int X(int square) const { return _x[static_cast<size_t>(square)]; }
    int Z(int square) const { return _z[static_cast<size_t>(square)]; }
    BoardPoint Position(int square) const { return _position[static_cast<size_t>(square)]; }
    // The square (x, z) or -1 when it lies outside the grid.
    int SquareAt(int x, int z) const {
        if (x < 0 || z < 0 || x >= _width || z >= _height) return -1;
        return z * _width + x;
    }
    // Grid-index distance from a block's anchor to its cell number `cell`.
    int Delta(int kind, int cell) const { return _delta[static_cast<size_t>(kind)][static_cast<size_t>(cell)]; }
    int AnchorCell(int kind) const { return _anchorCell[static_cast<size_t>(kind)]; }
    std::size_t CellCount(int kind) const { return _cellCount[static_cast<size_t>(kind)]; }

    // The same answers looked up by a square's byte, for the board's hot paths: the distance
    // from the byte's cell back to its block's anchor, and whether the byte is an anchor's.
    int DeltaOfByte(uint8_t b) const { return _byteDelta[b]; }
    bool IsAnchorByte(uint8_t b) const { return _anchorByte[b]; }
    float WidthF() const { return _widthF; }
    float HeightF() const { return _heightF; }

private:
    int _width;
    int _height;
    BoardPoint _origin;
    const BlockShapes* _shapes;
    std::array<uint8_t, VALUE_BOARD_MAX_SQUARES> _tiles{};
    std::size_t _tileCount = 0;
    std::array<bool, VALUE_BOARD_MAX_SQUARES> _hasTile{};
    std::array<int8_t, VALUE_BOARD_MAX_SQUARES> _x{};
    std::array<int8_t, VALUE_BOARD_MAX_SQUARES> _z{};
    std::array<BoardPoint, VALUE_BOARD_MAX_SQUARES> _position{};
    std::array<std::array<int, 8>, BLOCK_TYPE_COUNT> _delta{};
    std::array<int, BLOCK_TYPE_COUNT> _anchorCell{};
    std::array<std::size_t, BLOCK_TYPE_COUNT> _cellCount{};
    std::array<int8_t, 256> _byteDelta{};
    std::array<bool, 256> _anchorByte{};
    float _widthF;
    float _heightF;
};

class ValueBoard {
public:
    using CellId = uint8_t;
    using BlockId = uint8_t;
    using TileId = uint8_t;
    using Squares = std::array<uint8_t, VALUE_BOARD_MAX_SQUARES>;

    explicit ValueBoard(const BoardLayout& layout) : _layout(&layout) {}
    ValueBoard(const BoardLayout& layout, const Squares& squares) : _layout(&layout), _squares(squares) {}

    // Puts a block of `kind` with its anchor at (x, z); false, changing nothing, when one of its
    // cells would lie off the tiles or on another block.
    bool Place(BlockType kind, int x, int z);

    const BoardLayout& Layout() const { return *_layout; }
    const Squares& Bytes() const { return _squares; }
    // Every block, named by its anchor, in grid order.
    FixedList<BlockId, VALUE_BOARD_MAX_SQUARES> Blocks() const;

    bool operator==(const ValueBoard& o) const { return _squares == o._squares; }

    // SwipeBoard. The cell list is in grid order (z, then x), which is this board's
    // BlocksChildrenList order; it only decides ties when picking.
    std::size_t CellCount() const;
    CellId CellAt(std::size_t i) const;
    BoardPoint CellPosition(CellId c) const { return _layout->Position(c); }
    BlockId BlockOf(CellId c) const {
        return static_cast<BlockId>(c - _layout->DeltaOfByte(_squares[c]));
    }
    TileId TileOf(CellId c) const { return c; }
    BlockType Kind(BlockId k) const { return static_cast<BlockType>((_squares[k] & 31) - 1); }
    BoardPoint BlockPosition(BlockId k) const { return _layout->Position(k); }
    std::size_t BlockCellCount(BlockId k) const { return _layout->CellCount(static_cast<int>(Kind(k))); }
    CellId BlockCellAt(BlockId k, std::size_t i) const {
        return static_cast<CellId>(k + _layout->Delta(static_cast<int>(Kind(k)), static_cast<int>(i)));
    }
    std::size_t TileCount() const { return _layout->TileCount(); }
    TileId TileAt(std::size_t i) const { return _layout->TileAt(i); }
    BoardPoint TilePosition(TileId t) const { return _layout->Position(t); }
    std::optional<CellId> CellOnTile(TileId t) const {
        if (_squares[t] == 0) return std::nullopt;
        return t;
    }
    // Tiles sit at distinct whole coordinates, so the nearest square answers GetTileAtPosition.
    std::optional<TileId> FindTileAt(BoardPoint p) const {
        const BoardPoint o = _layout->Origin();
        const float fx = p.x - o.x + 0.5f;
        const float fz = p.z - o.z + 0.5f;
        // Only the square whose centre lies within half a cell can be within 0.00001 of the point.
        if (!(fx >= 0 && fz >= 0 && fx < _layout->WidthF() && fz < _layout->HeightF())) return std::nullopt;
        const int s = static_cast<int>(fz) * _layout->Width() + static_cast<int>(fx);
        if (!_layout->HasTile(s)) return std::nullopt;
        const BoardPoint q = _layout->Position(s);
        const float dx = q.x - p.x;
        const float dz = q.z - p.z;
        if (!(dx * dx + dz * dz < 1e-10f)) return std::nullopt;
        return static_cast<TileId>(s);
    }

private:
    const BoardLayout* _layout;
    Squares _squares{};
};

// The board after `block` was swiped with `slide`: the block moved to its NextTiles, or the block
// and the one it ran into replaced by one block of the result kind at the other's anchor, whose
// cells are the result's shape (as the grid's MergeBlocks places the result's template). None
// when the merged shape would leave the tiles or overlap another block. NOTHING_MOVED returns
// the board unchanged.
std::optional<ValueBoard> Apply(const ValueBoard& board, ValueBoard::BlockId block, const SlideResult<ValueBoard>& slide);
// Apply writing the board's bytes to `out` instead (`out` may not be the board's own bytes);
// false, with `out` unspecified, where Apply returns none.
bool ApplyTo(const ValueBoard& board, ValueBoard::BlockId block, const SlideResult<ValueBoard>& slide,
             ValueBoard::Squares& out);

// What ApplyTo does to a board, as bytes: whether it applies, the squares it writes with their
// final bytes, and every square whose byte it read (in the order first read), among them every
// square it writes that the slide did not find empty. Where another board holds the same bytes
// on those squares, and the same slide, ApplyTo makes the same change over the same bytes.
struct BoardChange {
    bool Applies = true;
    FixedList<std::pair<uint8_t, uint8_t>, 3 * BLOCK_MAX_CELLS> Writes;
    FixedList<uint8_t, 3 * BLOCK_MAX_CELLS> Reads;
};
BoardChange ChangeOf(const ValueBoard& board, ValueBoard::BlockId block, const SlideResult<ValueBoard>& slide);
