// One board of a breadth-first search expanded into the boards one swipe away, ready for the
// store: their keys and hashes made from the parent's through the remembered slides, their set
// slots prefetched. Shared by the solver and the enumeration of reachable boards. Internal to
// the solver.
#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>

#include "board/rules/BoardKey.h"
#include "board/rules/SlideMemo.h"
#include "board/rules/SolverStore.h"

namespace SolverDetail {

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
        : _layout(layout), _keys(keys), _memo(memo), _target(target) {}

    // The children of the board of `key` into `out` (room for one per square and direction);
    // their count.
    std::size_t Expand(const typename Keys::Key& key, const StateStore<Keys>& store, Child<Keys>* out) {
        _keys.Expand(key, _squares, _parent);
        const ValueBoard board(_layout, _squares);
        const int misses = _target ? _target->Misses(_squares) : 0;
        const auto squareCount = static_cast<std::size_t>(_layout.Squares());
        std::size_t count = 0;
        // The blocks are met in grid order, as Blocks() lists them: eight squares at a time,
        // only the filled ones looked at.
        for (std::size_t w = 0; w * 8 < squareCount; ++w) {
            constexpr uint64_t LOW7 = 0x7F7F7F7F7F7F7F7Full;
            uint64_t word;
            std::memcpy(&word, _squares.data() + w * 8, 8);
            uint64_t filled = (((word & LOW7) + LOW7) | word) & ~LOW7;  // the top bit of each nonzero byte
            for (; filled; filled &= filled - 1) {
                const std::size_t s = w * 8 + static_cast<std::size_t>(std::countr_zero(filled)) / 8;
                if (s >= squareCount || !_layout.IsAnchorByte(_squares[s])) continue;
                const auto block = static_cast<ValueBoard::BlockId>(s);
                for (SwipeDirection dir : {SwipeDirection::LEFT, SwipeDirection::RIGHT, SwipeDirection::UP, SwipeDirection::DOWN}) {
                    const SlideMemo::Leaf& leaf = _memo.Slide(board, block, dir);
                    if (leaf.Outcome == SlideOutcome::NOTHING_MOVED || !leaf.Applies) continue;
                    Child<Keys>& c = out[count++];
                    c.Board = _keys.Child(_parent, leaf.Blocks, _memo.Writes(leaf), leaf.WriteCount);
                    c.Misses = misses + leaf.Misses;
                    c.Hash = Keys::Hash(c.Board);
                    c.Block = block;
                    c.Direction = dir;
                    store.Prefetch(c.Hash);
#ifndef NDEBUG
                    Bytes check{};
                    const bool applies = ApplyTo(board, block, ResolveSlide(board, block, dir, _memo.Merges()), check);
                    Bytes decoded{};
                    _keys.Decode(c.Board, decoded);
                    assert(applies && check == decoded && "a remembered change is the one ApplyTo makes");
                    assert(c.Board == _keys.Encode(check) && "a child's key follows from its parent's");
                    assert((!_target || c.Misses == _target->Misses(check)) && "a child's win count follows from its parent's");
#endif
                }
            }
        }
        return count;
    }

private:
    const BoardLayout& _layout;
    const Keys& _keys;
    SlideMemo& _memo;
    const SquareTarget* _target;
    Bytes _squares{};
    typename Keys::Parent _parent{};
};

}  // namespace SolverDetail
