// Breadth-first enumeration of every reachable board, sharing the solver's board store, its
// remembered slides and its expansion of a board, so the swipes follow the one copy of the rules.
#include "board/rules/Explore.h"

#include "board/rules/ExpandBoard.h"

using namespace SolverDetail;

namespace {

template <class Keys>
ReachableGraph Explore(const ValueBoard& start, const MergeLookup& merges, std::size_t maxBoards) {
    const BoardLayout& layout = start.Layout();
    const Keys keys(layout, start.Bytes());
    ReachableGraph graph;
    StateStore<Keys> store(keys, true);
    SlideMemo memo(merges, MEMO_ENTRIES_MAX / 8);
    Expander<Keys> expander(layout, keys, memo);
    bool added = false;
    const typename Keys::Key first = keys.Encode(start.Bytes());
    store.FindOrAdd(first, keys.Hash(first), NONE, 0, SwipeDirection::LEFT, added);
    graph.Depth.push_back(0);
    graph.Complete = true;
    // As in the solver: boards a few ahead are expanded before the current one's children go in.
    ExpandAhead<Keys> ahead(expander);
    auto queued = [&](std::size_t entry) { return entry < store.Size() ? static_cast<uint32_t>(entry) : NONE; };
    for (uint32_t id = 0; id < store.Size(); ++id) {
        graph.EdgeStart.push_back(static_cast<uint32_t>(graph.Edges.size()));
        if (store.Size() >= maxBoards) {
            graph.Complete = false;
            continue;
        }
        for (const Child<Keys>& c : ahead.Children(id, id, store, queued)) {
            const uint32_t child = store.FindOrAdd(c.Board, c.Hash, id, c.Block, c.Direction, added);
            if (added) graph.Depth.push_back(static_cast<uint16_t>(graph.Depth[id] + 1));
            graph.Edges.push_back({child, c.Block, c.Direction});
        }
    }
    graph.EdgeStart.push_back(static_cast<uint32_t>(graph.Edges.size()));
    graph.Boards.resize(store.Size());
    for (uint32_t id = 0; id < store.Size(); ++id) keys.Decode(store.KeyOf(id), graph.Boards[id]);
    return graph;
}

}  // namespace

ReachableGraph ExploreReachable(const ValueBoard& start, const MergeLookup& merges, std::size_t maxBoards) {
    if (PackedKeys(start.Layout(), start.Bytes()).Fits(start.Bytes())) return Explore<PackedKeys>(start, merges, maxBoards);
    return Explore<RawKeys>(start, merges, maxBoards);
}
