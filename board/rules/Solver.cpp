// The breadth-first level solver: boards kept as compact keys, deduplicated by an
// open-addressing set of the keys, with compact parent links to read the winning path back;
// on a compact board most swipes are worked out on bit masks of squares (MaskSlides.h) and the
// rest answered by the rules' slide answers remembered by the squares they read; a child's key
// and win check follow from its parent's and the blocks the swipe takes and puts.
#include "board/rules/Solver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "board/rules/ExpandBoard.h"
#include "board/rules/SlideMemo.h"
#include "board/rules/SolveSlices.h"
#include "board/rules/SolverStore.h"

namespace {

using namespace SolverDetail;

// The win check: the target square by square (SquareTarget), and whether any board can serve
// it at all.
class WinCheck {
public:
    WinCheck(std::span<const uint8_t> gameByRank, std::span<const std::optional<BlockType>> targetKinds) {
        _possible = gameByRank.size() >= targetKinds.size();
        for (std::size_t i = 0; i < targetKinds.size() && _possible; ++i) {
            const auto& k = targetKinds[i];
            if (k && (static_cast<int>(*k) < 0 || static_cast<int>(*k) >= BLOCK_TYPE_COUNT)) {
                _possible = false;  // no block on the game board is of a kind outside the enumeration
                break;
            }
            _target.Want[gameByRank[i]] = k ? static_cast<uint8_t>(static_cast<int>(*k) + 1) : uint8_t{0};
            _target.Mask[gameByRank[i]] = 31;
        }
    }

    const SquareTarget& Target() const { return _target; }
    bool Wins(int misses) const { return _possible && misses == 0; }
    bool Wins(const Bytes& board) const { return Wins(_target.Misses(board)); }

private:
    SquareTarget _target;
    bool _possible = true;
};

constexpr SwipeDirection DIRECTIONS[] = {SwipeDirection::LEFT, SwipeDirection::RIGHT, SwipeDirection::UP, SwipeDirection::DOWN};

// The search, suspended whenever `budget` boards have been explored since it last went on (a
// budget that never runs out searches in one go). `Keys` is how the store keeps boards.
template <class Keys>
SolveSlices Search(const ValueBoard& start, std::span<const std::optional<BlockType>> targetKinds,
                   const MergeLookup& merges, std::span<const TutorialStep> tutorial, const SolveOptions& options,
                   const std::size_t& budget) {
    std::size_t sliceLeft = budget;
    const BoardLayout& layout = start.Layout();
    const Keys keys(layout, start.Bytes());
    const auto ranked = TilesByRank(start);
    const std::span<const uint8_t> gameByRank(ranked.begin(), ranked.size());
    const WinCheck winCheck(gameByRank, targetKinds);
    auto wins = [&](const Bytes& board) {
        const bool won = winCheck.Wins(board);
        assert(won == MatchesByRank(ValueBoard(layout, board), gameByRank, targetKinds) &&
               "the byte win check agrees with the rules' win check");
        return won;
    };

    SolveResult result;
    if (wins(start.Bytes())) {
        result.Status = SolveStatus::ALREADY_WON;
        co_return result;
    }

    StateStore<Keys> store(keys);
    Bytes squares{};
    Bytes after{};
    std::optional<uint32_t> winner;

    // The tutorial's moves, layer by layer: every board its steps allow, a no-move swipe included.
    std::vector<uint32_t> layer{store.Add(keys.Encode(start.Bytes()), NONE, 0, SwipeDirection::LEFT)};
    for (std::size_t s = 0; s < tutorial.size() && !winner && !layer.empty(); ++s) {
        std::vector<uint32_t> next;
        for (uint32_t id : layer) {
            keys.Decode(store.KeyOf(id), squares);
            ValueBoard board(layout, squares);
            ++result.StatesExplored;
            for (auto block : board.Blocks()) {
                for (SwipeDirection dir : DIRECTIONS) {
                    if (!TutorialAllows(tutorial[s], board.BlockPosition(block), dir)) continue;
                    auto slide = ResolveSlide(board, block, dir, merges);
                    if (!ApplyTo(board, block, slide, after)) continue;
                    uint32_t child = store.Add(keys.Encode(after), id, block, dir);
                    bool known = std::any_of(next.begin(), next.end(), [&](uint32_t n) { return store.SameBoard(n, child); });
                    if (!known) next.push_back(child);
                    if (slide.Outcome != SlideOutcome::NOTHING_MOVED && wins(after)) {
                        winner = child;
                        break;
                    }
                }
                if (winner) break;
            }
            if (winner) break;
        }
        layer = std::move(next);
    }

    // Then the free search. Its queue is the last layer's boards that are new to the set, then
    // every node made after them, in the order they were made.
    SlideMemo memo(merges, MEMO_ENTRIES_MAX, &winCheck.Target());
    Expander<Keys> expander(layout, keys, memo, &winCheck.Target());
    ExpandAhead<Keys> ahead(expander);
    std::vector<uint32_t> firstLayer;
    if (!winner) {
        for (uint32_t id : layer) {
            if (store.Remember(id)) firstLayer.push_back(id);
        }
    }
    const auto freeStart = static_cast<uint32_t>(store.Size());
    // The queue's entry `head`, or NONE past its end as it stands.
    auto queued = [&](std::size_t head) {
        if (head < firstLayer.size()) return firstLayer[head];
        const std::size_t id = freeStart + (head - firstLayer.size());
        return id < store.Size() ? static_cast<uint32_t>(id) : NONE;
    };
    for (std::size_t head = 0; !winner; ++head) {
        const uint32_t id = queued(head);
        if (id == NONE) break;
        if (store.Size() >= options.MaxStates || (options.Cancel && options.Cancel->load(std::memory_order_relaxed))) {
            result.Status = SolveStatus::GAVE_UP;
            result.StatesSeen = store.Size();
            co_return result;
        }
        if (sliceLeft-- == 0) {
            co_await std::suspend_always{};
            sliceLeft = budget - 1;
        }
        ++result.StatesExplored;
        for (const Child<Keys>& c : ahead.Children(head, id, store, queued)) {
            uint32_t child = store.AddIfNew(c.Board, c.Hash, id, c.Block, c.Direction);
            if (child == NONE) continue;
            if (winCheck.Wins(c.Misses)) {
                winner = child;
                break;
            }
        }
    }
    result.StatesSeen = store.Size();
    if (!winner) co_return result;

    result.Status = SolveStatus::SOLVED;
    for (uint32_t n = *winner; store.Parent(n) != NONE; n = store.Parent(n)) {
        auto [block, dir] = store.Move(n);
        result.Moves.push_back({layout.Position(block), dir});
    }
    std::reverse(result.Moves.begin(), result.Moves.end());
    co_return result;
}

// The search over packed keys where the start board has them, else over its bytes.
SolveSlices Search(const ValueBoard& start, std::span<const std::optional<BlockType>> targetKinds,
                   const MergeLookup& merges, std::span<const TutorialStep> tutorial, const SolveOptions& options,
                   const std::size_t& budget) {
    if (PackedKeys(start.Layout(), start.Bytes()).Fits(start.Bytes())) return Search<PackedKeys>(start, targetKinds, merges, tutorial, options, budget);
    return Search<RawKeys>(start, targetKinds, merges, tutorial, options, budget);
}

}  // namespace

SolveResult Solve(const ValueBoard& start, std::span<const std::optional<BlockType>> targetKinds,
                  const MergeLookup& merges, std::span<const TutorialStep> tutorial, const SolveOptions& options) {
    const std::size_t whole = SIZE_MAX;
    SolveSlices search = Search(start, targetKinds, merges, tutorial, options, whole);
    search.Resume();
    return std::move(search.Result());
}

SolveInSlices::SolveInSlices(const ValueBoard& start, std::span<const std::optional<BlockType>> targetKinds,
                             const MergeLookup& merges, std::span<const TutorialStep> tutorial, const SolveOptions& options)
    : _start(start), _options(options),
      _search(std::make_unique<SolveSlices>(Search(_start, targetKinds, merges, tutorial, _options, _budget))) {}

SolveInSlices::~SolveInSlices() = default;

bool SolveInSlices::Step(std::size_t states) {
    if (!_search->Done()) {
        _budget = std::max<std::size_t>(states, 1);
        _search->Resume();
    }
    return _search->Done();
}

bool SolveInSlices::Done() const { return _search->Done(); }

const SolveResult& SolveInSlices::Result() const { return _search->Result(); }
