// The rules' slide answers remembered by the squares they read, so that most swipes of a
// search cost a short walk instead of a full slide. Internal to the solver.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "board/rules/SwipeRules.h"
#include "board/rules/ValueBoard.h"
#include "board/rules/BoardKey.h"
#include "board/rules/SolverStore.h"

namespace SolverDetail {

// The value board seen through the rules, noting each square whose byte they read. Every
// accessor of ValueBoard reads at most the byte of the square it is handed (the layout never
// changes during a search), so the noted squares' bytes are all a slide's result depends on.
class TracingBoard {
public:
    using CellId = ValueBoard::CellId;
    using BlockId = ValueBoard::BlockId;
    using TileId = ValueBoard::TileId;

    TracingBoard(const ValueBoard& board, FixedList<uint8_t, VALUE_BOARD_MAX_SQUARES>& order) : _board(board), _order(order) {}

    std::size_t CellCount() const {
        NoteAll();
        return _board.CellCount();
    }
    CellId CellAt(std::size_t i) const {
        NoteAll();
        return _board.CellAt(i);
    }
    BoardPoint CellPosition(CellId c) const { return _board.CellPosition(c); }
    BlockId BlockOf(CellId c) const { return _board.BlockOf(Note(c)); }
    TileId TileOf(CellId c) const { return _board.TileOf(c); }
    BlockType Kind(BlockId k) const { return _board.Kind(Note(k)); }
    BoardPoint BlockPosition(BlockId k) const { return _board.BlockPosition(k); }
    std::size_t BlockCellCount(BlockId k) const { return _board.BlockCellCount(Note(k)); }
    CellId BlockCellAt(BlockId k, std::size_t i) const { return _board.BlockCellAt(Note(k), i); }
    std::size_t TileCount() const { return _board.TileCount(); }
    TileId TileAt(std::size_t i) const { return _board.TileAt(i); }
    BoardPoint TilePosition(TileId t) const { return _board.TilePosition(t); }
    std::optional<CellId> CellOnTile(TileId t) const { return _board.CellOnTile(Note(t)); }
    std::optional<TileId> FindTileAt(BoardPoint p) const { return _board.FindTileAt(p); }

private:
    uint8_t Note(uint8_t square) const {
        const uint64_t bit = uint64_t{1} << (square & 63);
        if (!(_seen & bit)) {
            _seen |= bit;
            _order.push_back(square);
        }
        return square;
    }
    void NoteAll() const {
        for (int s = 0; s < _board.Layout().Squares(); ++s) Note(static_cast<uint8_t>(s));
    }

    const ValueBoard& _board;
    FixedList<uint8_t, VALUE_BOARD_MAX_SQUARES>& _order;
    mutable uint64_t _seen = 0;
};
static_assert(SwipeBoard<TracingBoard>);

// The order the search serves, square by square: the kind + 1 (0 for empty) wanted on each
// square the target ranks, compared with the kind field of the square's byte (every cell of a
// block carries its block's kind); squares it does not rank always agree. A board serves the
// order when no square disagrees, so a change moves the count by what it writes.
struct SquareTarget {
    std::array<uint8_t, VALUE_BOARD_MAX_SQUARES> Want{};
    std::array<uint8_t, VALUE_BOARD_MAX_SQUARES> Mask{};

    // 1 when the byte `b` on square `s` disagrees, else 0.
    int Misses(uint8_t s, uint8_t b) const { return (b & Mask[s]) != Want[s]; }
    // Eight squares at a time: the top bit of each byte that differs, counted.
    int Misses(const Bytes& board) const {
        constexpr uint64_t LOW7 = 0x7F7F7F7F7F7F7F7Full;
        int n = 0;
        for (std::size_t i = 0; i < board.size(); i += 8) {
            uint64_t b, mask, want;
            std::memcpy(&b, board.data() + i, 8);
            std::memcpy(&mask, Mask.data() + i, 8);
            std::memcpy(&want, Want.data() + i, 8);
            const uint64_t x = (b & mask) ^ want;
            n += static_cast<int>(CountBits((((x & LOW7) + LOW7) | x) & ~LOW7));
        }
        return n;
    }
};

// ResolveSlide's answers, with the board change ApplyTo makes for each, remembered for the
// search's whole run. A slide reads squares in an order that depends only on the bytes read so
// far, so its answers form a tree per swiped block and direction: each node names the next
// square read, each edge one byte found there, each leaf the result. A board walks the tree by
// its own bytes; where no edge fits, the rules are run (noting what they read) and the path is
// added. The rules stay the one shared copy.
//
// A node's edges are one row of a table, a slot per byte the search has met (its class), so a
// step of the walk reads the square's byte, its slot and the edge there, and compares nothing;
// the rows grow wider as new bytes turn up.
class SlideMemo {
public:
    // With `target`, each leaf also tells how its change moves the count of squares that
    // disagree with it. `maxEntries` bounds the edge table (four bytes an entry).
    SlideMemo(const MergeLookup& merges, std::size_t maxEntries, const SquareTarget* target = nullptr)
        : _merges(merges), _maxEntries(maxEntries), _target(target) {
        _starts.assign(VALUE_BOARD_MAX_SQUARES * 4 * KINDS, {NONE, NO_VALUE});
        _class.fill(UNSEEN);
        _leaves.push_back(STAYS_LEAF);
        NewNode(0);  // the row a step from a leaf reads and ignores
    }

    // A swipe's answer as the search needs it: what the slide did, whether it makes a new board
    // (Makes: it moved something and ApplyTo applies), and the board change ApplyTo makes for
    // it, WriteCount squares written with their final bytes, from Writes(WriteStart); the same
    // change as blocks, and what it does to the count of squares that disagree with the target.
    // A leaf fixes the bytes of every square it writes, so all of it holds for every board that
    // reaches it.
    struct Leaf {
        SlideOutcome Outcome;
        bool Applies;
        uint8_t Makes;
        uint8_t WriteCount;
        int8_t Misses;
        uint32_t WriteStart;
        BlockChange Blocks;
    };
    using Write = std::pair<uint8_t, uint8_t>;
    const MergeLookup& Merges() const { return _merges; }
    // A leaf's writes; valid until the next Slide.
    const Write* Writes(const Leaf& leaf) const { return _writes.data() + leaf.WriteStart; }

    const Leaf& Slide(const ValueBoard& board, ValueBoard::BlockId block, SwipeDirection dir) {
        const auto& bytes = board.Bytes();
        const uint32_t* edges = _edges.data();
        const unsigned shift = _shift;
        const uint8_t own = bytes[block];
        const Start& start = _starts[StartIndex(block, dir, own)];
        // A step from a leaf stays on it (NONE reads as a leaf too), so the first two steps, all
        // most slides need, are taken without asking where the walk ends: a guess at that would
        // often be wrong, and the processor would throw away the work of every swipe after it.
        auto step = [&](uint32_t n) {
            const uint32_t inner = (n & 0xFF) == LEAF ? 0 : ~uint32_t{0};
            const std::size_t at = (((n >> 8) << shift) + _class[bytes[n & 63]]) & static_cast<std::size_t>(inner);
            return (edges[at] & inner) | (n & ~inner);
        };
        uint32_t n = start.Value == own ? start.Child : NONE;
        n = step(step(n));
        while (SquareOf(n) != LEAF) n = step(n);
        if (n == NONE) return Learn(board, block, dir);
        return _leaves[n >> 8];
    }

private:
    // A node is named by its number times 256 plus the square it reads next, or LEAF with its
    // leaf's number, so a walk needs no node record.
    static constexpr uint8_t LEAF = 0xFF;
    static uint8_t SquareOf(uint32_t node) { return static_cast<uint8_t>(node & 0xFF); }
    static uint32_t LeafNode(std::size_t leaf) { return static_cast<uint32_t>(leaf) << 8 | LEAF; }
    // Most slides move nothing; their leaves all name the first leaf.
    static constexpr Leaf STAYS_LEAF{SlideOutcome::NOTHING_MOVED, true, 0, 0, 0, 0, {}};
    // Bytes not met yet share the first slot of every row, which never holds an edge.
    static constexpr uint8_t UNSEEN = 0;

    // A slide's first read is always the swiped block's own square, so each tree's first node is
    // a table entry by block, that byte's kind field and direction: the node after the read, with
    // the byte it stands for (an anchor's byte is its kind's alone; a byte whose kind field is
    // taken by another is not remembered).
    struct Start {
        uint32_t Child;
        uint16_t Value;  // the byte, or NO_VALUE
    };
    static constexpr uint16_t NO_VALUE = 0x100;
    static constexpr std::size_t KINDS = 32;
    static std::size_t StartIndex(ValueBoard::BlockId block, SwipeDirection dir, uint8_t own) {
        return ((static_cast<std::size_t>(block) * KINDS + (own & (KINDS - 1))) << 2) + static_cast<std::size_t>(dir);
    }

    std::size_t Nodes() const { return _edges.size() >> _shift; }

    // The byte's slot in a row, given one when it is new (widening every row when full).
    uint8_t ClassOf(uint8_t value) {
        if (_class[value] != UNSEEN) return _class[value];
        if (_classes == std::size_t{1} << _shift) {
            const std::size_t width = std::size_t{1} << _shift;
            std::vector<uint32_t> wider(_edges.size() * 2, NONE);
            for (std::size_t i = 0; i < _edges.size(); ++i) wider[(i / width) * 2 * width + i % width] = _edges[i];
            _edges.swap(wider);
            ++_shift;
        }
        _class[value] = static_cast<uint8_t>(_classes++);
        return _class[value];
    }

    uint32_t NewNode(uint8_t square) {
        const std::size_t number = Nodes();
        _edges.resize(_edges.size() + (std::size_t{1} << _shift), NONE);
        return static_cast<uint32_t>(number) << 8 | square;
    }

    // The node a walk goes to next: a new interior node reading `square`, or the leaf.
    uint32_t NextNode(uint8_t square, const Leaf& leaf) {
        if (square != LEAF) return NewNode(square);
        if (leaf.Outcome == SlideOutcome::NOTHING_MOVED) return LeafNode(0);
        _leaves.push_back(leaf);
        Leaf& kept = _leaves.back();
        kept.WriteStart = static_cast<uint32_t>(_writes.size());
        for (std::size_t i = 0; i < leaf.WriteCount; ++i) {
            const Write w = _writes[i];
            _writes.push_back(w);
        }
        return LeafNode(_leaves.size() - 1);
    }

    // The rules run on the board, noting the squares they read; then ApplyTo's change for their
    // answer, noting the squares it reads beyond those (the block's other cells, the merge
    // partner's, the merged shape's), so a leaf's change holds for every board that reaches it.
    const Leaf& Learn(const ValueBoard& board, ValueBoard::BlockId block, SwipeDirection dir) {
        FixedList<uint8_t, VALUE_BOARD_MAX_SQUARES> order;
        const SlideResult<TracingBoard> traced = ResolveSlide(TracingBoard(board, order), block, dir, _merges);
        SlideResult<ValueBoard> slide;
        slide.Outcome = traced.Outcome;
        slide.NextTiles = traced.NextTiles;
        if (traced.Merge) slide.Merge = MergeHit<ValueBoard>{traced.Merge->Result, traced.Merge->PossibleTile, traced.Merge->Other};
        Leaf leaf{slide.Outcome, true, 0, 0, 0, 0, {}};
        std::size_t count = 0;
        if (slide.Outcome != SlideOutcome::NOTHING_MOVED) {
            const BoardChange change = ChangeOf(board, block, slide);
            leaf.Applies = change.Applies;
            for (const auto& w : change.Writes) _writes[count++] = w;
            uint64_t seen = 0;
            for (uint8_t sq : order) seen |= uint64_t{1} << (sq & 63);
            for (uint8_t sq : change.Reads) {
                if (!(seen >> (sq & 63) & 1)) order.push_back(sq);
                seen |= uint64_t{1} << (sq & 63);
            }
        }
        leaf.Makes = slide.Outcome != SlideOutcome::NOTHING_MOVED && leaf.Applies;
        leaf.WriteCount = static_cast<uint8_t>(count);
        leaf.Blocks = BlocksChanged(board.Layout(), board.Bytes(), _writes.data(), count);
        if (_target) {
            int misses = 0;
            for (std::size_t i = 0; i < count; ++i) {
                const auto [square, value] = _writes[i];
                misses += _target->Misses(square, value) - _target->Misses(square, board.Bytes()[square]);
            }
            leaf.Misses = static_cast<int8_t>(misses);
        }
        _scratch = leaf;  // its writes are the scratch ones at the array's start
        // Room for the path's nodes at twice today's width, should a new byte widen the rows.
        if ((Nodes() + order.size() + 1) << (_shift + 1) > _maxEntries) return _scratch;

        // Follow the known part of the path, then grow the rest of it.
        const auto& bytes = board.Bytes();
        if (order.empty() || order[0] != block) {
            assert(false && "a slide first reads the swiped block's square");
            return _scratch;
        }
        const uint8_t own = bytes[block];
        if (_starts[StartIndex(block, dir, own)].Value == NO_VALUE) {
            const uint32_t first = NextNode(order.size() > 1 ? order[1] : LEAF, leaf);
            _starts[StartIndex(block, dir, own)] = {first, own};
        }
        const Start& start = _starts[StartIndex(block, dir, own)];
        if (start.Value != own) return _scratch;
        uint32_t n = start.Child;
        for (std::size_t j = 1;; ++j) {
            const uint8_t square = j < order.size() ? order[j] : LEAF;
            if (SquareOf(n) != square) {
                assert(false && "a slide reads the same squares while it finds the same bytes");
                return _scratch;
            }
            if (square == LEAF) return _leaves[n >> 8];
            const uint8_t c = ClassOf(bytes[square]);
            const std::size_t slot = ((n >> 8) << _shift) + c;
            if (_edges[slot] == NONE) {
                const uint32_t child = NextNode(j + 1 < order.size() ? order[j + 1] : LEAF, leaf);
                _edges[((n >> 8) << _shift) + c] = child;  // NextNode may have moved the table
            }
            n = _edges[((n >> 8) << _shift) + c];
        }
    }

    const MergeLookup& _merges;
    std::size_t _maxEntries;
    const SquareTarget* _target;
    std::vector<Start> _starts;
    // Every node's row of edges, `1 << _shift` slots each, by node number.
    std::vector<uint32_t> _edges;
    unsigned _shift = 3;
    std::array<uint8_t, 256> _class{};
    std::size_t _classes = 1;  // slot 0 is UNSEEN's
    std::vector<Leaf> _leaves;
    // The latest slide's writes (for _scratch), then every leaf's, back to back.
    std::vector<Write> _writes = std::vector<Write>(3 * BLOCK_MAX_CELLS);
    Leaf _scratch{};
};

} // namespace SolverDetail
