// Breadth-first enumeration of every reachable board, sharing the solver's board store and its
// remembered slides, so the swipes follow the one copy of the rules.
#include "board/rules/Explore.h"

#include "board/rules/SlideMemo.h"
#include "board/rules/SolverStore.h"

using namespace SolverDetail;

ReachableGraph ExploreReachable(const ValueBoard& start, const MergeLookup& merges, std::size_t maxBoards) {
    const BoardLayout& layout = start.Layout();
    ReachableGraph graph;
    StateStore store(layout.Squares());
    SlideMemo memo(merges, MEMO_NODES_MAX / 8);
    bool added = false;
    store.FindOrAdd(start.Bytes(), store.TagOf(start.Bytes()), NONE, 0, SwipeDirection::LEFT, added);
    graph.Depth.push_back(0);
    constexpr SwipeDirection DIRECTIONS[] = {SwipeDirection::LEFT, SwipeDirection::RIGHT, SwipeDirection::UP, SwipeDirection::DOWN};
    Bytes squares{};
    Bytes child{};
    graph.Complete = true;
    for (uint32_t id = 0; id < store.Size(); ++id) {
        graph.EdgeStart.push_back(static_cast<uint32_t>(graph.Edges.size()));
        if (store.Size() >= maxBoards) {
            graph.Complete = false;
            continue;
        }
        store.Load(id, squares);
        const ValueBoard board(layout, squares);
        const uint32_t tag = store.TagOf(squares);
        for (auto block : board.Blocks()) {
            for (SwipeDirection dir : DIRECTIONS) {
                const SlideMemo::Leaf& leaf = memo.Slide(board, block, dir);
                if (leaf.Outcome == SlideOutcome::NOTHING_MOVED || !leaf.Applies) continue;
                child = squares;
                uint32_t childTag = tag;
                const SlideMemo::Write* writes = memo.Writes(leaf);
                for (std::size_t i = 0; i < leaf.WriteCount; ++i) {
                    const auto [square, value] = writes[i];
                    childTag = store.Rekeyed(childTag, square, squares[square], value);
                    child[square] = value;
                }
                const uint32_t c = store.FindOrAdd(child, childTag, id, block, dir, added);
                if (added) graph.Depth.push_back(static_cast<uint16_t>(graph.Depth[id] + 1));
                graph.Edges.push_back({c, block, dir});
            }
        }
    }
    graph.EdgeStart.push_back(static_cast<uint32_t>(graph.Edges.size()));
    graph.Boards.resize(store.Size());
    for (uint32_t id = 0; id < store.Size(); ++id) store.Load(id, graph.Boards[id]);
    return graph;
}
