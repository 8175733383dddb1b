// The compact value board and the application of a resolved swipe to it.
#include "board/rules/ValueBoard.h"

#include <cassert>

BoardLayout::BoardLayout(int width, int height, BoardPoint origin, const std::vector<GridSquare>& tiles,
                         const BlockShapes& shapes)
    : _width(width), _height(height), _origin(origin), _shapes(&shapes) {
    assert(width >= 1 && height >= 1 && width <= VALUE_BOARD_MAX_SIDE && height <= VALUE_BOARD_MAX_SIDE &&
           "a value board is 1 to 8 squares on each side");
    for (int s = 0; s < width * height; ++s) {
        _x[static_cast<size_t>(s)] = static_cast<int8_t>(s % width);
        _z[static_cast<size_t>(s)] = static_cast<int8_t>(s / width);
        _position[static_cast<size_t>(s)] = {origin.x + static_cast<float>(s % width), origin.z + static_cast<float>(s / width)};
    }
    for (const GridSquare& t : tiles) {
        int s = SquareAt(t.x, t.z);
        assert(s >= 0 && "every tile of a layout lies inside its grid");
        if (s < 0 || _hasTile[static_cast<size_t>(s)]) continue;
        _hasTile[static_cast<size_t>(s)] = true;
        _tiles[_tileCount++] = static_cast<uint8_t>(s);
    }
    for (int k = 0; k < BLOCK_TYPE_COUNT; ++k) {
        const BlockShape& shape = shapes[static_cast<size_t>(k)];
        assert(shape.Cells.size() <= 8 && shape.AnchorIndex() >= 0 && "a shape has its anchor and at most 8 cells");
        for (std::size_t i = 0; i < shape.Cells.size() && i < 8; ++i) {
            _delta[static_cast<size_t>(k)][i] = shape.Cells[i].dz * width + shape.Cells[i].dx;
        }
        _anchorCell[static_cast<size_t>(k)] = shape.AnchorIndex();
    }
}

bool ValueBoard::Place(BlockType kind, int x, int z) {
    auto k = static_cast<int>(kind);
    if (k < 0 || k >= BLOCK_TYPE_COUNT) return false;
    const BlockShape& shape = _layout->Shapes()[static_cast<size_t>(k)];
    FixedList<int, BLOCK_MAX_CELLS> squares;
    for (const CellOffset& o : shape.Cells) {
        int s = _layout->SquareAt(x + o.dx, z + o.dz);
        if (s < 0 || !_layout->HasTile(s) || _squares[static_cast<size_t>(s)] != 0) return false;
        squares.push_back(s);
    }
    for (std::size_t i = 0; i < squares.size(); ++i) {
        _squares[static_cast<size_t>(squares[i])] = static_cast<uint8_t>((k + 1) | (static_cast<int>(i) << 5));
    }
    return true;
}

FixedList<ValueBoard::BlockId, VALUE_BOARD_MAX_SQUARES> ValueBoard::Blocks() const {
    FixedList<BlockId, VALUE_BOARD_MAX_SQUARES> blocks;
    const int n = _layout->Squares();
    for (int s = 0; s < n; ++s) {
        uint8_t b = _squares[static_cast<size_t>(s)];
        if (b != 0 && (b >> 5) == _layout->AnchorCell((b & 31) - 1)) blocks.push_back(static_cast<BlockId>(s));
    }
    return blocks;
}

std::size_t ValueBoard::CellCount() const {
    std::size_t n = 0;
    for (int s = 0; s < _layout->Squares(); ++s) n += _squares[static_cast<size_t>(s)] != 0;
    return n;
}

ValueBoard::CellId ValueBoard::CellAt(std::size_t i) const {
    for (int s = 0; s < _layout->Squares(); ++s) {
        if (_squares[static_cast<size_t>(s)] != 0 && i-- == 0) return static_cast<CellId>(s);
    }
    assert(false && "CellAt takes an index below CellCount()");
    return 0;
}

std::optional<ValueBoard> Apply(const ValueBoard& board, ValueBoard::BlockId block, const SlideResult<ValueBoard>& slide) {
    if (slide.Outcome == SlideOutcome::NOTHING_MOVED) return board;
    ValueBoard::Squares squares = board.Bytes();
    const std::size_t n = board.BlockCellCount(block);
    if (slide.Merge) {
        const ValueBoard::BlockId other = slide.Merge->Other;
        for (std::size_t i = 0; i < n; ++i) squares[board.BlockCellAt(block, i)] = 0;
        for (std::size_t i = 0, m = board.BlockCellCount(other); i < m; ++i) squares[board.BlockCellAt(other, i)] = 0;
        ValueBoard next(board.Layout(), squares);
        const BoardLayout& layout = board.Layout();
        if (!next.Place(slide.Merge->Result, layout.X(other), layout.Z(other))) return std::nullopt;
        return next;
    }
    FixedList<uint8_t, BLOCK_MAX_CELLS> bytes;
    for (std::size_t i = 0; i < n; ++i) {
        auto c = board.BlockCellAt(block, i);
        bytes.push_back(squares[c]);
        squares[c] = 0;
    }
    for (std::size_t i = 0; i < n; ++i) squares[slide.NextTiles[i]] = bytes[i];
    return ValueBoard(board.Layout(), squares);
}
