// Slides worked out on bit masks of squares, one bit per grid square in the layout's own order
// (z * width + x): a block's cells shift a whole square at a time, and a step holds when none of
// them leaves the grid and each lands on a tile that is free or the block's own. This answers
// every swipe that merges nothing with a few word operations; a swipe that runs into a block it
// may merge with is left to the remembered slides (SlideMemo), which run the rules themselves.
// Internal to the solver.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "board/rules/BoardKey.h"
#include "board/rules/MergeRules.h"
#include "board/rules/SlideMemo.h"
#include "board/rules/ValueBoard.h"

namespace SolverDetail {

class MaskSlides {
public:
    // What a swipe does when worked out on masks: `Cells` the block's cells where the slide
    // ends after `Steps` steps, unless `RunsIntoMerge`, when the block stopped against a block
    // that a rule of the merge table may combine it with (the answer is then the rules').
    struct Slide {
        uint64_t Cells;
        int Steps;
        bool RunsIntoMerge;
    };

    // With `target`, Misses tells how a slide changes the count of squares that disagree with it.
    MaskSlides(const BoardLayout& layout, const MergeLookup& merges, const SquareTarget* target) : _width(layout.Width()) {
        const int squares = layout.Squares();
        for (int s = 0; s < squares; ++s) {
            const uint64_t bit = uint64_t{1} << s;
            if (layout.HasTile(s)) _tiles |= bit;
            if (layout.X(s) == 0) _edge[static_cast<std::size_t>(SwipeDirection::LEFT)] |= bit;
            if (layout.X(s) == layout.Width() - 1) _edge[static_cast<std::size_t>(SwipeDirection::RIGHT)] |= bit;
            if (layout.Z(s) == layout.Height() - 1) _edge[static_cast<std::size_t>(SwipeDirection::UP)] |= bit;
            if (layout.Z(s) == 0) _edge[static_cast<std::size_t>(SwipeDirection::DOWN)] |= bit;
        }
        for (int k = 0; k < BLOCK_TYPE_COUNT; ++k) {
            const auto n = static_cast<int>(layout.CellCount(k));
            int low = 0;
            for (int i = 0; i < n; ++i) low = std::min(low, layout.Delta(k, i));
            uint64_t shape = 0;
            for (int i = 0; i < n; ++i) shape |= uint64_t{1} << (layout.Delta(k, i) - low);
            _shape[static_cast<std::size_t>(k)] = shape;
            _low[static_cast<std::size_t>(k)] = low;
            for (int o = 0; o < BLOCK_TYPE_COUNT; ++o) {
                if (merges.Find(static_cast<BlockType>(o), static_cast<BlockType>(k))) _mergesWith[static_cast<std::size_t>(k)] |= uint32_t{1} << o;
            }
        }
        if (target) {
            for (int s = 0; s < squares; ++s) {
                if (!target->Mask[static_cast<std::size_t>(s)]) continue;
                for (unsigned v = 0; v < _miss.size(); ++v) {
                    if (target->Want[static_cast<std::size_t>(s)] != v) _miss[v] |= uint64_t{1} << s;
                }
            }
        }
    }

    // The cells of a block of `kind` whose anchor is on `anchor`.
    uint64_t Cells(int kind, int anchor) const {
        return _shape[static_cast<std::size_t>(kind)] << (anchor + _low[static_cast<std::size_t>(kind)]);
    }

    // The swipe of the block of `kind` on `cells` in `dir`, on a board whose filled squares are
    // `filled` and whose bytes are `bytes` (for the kinds of blocks it runs into).
    template <SwipeDirection DIR>
    Slide Swipe(uint64_t cells, int kind, uint64_t filled, const Bytes& bytes) const {
        const uint64_t free = _tiles & (~filled | cells);
        const uint64_t edge = _edge[static_cast<std::size_t>(DIR)];
        uint64_t at = cells;
        int steps = 0;
        for (;;) {
            const uint64_t next = Shift<DIR>(at & ~edge);
            if ((at & edge) || (next & ~free)) {
                // The cells that ran into another block; a merge is possible when any may take it.
                uint64_t hits = next & filled & ~cells;
                bool merge = false;
                for (; hits; hits &= hits - 1) {
                    const int other = (bytes[static_cast<std::size_t>(std::countr_zero(hits))] & 31) - 1;
                    merge |= (_mergesWith[static_cast<std::size_t>(kind)] >> other & 1) != 0;
                }
                return {at, steps, merge};
            }
            at = next;
            ++steps;
        }
    }

    // The square a slide of `steps` steps in `dir` moves a square to.
    template <SwipeDirection DIR>
    int Moved(int square, int steps) const {
        switch (DIR) {
            case SwipeDirection::LEFT: return square - steps;
            case SwipeDirection::RIGHT: return square + steps;
            case SwipeDirection::UP: return square + steps * _width;
            case SwipeDirection::DOWN: return square - steps * _width;
        }
        return square;
    }

    // How moving a block of `kind` from `from` to `to` changes the count of squares that
    // disagree with the target: the squares it comes to and leaves, against the kind and against
    // empty.
    int Misses(int kind, uint64_t from, uint64_t to) const {
        const uint64_t mine = _miss[static_cast<std::size_t>(kind + 1)];
        const uint64_t empty = _miss[0];
        return static_cast<int>(CountBits(to & mine)) - static_cast<int>(CountBits(from & mine)) +
               static_cast<int>(CountBits(from & ~to & empty)) - static_cast<int>(CountBits(to & ~from & empty));
    }

private:
    template <SwipeDirection DIR>
    uint64_t Shift(uint64_t m) const {
        switch (DIR) {
            case SwipeDirection::LEFT: return m >> 1;
            case SwipeDirection::RIGHT: return m << 1;
            case SwipeDirection::UP: return m << _width;
            case SwipeDirection::DOWN: return m >> _width;
        }
        return m;
    }

    int _width;
    uint64_t _tiles = 0;
    std::array<uint64_t, 4> _edge{};  // by direction: the squares a cell cannot step on from
    std::array<uint64_t, BLOCK_TYPE_COUNT> _shape{};  // each kind's cells from its lowest square
    std::array<int, BLOCK_TYPE_COUNT> _low{};         // the lowest cell's distance from the anchor
    std::array<uint32_t, BLOCK_TYPE_COUNT> _mergesWith{};  // by sliding kind: the kinds it merges into
    std::array<uint64_t, 32> _miss{};  // by a square's kind field: the squares where it disagrees
};

}  // namespace SolverDetail
