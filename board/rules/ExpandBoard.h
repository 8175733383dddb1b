// One board of a breadth-first search expanded into the boards one swipe away, ready for the
// store: their keys and hashes made from the parent's, on masks of squares where the board has a
// compact key (else through the remembered slides), their set slots prefetched. Shared by the solver and the enumeration of reachable boards. Internal to
// the solver.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <span>
#include <vector>

#include "board/rules/BoardKey.h"
#include "board/rules/MaskSlides.h"
#include "board/rules/SlideMemo.h"
#include "board/rules/SolverStore.h"

namespace SolverDetail {

// How many boards of the queue are expanded ahead of the one whose children go in.
inline constexpr std::size_t EXPAND_AHEAD = 1;

// A board one swipe from the one being expanded, ready for the set.
template <class Keys>
struct Child {
    typename Keys::Key Board;
    uint64_t Hash;
    int16_t Misses;  // 0 exactly when the child serves the target (else at least one square disagrees)
    uint8_t Block;
    SwipeDirection Direction;
};

// A search's work on one board: every board one swipe away, in swipe order, with their
// set slots prefetched, so the set's memory for all of them is fetched at once. A plain
// function rather than part of the solver's coroutine, whose locals live in its frame.
template <class Keys>
class Expander {
public:
    // With `target`, each child carries its count of squares that disagree with it (0 without).
    Expander(const BoardLayout& layout, const Keys& keys, SlideMemo& memo, const SquareTarget* target = nullptr)
        : _layout(layout), _keys(keys), _memo(memo), _target(target), _masks(layout, memo.Merges(), target) {}

    // The children of the board of `key` into `out` (room for one per square and direction);
    // their count.
    std::size_t Expand(const typename Keys::Key& key, const StateStore<Keys>& store, Child<Keys>* out) {
        std::size_t count = 0;
        if constexpr (Keys::BY_BLOCKS) {
            // Every block's cells first, for the board's mask of filled squares and the count of
            // squares that disagree with the target; then each swipe on the masks. The board's
            // bytes are made only for a swipe that may merge, which the remembered slides answer.
            _keys.Rank(key, _parent);
            _decoded = false;
#ifndef NDEBUG
            (void)Board();  // a build with checks compares every child with the rules' board
#endif
            auto& cells = _cells;
            auto& kinds = _kinds;
            auto& anchors = _anchors;
            std::size_t blocks = 0;
            uint64_t filled = 0;
            uint64_t wrong = 0;  // the squares of blocks that disagree with the target
            uint32_t present = 0;
            uint64_t packedKinds = key.Kinds;
            for (uint64_t m = key.Anchors; m; m &= m - 1, packedKinds >>= 5, ++blocks) {
                anchors[blocks] = static_cast<uint8_t>(std::countr_zero(m));
                kinds[blocks] = static_cast<uint8_t>(packedKinds & 31);
                cells[blocks] = _masks.Cells(kinds[blocks], anchors[blocks]);
                filled |= cells[blocks];
                wrong |= cells[blocks] & _masks.Wrong(kinds[blocks]);
                if (!(present >> kinds[blocks] & 1)) _kindCells[kinds[blocks]] = 0;
                present |= uint32_t{1} << kinds[blocks];
                _kindCells[kinds[blocks]] |= cells[blocks];
            }
            // Blocks' squares never overlap each other or the empty ones, so these count apart.
            _blocks = blocks;
            _wrong = wrong;
            _wrongEmpty = ~filled & _masks.WrongEmpty();
            _misses = -1;
            assert((!_target || Misses() == _target->Misses(Board().Bytes())) && "the masks count the squares the bytes do");
            for (std::size_t b = 0; b < blocks; ++b) {
                // The squares of the blocks this one may merge with.
                uint64_t partners = 0;
                for (uint32_t k = _masks.MergesWith(kinds[b]) & present; k; k &= k - 1) partners |= _kindCells[static_cast<std::size_t>(std::countr_zero(k))];
                // Where the block goes, what disagrees after: the other blocks' wrong squares, its
                // own wrong ones, and the empty wrong ones it leaves or does not fill.
                const Moving moving{anchors[b], kinds[b], cells[b], _wrong & ~cells[b], _wrongEmpty | (cells[b] & _masks.WrongEmpty()),
                                    _masks.Wrong(kinds[b])};
                SwipeOnMasks<SwipeDirection::LEFT>(moving, filled, partners, store, out, count);
                SwipeOnMasks<SwipeDirection::RIGHT>(moving, filled, partners, store, out, count);
                SwipeOnMasks<SwipeDirection::UP>(moving, filled, partners, store, out, count);
                SwipeOnMasks<SwipeDirection::DOWN>(moving, filled, partners, store, out, count);
            }
        } else {
            Bytes squares;
            _keys.Expand(key, squares, _parent);
            _board = ValueBoard(_layout, squares);
            _decoded = true;
            _misses = _target ? _target->Misses(squares) : 0;
            // The blocks in grid order, as Blocks() lists them.
            for (uint64_t blocks = _keys.Anchors(_parent, squares); blocks; blocks &= blocks - 1) {
                const auto block = static_cast<ValueBoard::BlockId>(std::countr_zero(blocks));
                for (SwipeDirection dir : {SwipeDirection::LEFT, SwipeDirection::RIGHT, SwipeDirection::UP, SwipeDirection::DOWN}) {
                    SwipeRemembered(block, dir, store, out, count);
                }
            }
        }
        return count;
    }

private:
    // The board being expanded, its bytes made the first time they are needed.
    const ValueBoard& Board() {
        if (!_decoded) {
            Bytes squares;
            _keys.Decode(_parent.Board, squares);
            _board = ValueBoard(_layout, squares);
            _decoded = true;
        }
        return _board;
    }

    // A block being swiped: where it stands, and what disagrees with the target wherever it
    // goes (`others`, `vacated` unless it covers them, and `wrong` where it covers).
    struct Moving {
        uint8_t Anchor;
        uint8_t Kind;
        uint64_t Cells;
        uint64_t Others;
        uint64_t Vacated;
        uint64_t Wrong;
    };

    // One swipe worked out on the masks: a slide that merges nothing makes its child straight
    // from the block change; one that may merge goes to the remembered slides.
    template <SwipeDirection DIR>
    [[gnu::always_inline]] void SwipeOnMasks(const Moving& m, uint64_t filled, uint64_t partners, const StateStore<Keys>& store,
                                             Child<Keys>* out, std::size_t& count) {
        const MaskSlides::Slide slide = _masks.Swipe<DIR>(m.Cells, filled, partners);
        if (slide.Partners) {
            // Running into one block it may merge with, the merge is that block's, wherever the
            // slide stopped: both leave and the result is put on the other's anchor when it fits.
            // Running into more, the rules pick one by the order of the block's cells.
            if (slide.Partners & (slide.Partners - 1)) {
                SwipeRemembered(m.Anchor, DIR, store, out, count);
            } else {
                MergeOnMasks(m, DIR, std::countr_zero(slide.Partners), filled, store, out, count);
            }
            return;
        }
        if (slide.Steps == 0) {
            assert(ResolveSlide(Board(), m.Anchor, DIR, _memo.Merges()).Outcome == SlideOutcome::NOTHING_MOVED &&
                   "a block the masks hold still does not move by the rules");
            return;
        }
        BlockChange change;
        change.Taken[0] = m.Anchor;
        change.TakenCount = 1;
        change.Put = static_cast<uint8_t>(_masks.Moved<DIR>(m.Anchor, slide.Steps));
        change.PutKind = m.Kind;
        Child<Keys>& c = out[count++];
        if constexpr (DIR == SwipeDirection::LEFT || DIR == SwipeDirection::RIGHT) {
            c.Board = _keys.SlidAlongRow(_parent, change);
        } else {
            c.Board = _keys.Child(_parent, change, nullptr, 0);
        }
        c.Misses = (m.Others | (slide.Cells & m.Wrong) | (m.Vacated & ~slide.Cells)) != 0;
        c.Hash = _keys.Hash(c.Board);
        c.Block = m.Anchor;
        c.Direction = DIR;
        store.Prefetch(c.Hash);
        CheckChild(c);
    }

    // The block of `m` merged with the block on `square`.
    void MergeOnMasks(const Moving& m, SwipeDirection dir, int square, uint64_t filled, const StateStore<Keys>& store,
                      Child<Keys>* out, std::size_t& count) {
        std::size_t o = 0;
        while (!(_cells[o] >> square & 1)) ++o;
        const int result = _masks.Merged(_kinds[o], m.Kind);
        const uint64_t gone = m.Cells | _cells[o];
        uint64_t put = 0;
        if (!_masks.Place(result, _anchors[o], filled & ~gone, put)) {
#ifndef NDEBUG
            Bytes ignored{};
            assert(!ApplyTo(Board(), m.Anchor, ResolveSlide(Board(), m.Anchor, dir, _memo.Merges()), ignored) &&
                   "a merged block that does not fit makes no board by the rules");
#endif
            return;
        }
        BlockChange change;
        change.Taken[0] = std::max(m.Anchor, _anchors[o]);
        change.Taken[1] = std::min(m.Anchor, _anchors[o]);
        change.TakenCount = 2;
        change.Put = _anchors[o];
        change.PutKind = static_cast<uint8_t>(result);
        Child<Keys>& c = out[count++];
        c.Board = _keys.Child(_parent, change, nullptr, 0);
        c.Misses = ((_wrong & ~gone) | (put & _masks.Wrong(result)) | ((_wrongEmpty | (gone & _masks.WrongEmpty())) & ~put)) != 0;
        c.Hash = _keys.Hash(c.Board);
        c.Block = m.Anchor;
        c.Direction = dir;
        store.Prefetch(c.Hash);
        CheckChild(c);
    }

    // The board's count of squares that disagree with the target, counted the first time a
    // swipe needs it.
    int Misses() {
        if (_misses < 0) _misses = static_cast<int>(CountBits(_wrong | _wrongEmpty));
        return _misses;
    }

    // One swipe through the remembered slides.
    void SwipeRemembered(ValueBoard::BlockId block, SwipeDirection dir, const StateStore<Keys>& store, Child<Keys>* out,
                         std::size_t& count) {
        const ValueBoard& board = Board();
        const SlideMemo::Leaf& leaf = _memo.Slide(board, block, dir);
        if (!leaf.Makes) {
#ifndef NDEBUG
            Bytes ignored{};
            const auto slide = ResolveSlide(board, block, dir, _memo.Merges());
            assert((slide.Outcome == SlideOutcome::NOTHING_MOVED || !ApplyTo(board, block, slide, ignored)) &&
                   "a remembered swipe that makes no board makes none by the rules");
#endif
            return;
        }
        Child<Keys>& c = out[count++];
        c.Board = _keys.Child(_parent, leaf.Blocks, _memo.Writes(leaf), leaf.WriteCount);
        c.Misses = static_cast<int16_t>(Misses() + leaf.Misses);
        c.Hash = _keys.Hash(c.Board);
        c.Block = block;
        c.Direction = dir;
        store.Prefetch(c.Hash);
        CheckChild(c);
    }

    // In a build with checks: the child is the board the rules make, and its count of squares
    // that disagree with the target is the board's own.
    void CheckChild([[maybe_unused]] const Child<Keys>& c) {
#ifndef NDEBUG
        const ValueBoard& board = Board();
        Bytes check{};
        const bool applies = ApplyTo(board, c.Block, ResolveSlide(board, c.Block, c.Direction, _memo.Merges()), check);
        Bytes decoded{};
        _keys.Decode(c.Board, decoded);
        assert(applies && check == decoded && "a child's change is the one ApplyTo makes");
        assert(c.Board == _keys.Encode(check) && "a child's key follows from its parent's");
        assert((!_target || (c.Misses == 0) == (_target->Misses(check) == 0)) && "a child's win check follows from its parent's");
#endif
    }

    const BoardLayout& _layout;
    const Keys& _keys;
    SlideMemo& _memo;
    const SquareTarget* _target;
    MaskSlides _masks;
    std::array<uint64_t, BLOCK_TYPE_COUNT> _kindCells{};
    // The board's blocks in grid order: their cells, kinds and anchors.
    std::array<uint64_t, Keys::BLOCKS_MAX> _cells{};
    std::array<uint8_t, Keys::BLOCKS_MAX> _kinds{};
    std::array<uint8_t, Keys::BLOCKS_MAX> _anchors{};
    std::size_t _blocks = 0;  // by kind: the cells of its blocks, for the kinds present
    typename Keys::Parent _parent{};
    ValueBoard _board{_layout};
    bool _decoded = false;
    // The board's squares that disagree with the target: blocks' and empty ones; their count.
    uint64_t _wrong = 0;
    uint64_t _wrongEmpty = 0;
    int _misses = 0;
};

// A breadth-first queue's boards expanded a few entries ahead of the one whose children go into
// the set, so the set's memory for each child has been on its way for that many boards' work
// when it is read. `queued(i)` is the id of the queue's entry i, or NONE past its end as it
// stands (the queue grows as children go in).
template <class Keys, std::size_t DEPTH = EXPAND_AHEAD>
class ExpandAhead {
public:
    explicit ExpandAhead(Expander<Keys>& expander) : _expander(expander) {
        for (auto& children : _ring) children.resize(VALUE_BOARD_MAX_SQUARES * 4);  // one block per square at most
    }

    // The children of the queue's entry `entry`, taken in order from the first.
    template <class Queued>
    std::span<const Child<Keys>> Children(std::size_t entry, uint32_t id, const StateStore<Keys>& store, const Queued& queued) {
        if (_next <= entry) {
            Fill(entry, id, store);
            _next = entry + 1;
        }
        for (; _next <= entry + DEPTH; ++_next) {
            const uint32_t ahead = queued(_next);
            if (ahead == NONE) break;
            Fill(_next, ahead, store);
        }
        const std::size_t slot = entry % RING;
        return {_ring[slot].data(), _counts[slot]};
    }

private:
    static constexpr std::size_t RING = DEPTH + 1;
    void Fill(std::size_t entry, uint32_t id, const StateStore<Keys>& store) {
        const std::size_t slot = entry % RING;
        _counts[slot] = _expander.Expand(store.KeyOf(id), store, _ring[slot].data());
    }

    Expander<Keys>& _expander;
    std::array<std::vector<Child<Keys>>, RING> _ring;
    std::array<std::size_t, RING> _counts{};
    std::size_t _next = 0;  // the first entry not expanded yet
};

}  // namespace SolverDetail
