// Breadth-first enumeration of every reachable board, sharing the solver's board store and its
// remembered slides, so the swipes follow the one copy of the rules.
#include "board/rules/Explore.h"

#include "board/rules/SlideMemo.h"
#include "board/rules/SolverStore.h"

using namespace SolverDetail;

namespace {

template <class Keys>
ReachableGraph Explore(const ValueBoard& start, const MergeLookup& merges, std::size_t maxBoards) {
    const BoardLayout& layout = start.Layout();
    const Keys keys(layout);
    ReachableGraph graph;
    StateStore<Keys> store(true);
    SlideMemo memo(merges, MEMO_NODES_MAX / 8);
    bool added = false;
    const typename Keys::Key first = keys.Encode(start.Bytes());
    store.FindOrAdd(first, Keys::Hash(first), NONE, 0, SwipeDirection::LEFT, added);
    graph.Depth.push_back(0);
    constexpr SwipeDirection DIRECTIONS[] = {SwipeDirection::LEFT, SwipeDirection::RIGHT, SwipeDirection::UP, SwipeDirection::DOWN};
    Bytes squares{};
    typename Keys::Parent parent{};
    graph.Complete = true;
    for (uint32_t id = 0; id < store.Size(); ++id) {
        graph.EdgeStart.push_back(static_cast<uint32_t>(graph.Edges.size()));
        if (store.Size() >= maxBoards) {
            graph.Complete = false;
            continue;
        }
        keys.Expand(store.KeyOf(id), squares, parent);
        const ValueBoard board(layout, squares);
        for (auto block : board.Blocks()) {
            for (SwipeDirection dir : DIRECTIONS) {
                const SlideMemo::Leaf& leaf = memo.Slide(board, block, dir);
                if (leaf.Outcome == SlideOutcome::NOTHING_MOVED || !leaf.Applies) continue;
                const typename Keys::Key child = keys.Child(parent, leaf.Blocks, memo.Writes(leaf), leaf.WriteCount);
                const uint32_t c = store.FindOrAdd(child, Keys::Hash(child), id, block, dir, added);
                if (added) graph.Depth.push_back(static_cast<uint16_t>(graph.Depth[id] + 1));
                graph.Edges.push_back({c, block, dir});
            }
        }
    }
    graph.EdgeStart.push_back(static_cast<uint32_t>(graph.Edges.size()));
    graph.Boards.resize(store.Size());
    for (uint32_t id = 0; id < store.Size(); ++id) keys.Decode(store.KeyOf(id), graph.Boards[id]);
    return graph;
}

}  // namespace

ReachableGraph ExploreReachable(const ValueBoard& start, const MergeLookup& merges, std::size_t maxBoards) {
    if (PackedKeys(start.Layout()).Fits(start.Bytes())) return Explore<PackedKeys>(start, merges, maxBoards);
    return Explore<RawKeys>(start, merges, maxBoards);
}
