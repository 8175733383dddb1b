// Every board reachable from a start board by swipes that change it, with the swipes between
// them: the whole graph of a level's play, for measuring a level (its par for any target, how
// many boards are dead ends, how a random or a greedy player fares) rather than solving it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "board/rules/MergeRules.h"
#include "board/rules/ValueBoard.h"

struct ReachableGraph {
    struct Edge {
        uint32_t Child;
        uint8_t Block;  // the swiped block's anchor square
        SwipeDirection Direction;
    };
    // Node 0 is the start; nodes are numbered in breadth-first order, so Depth never falls.
    std::vector<ValueBoard::Squares> Boards;
    std::vector<uint16_t> Depth;  // fewest swipes from the start
    // The swipes out of node i are Edges[EdgeStart[i] .. EdgeStart[i + 1]), in the order the
    // search tries them (blocks in grid order, then left, right, up, down).
    std::vector<uint32_t> EdgeStart;
    std::vector<Edge> Edges;
    bool Complete = false;  // false when the search stopped at the board limit

    std::size_t Size() const { return Boards.size(); }
};

// The graph of every board reachable from `start` (whose layout must outlive the call), up to
// `maxBoards` boards; past that the graph holds what was found, and its last layer's swipes are
// missing.
ReachableGraph ExploreReachable(const ValueBoard& start, const MergeLookup& merges, std::size_t maxBoards);
