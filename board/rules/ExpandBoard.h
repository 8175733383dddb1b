// One board of a breadth-first search expanded into the boards one swipe away, ready for the
// store: their keys and hashes made from the parent's through the remembered slides, their set
// slots prefetched. Shared by the solver and the enumeration of reachable boards. Internal to
// the solver.
#pragma once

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
    int Misses;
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
        _keys.Expand(key, _squares, _parent);
        const ValueBoard board(_layout, _squares);
        const int misses = _target ? _target->Misses(_squares) : 0;
        std::size_t count = 0;
        if constexpr (Keys::BY_BLOCKS) {
            // Every block's cells first, for the board's mask of filled squares; then each swipe
            // on the masks, through the remembered slides only where it may merge.
            std::array<uint64_t, Keys::BLOCKS_MAX> cells;
            std::array<uint8_t, Keys::BLOCKS_MAX> kinds;
            std::array<uint8_t, Keys::BLOCKS_MAX> anchors;
            std::size_t blocks = 0;
            uint64_t filled = 0;
            uint64_t packedKinds = _parent.Board.Kinds;
            for (uint64_t m = _parent.Board.Anchors; m; m &= m - 1, packedKinds >>= 5, ++blocks) {
                anchors[blocks] = static_cast<uint8_t>(std::countr_zero(m));
                kinds[blocks] = static_cast<uint8_t>(packedKinds & 31);
                cells[blocks] = _masks.Cells(kinds[blocks], anchors[blocks]);
                filled |= cells[blocks];
            }
            for (std::size_t b = 0; b < blocks; ++b) {
                SwipeOnMasks<SwipeDirection::LEFT>(board, anchors[b], kinds[b], cells[b], filled, misses, store, out, count);
                SwipeOnMasks<SwipeDirection::RIGHT>(board, anchors[b], kinds[b], cells[b], filled, misses, store, out, count);
                SwipeOnMasks<SwipeDirection::UP>(board, anchors[b], kinds[b], cells[b], filled, misses, store, out, count);
                SwipeOnMasks<SwipeDirection::DOWN>(board, anchors[b], kinds[b], cells[b], filled, misses, store, out, count);
            }
        } else {
            // The blocks in grid order, as Blocks() lists them.
            for (uint64_t blocks = _keys.Anchors(_parent, _squares); blocks; blocks &= blocks - 1) {
                const auto block = static_cast<ValueBoard::BlockId>(std::countr_zero(blocks));
                for (SwipeDirection dir : {SwipeDirection::LEFT, SwipeDirection::RIGHT, SwipeDirection::UP, SwipeDirection::DOWN}) {
                    SwipeRemembered(board, block, dir, misses, store, out, count);
                }
            }
        }
        return count;
    }

private:
    // One swipe worked out on the masks: a slide that merges nothing makes its child straight
    // from the block change; one that may merge goes to the remembered slides.
    template <SwipeDirection DIR>
    void SwipeOnMasks(const ValueBoard& board, uint8_t anchor, uint8_t kind, uint64_t cells, uint64_t filled, int misses,
                      const StateStore<Keys>& store, Child<Keys>* out, std::size_t& count) {
        const MaskSlides::Slide slide = _masks.Swipe<DIR>(cells, kind, filled, _squares);
        if (slide.RunsIntoMerge) {
            SwipeRemembered(board, anchor, DIR, misses, store, out, count);
            return;
        }
        if (slide.Steps == 0) {
            assert(ResolveSlide(board, anchor, DIR, _memo.Merges()).Outcome == SlideOutcome::NOTHING_MOVED &&
                   "a block the masks hold still does not move by the rules");
            return;
        }
        BlockChange change;
        change.Taken[0] = anchor;
        change.TakenCount = 1;
        change.Put = static_cast<uint8_t>(_masks.Moved<DIR>(anchor, slide.Steps));
        change.PutKind = kind;
        Child<Keys>& c = out[count++];
        c.Board = _keys.Child(_parent, change, nullptr, 0);
        c.Misses = _target ? misses + _masks.Misses(kind, cells, slide.Cells) : 0;
        c.Hash = Keys::Hash(c.Board);
        c.Block = anchor;
        c.Direction = DIR;
        store.Prefetch(c.Hash);
        CheckChild(board, c);
    }

    // One swipe through the remembered slides.
    void SwipeRemembered(const ValueBoard& board, ValueBoard::BlockId block, SwipeDirection dir, int misses,
                         const StateStore<Keys>& store, Child<Keys>* out, std::size_t& count) {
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
        c.Misses = misses + leaf.Misses;
        c.Hash = Keys::Hash(c.Board);
        c.Block = block;
        c.Direction = dir;
        store.Prefetch(c.Hash);
        CheckChild(board, c);
    }

    // In a build with checks: the child is the board the rules make, and its count of squares
    // that disagree with the target is the board's own.
    void CheckChild([[maybe_unused]] const ValueBoard& board, [[maybe_unused]] const Child<Keys>& c) const {
#ifndef NDEBUG
        Bytes check{};
        const bool applies = ApplyTo(board, c.Block, ResolveSlide(board, c.Block, c.Direction, _memo.Merges()), check);
        Bytes decoded{};
        _keys.Decode(c.Board, decoded);
        assert(applies && check == decoded && "a child's change is the one ApplyTo makes");
        assert(c.Board == _keys.Encode(check) && "a child's key follows from its parent's");
        assert((!_target || c.Misses == _target->Misses(check)) && "a child's win count follows from its parent's");
#endif
    }

    const BoardLayout& _layout;
    const Keys& _keys;
    SlideMemo& _memo;
    const SquareTarget* _target;
    MaskSlides _masks;
    Bytes _squares{};
    typename Keys::Parent _parent{};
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
