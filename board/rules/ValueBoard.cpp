// The compact value board and the application of a resolved swipe to it.
#include "board/rules/ValueBoard.h"

#include <bit>
#include <cassert>
#include <cstring>

// Stores a board as one byte per square, row by row, and turns a resolved slide into new squares.
// The layout precomputes square coordinates, tile presence and each block kind's cell offsets, so
// a block is found from its anchor square alone; it keeps a pointer to the shapes, which must
// outlive it. Placing and applying are templates over a Read/Write view of the squares, so the
// same steps either edit plain bytes or record what was read and written. The input board is never
// altered by an application.
BoardLayout::BoardLayout(int width, int height, BoardPoint origin, const std::vector<GridSquare>& tiles,
                         const BlockShapes& shapes)
    : _width(width),
      _height(height),
      _origin(origin),
      _shapes(&shapes),
      _widthF(static_cast<float>(width)),
      _heightF(static_cast<float>(height)) {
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
        // A repeated tile is dropped, so the first occurrence fixes its place in the tile order.
        // The range test must come first, since a negative square cannot index the array.
        if (s < 0 || _hasTile[static_cast<size_t>(s)]) continue;
        _hasTile[static_cast<size_t>(s)] = true;
        _tiles[_tileCount++] = static_cast<uint8_t>(s);
    }
    for (int k = 0; k < BLOCK_TYPE_COUNT; ++k) {
        const BlockShape& shape = shapes[static_cast<size_t>(k)];
        assert(shape.Cells.size() <= 8 && shape.AnchorIndex() >= 0 && "a shape has its anchor and at most 8 cells");
        for (std::size_t i = 0; i < shape.Cells.size() && i < 8; ++i) {
            // An offset becomes a square difference: with width 5, dx 1 and dz 1 give 6. Adding it
            // is only meaningful while the cell stays inside the grid, because a sum cannot tell
            // when a row wraps.
            _delta[static_cast<size_t>(k)][i] = shape.Cells[i].dz * width + shape.Cells[i].dx;
        }
        _anchorCell[static_cast<size_t>(k)] = shape.AnchorIndex();
        _cellCount[static_cast<size_t>(k)] = shape.Cells.size();
    }
    // Bytes of other kinds never occur on a board; their entries stay 0 and false.
    for (int b = 1; b < 256; ++b) {
        // Undoes the packing done in PlaceOn: byte 37 has low bits 5, so kind 4, and high bits 1,
        // so cell 1. Low bits of 0 give kind -1 and are skipped.
        const int kind = (b & 31) - 1;
        const int cell = b >> 5;
        if (kind < 0 || kind >= BLOCK_TYPE_COUNT) continue;
        _byteDelta[static_cast<size_t>(b)] = static_cast<int8_t>(_delta[static_cast<size_t>(kind)][static_cast<size_t>(cell)]);
        _anchorByte[static_cast<size_t>(b)] = cell == _anchorCell[static_cast<size_t>(kind)];
    }
}

namespace {

// The bytes a placement or an application works on: Read gives a square's byte as it stands
// (with this change's earlier writes), Write sets it. Plain squares, or a change being recorded.
struct PlainSquares {
    ValueBoard::Squares& squares;
    uint8_t Read(int s) const { return squares[static_cast<size_t>(s)]; }
    void Write(int s, uint8_t v) { squares[static_cast<size_t>(s)] = v; }
};

// The input board seen through the written squares, noting every other square read.
struct RecordingSquares {
    const ValueBoard::Squares& in;
    BoardChange& change;
    uint64_t written = 0;
    uint64_t read = 0;
    std::array<uint8_t, VALUE_BOARD_MAX_SQUARES> now{};
    // A square already written answers with its new byte and is not noted, since that value no
    // longer depends on the input board. Other squares are noted once, at their first read.
    uint8_t Read(int s) {
        const uint64_t bit = uint64_t{1} << (s & 63);
        if (written & bit) return now[static_cast<size_t>(s)];
        if (!(read & bit)) {
            read |= bit;
            change.Reads.push_back(static_cast<uint8_t>(s));
        }
        return in[static_cast<size_t>(s)];
    }
    void Write(int s, uint8_t v) {
        written |= uint64_t{1} << (s & 63);
        now[static_cast<size_t>(s)] = v;
    }
};

// Place on bare bytes: the one copy shared by ValueBoard::Place and ApplyTo.
template <class S>
bool PlaceOn(const BoardLayout& layout, S& squares, BlockType kind, int x, int z) {
    auto k = static_cast<int>(kind);
    if (k < 0 || k >= BLOCK_TYPE_COUNT) return false;
    const BlockShape& shape = layout.Shapes()[static_cast<size_t>(k)];
    FixedList<int, BLOCK_MAX_CELLS> cells;
    for (const CellOffset& o : shape.Cells) {
        int s = layout.SquareAt(x + o.dx, z + o.dz);
        // Every cell is checked before any is written, so a refused placement writes nothing
        // itself.
        if (s < 0 || !layout.HasTile(s) || squares.Read(s) != 0) return false;
        cells.push_back(s);
    }
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // The kind is stored plus one so that a filled square is never 0, which means empty. Kind
        // 4, cell 1 gives 5 | 32 = 37.
        squares.Write(cells[i], static_cast<uint8_t>((k + 1) | (static_cast<int>(i) << 5)));
    }
    return true;
}

// ApplyTo's work on bytes that start as the board's: the one copy shared by ApplyTo and ChangeOf.
template <class S>
bool ApplyOn(const BoardLayout& layout, S& squares, ValueBoard::BlockId block, const SlideResult<ValueBoard>& slide) {
    if (slide.Outcome == SlideOutcome::NOTHING_MOVED) return true;
    // The kind comes from the block's own byte, so it must be read before any square is cleared;
    // `block` has to be a filled square.
    const int kind = (squares.Read(block) & 31) - 1;
    const std::size_t n = layout.CellCount(kind);
    // With a merge the slid tiles are not used, even for MOVED: the swiped block vanishes from
    // where it started and the result stands at the other block's anchor.
    if (slide.Merge) {
        const ValueBoard::BlockId other = slide.Merge->Other;
        const int otherKind = (squares.Read(other) & 31) - 1;
        const std::size_t m = layout.CellCount(otherKind);
        // Each cleared square is read first, so a recorded change names the bytes it overwrites.
        auto clear = [&](int s) {
            (void)squares.Read(s);
            squares.Write(s, 0);
        };
        // Both blocks go before the result is placed, as it may cover their squares. If it still
        // does not fit, the function returns false with both already cleared, so the caller must
        // discard the squares.
        for (std::size_t i = 0; i < n; ++i) clear(block + layout.Delta(kind, static_cast<int>(i)));
        for (std::size_t i = 0; i < m; ++i) clear(other + layout.Delta(otherKind, static_cast<int>(i)));
        return PlaceOn(layout, squares, slide.Merge->Result, layout.X(other), layout.Z(other));
    }
    std::array<uint8_t, BLOCK_MAX_CELLS> bytes{};
    const std::size_t cells = n < BLOCK_MAX_CELLS ? n : BLOCK_MAX_CELLS;
    // All cells are lifted before any is set down, because a block may slide onto its own squares.
    // Moving squares 0 and 1 to 1 and 2 one cell at a time would overwrite the second cell's byte.
    for (std::size_t i = 0; i < cells; ++i) {
        const int c = block + layout.Delta(kind, static_cast<int>(i));
        bytes[i] = squares.Read(c);
        squares.Write(c, 0);
    }
    for (std::size_t i = 0; i < cells; ++i) squares.Write(slide.NextTiles[i], bytes[i]);
    return true;
}

}  // namespace

bool ValueBoard::Place(BlockType kind, int x, int z) {
    PlainSquares squares{_squares};
    return PlaceOn(*_layout, squares, kind, x, z);
}

FixedList<ValueBoard::BlockId, VALUE_BOARD_MAX_SQUARES> ValueBoard::Blocks() const {
    FixedList<BlockId, VALUE_BOARD_MAX_SQUARES> blocks;
    // Eight squares at a time: only the filled ones are looked up.
    const auto n = static_cast<std::size_t>(_layout->Squares());
    for (std::size_t w = 0; w * 8 < n; ++w) {
        uint64_t word;
        std::memcpy(&word, _squares.data() + w * 8, 8);
        constexpr uint64_t LOW7 = 0x7F7F7F7F7F7F7F7Full;
        // Adding 0x7F to a byte's low seven bits reaches the top bit unless they are all 0, and
        // never carries into the next byte: 0x25 gives 0xA4, 0 gives 0x7F. The OR with the word
        // covers a byte with only its top bit set.
        uint64_t filled = (((word & LOW7) + LOW7) | word) & ~LOW7;  // the top bit of each nonzero byte
        while (filled) {
            // Bit 23 is the top of byte 2, so in word 1 it means square 10. This counts on
            // little-endian order, where the first byte in memory holds the lowest bits.
            const auto s = static_cast<std::size_t>(w * 8 + static_cast<std::size_t>(std::countr_zero(filled)) / 8);
            // Listing anchors alone gives each block once, in ascending square order. The bound
            // drops bytes past the board: 25 squares take four words, and the last one reaches
            // square 31.
            if (s < n && _layout->IsAnchorByte(_squares[s])) blocks.push_back(static_cast<BlockId>(s));
            filled &= filled - 1;
        }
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
        // The index counts down on filled squares only, so cells come in ascending square order.
        // PickCell relies on this order for ties, where the later cell wins.
        if (_squares[static_cast<size_t>(s)] != 0 && i-- == 0) return static_cast<CellId>(s);
    }
    assert(false && "CellAt takes an index below CellCount()");
    return 0;
}

std::optional<ValueBoard> Apply(const ValueBoard& board, ValueBoard::BlockId block, const SlideResult<ValueBoard>& slide) {
    ValueBoard::Squares squares;
    if (!ApplyTo(board, block, slide, squares)) return std::nullopt;
    return ValueBoard(board.Layout(), squares);
}

bool ApplyTo(const ValueBoard& board, ValueBoard::BlockId block, const SlideResult<ValueBoard>& slide,
             ValueBoard::Squares& out) {
    assert(&out != &board.Bytes() && "ApplyTo reads the board while it writes `out`");
    out = board.Bytes();
    PlainSquares squares{out};
    return ApplyOn(board.Layout(), squares, block, slide);
}

BoardChange ChangeOf(const ValueBoard& board, ValueBoard::BlockId block, const SlideResult<ValueBoard>& slide) {
    BoardChange change;
    RecordingSquares squares{board.Bytes(), change};
    change.Applies = ApplyOn(board.Layout(), squares, block, slide);
    // Each written square yields one entry with its final byte, in ascending order, even if it was
    // cleared and then refilled.
    for (int s = 0; s < board.Layout().Squares(); ++s) {
        if (squares.written >> s & 1) change.Writes.push_back({static_cast<uint8_t>(s), squares.now[static_cast<size_t>(s)]});
    }
    return change;
}
