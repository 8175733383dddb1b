// One board of a breadth-first search expanded into the boards one swipe away, ready for the
// store: their keys and hashes made from the parent's through the remembered slides, their set
// slots prefetched. Shared by the solver and the enumeration of reachable boards. Internal to
// the solver.
#pragma once

#include <cassert>
#include <cstdint>
#include <bit>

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
        std::size_t count = 0;
        // The blocks in grid order, as Blocks() lists them.
        for (uint64_t blocks = _keys.Anchors(_parent, _squares); blocks; blocks &= blocks - 1) {
            const auto block = static_cast<ValueBoard::BlockId>(std::countr_zero(blocks));
            for (SwipeDirection dir : {SwipeDirection::LEFT, SwipeDirection::RIGHT, SwipeDirection::UP, SwipeDirection::DOWN}) {
                const SlideMemo::Leaf& leaf = _memo.Slide(board, block, dir);
                if (!leaf.Makes) {
#ifndef NDEBUG
                    Bytes ignored{};
                    const auto slide = ResolveSlide(board, block, dir, _memo.Merges());
                    assert((slide.Outcome == SlideOutcome::NOTHING_MOVED || !ApplyTo(board, block, slide, ignored)) &&
                           "a remembered swipe that makes no board makes none by the rules");
#endif
                    continue;
                }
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
