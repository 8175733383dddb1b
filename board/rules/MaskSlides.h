// Slides worked out on bit masks of squares, one bit per grid square in the layout's own order
// (z * width + x): a block's cells shift a whole square at a time, and a step holds when none of
// them leaves the grid and each lands on a tile that is free or the block's own. This answers
// every swipe that merges nothing, and one that runs into a single block it may merge with, with
// a few word operations; a swipe that runs into several such blocks at once is left to the
// remembered slides (SlideMemo), which run the rules themselves and so pick one as they do.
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
    // ends after `Steps` steps, unless it stopped against blocks that a rule of the merge table
    // may combine it with: `Partners`, the squares of theirs it ran into, is then not empty.
    struct Slide {
        uint64_t Cells;
        int Steps;
        uint64_t Partners;
    };

    // With `target`, the counts of squares that disagree with it (none without).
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
                const auto merged = merges.Find(static_cast<BlockType>(o), static_cast<BlockType>(k));
                if (!merged) continue;
                _mergesWith[static_cast<std::size_t>(k)] |= uint32_t{1} << o;
                _merged[static_cast<std::size_t>(o)][static_cast<std::size_t>(k)] = static_cast<int8_t>(*merged);
            }
            const BlockShape& offsets = layout.Shapes()[static_cast<std::size_t>(k)];
            for (int s = 0; s < squares; ++s) {
                bool inside = true;
                for (const CellOffset& c : offsets.Cells) inside = inside && layout.SquareAt(layout.X(s) + c.dx, layout.Z(s) + c.dz) >= 0;
                if (inside) _inGrid[static_cast<std::size_t>(k)] |= uint64_t{1} << s;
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

    // The swipe of the block on `cells` in `dir`, on a board whose filled squares are `filled`,
    // where `partners` are the squares of the blocks it may merge with.
    template <SwipeDirection DIR>
    [[gnu::always_inline]] Slide Swipe(uint64_t cells, uint64_t filled, uint64_t partners) const {
        const uint64_t free = _tiles & (~filled | cells);
        const uint64_t edge = _edge[static_cast<std::size_t>(DIR)];
        uint64_t at = cells;
        int steps = 0;
        for (;;) {
            const uint64_t next = Shift<DIR>(at & ~edge);
            if ((at & edge) || (next & ~free)) return {at, steps, next & partners & ~cells};
            at = next;
            ++steps;
        }
    }

    // The kind a block of `sliding` makes when it runs into one of `other` that it merges with.
    int Merged(int other, int sliding) const { return _merged[static_cast<std::size_t>(other)][static_cast<std::size_t>(sliding)]; }

    // Whether a block of `kind` fits with its anchor on `anchor`, its cells inside the grid, on
    // tiles and off `filled`, as placing it on the board requires; its cells into `cells`.
    bool Place(int kind, int anchor, uint64_t filled, uint64_t& cells) const {
        if (!(_inGrid[static_cast<std::size_t>(kind)] >> anchor & 1)) return false;
        cells = Cells(kind, anchor);
        return !(cells & ~_tiles) && !(cells & filled);
    }

    // The kinds a block of `kind` merges with when it runs into them, as a mask of kinds.
    uint32_t MergesWith(int kind) const { return _mergesWith[static_cast<std::size_t>(kind)]; }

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

    // The squares where a block of `kind` disagrees with the target; where an empty square does.
    uint64_t Wrong(int kind) const { return _miss[static_cast<std::size_t>(kind + 1)]; }
    uint64_t WrongEmpty() const { return _miss[0]; }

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
    std::array<std::array<int8_t, BLOCK_TYPE_COUNT>, BLOCK_TYPE_COUNT> _merged{};  // by other kind, then sliding kind
    std::array<uint64_t, BLOCK_TYPE_COUNT> _inGrid{};  // by kind: the anchors whose cells all lie inside the grid
    std::array<uint64_t, 32> _miss{};  // by a square's kind field: the squares where it disagrees
};

}  // namespace SolverDetail
