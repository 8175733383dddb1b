// The breadth-first level solver: boards kept as packed words in one arena, deduplicated by an
// open-addressing hash set, with compact parent links to read the winning path back; the
// rules' slide answers remembered by the squares they read, so most swipes cost a short walk.
#include "board/rules/Solver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "board/rules/SlideMemo.h"
#include "board/rules/SolveSlices.h"
#include "board/rules/SolverStore.h"

namespace {

using namespace SolverDetail;

// The win check against bytes: the target's kind + 1 (0 for empty) on the square of each game
// tile rank the target has, compared with the kind field of the square's byte (every cell of
// a block carries its block's kind). Squares the target does not rank are masked out.
class WinCheck {
public:
    WinCheck(std::span<const uint8_t> gameByRank, std::span<const std::optional<BlockType>> targetKinds) {
        std::array<uint8_t, VALUE_BOARD_MAX_SQUARES> want{};
        std::array<uint8_t, VALUE_BOARD_MAX_SQUARES> mask{};
        _possible = gameByRank.size() >= targetKinds.size();
        for (std::size_t i = 0; i < targetKinds.size() && _possible; ++i) {
            const auto& k = targetKinds[i];
            if (k && (static_cast<int>(*k) < 0 || static_cast<int>(*k) >= BLOCK_TYPE_COUNT)) {
                _possible = false;  // no block on the game board is of a kind outside the enumeration
                break;
            }
            want[gameByRank[i]] = k ? static_cast<uint8_t>(static_cast<int>(*k) + 1) : uint8_t{0};
            mask[gameByRank[i]] = 31;
        }
        for (std::size_t i = 0; i < WORDS_MAX; ++i) {
            _want[i] = WordAt(want.data(), i);
            _mask[i] = WordAt(mask.data(), i);
        }
    }

    bool Wins(const Bytes& board) const {
        if (!_possible) return false;
        uint64_t diff = 0;
        for (std::size_t i = 0; i < WORDS_MAX; ++i) diff |= (WordAt(board.data(), i) & _mask[i]) ^ _want[i];
        return diff == 0;
    }

private:
    std::array<uint64_t, WORDS_MAX> _want{};
    std::array<uint64_t, WORDS_MAX> _mask{};
    bool _possible = true;
};

constexpr SwipeDirection DIRECTIONS[] = {SwipeDirection::LEFT, SwipeDirection::RIGHT, SwipeDirection::UP, SwipeDirection::DOWN};

// The search, suspended whenever `budget` boards have been explored since it last went on (a
// budget that never runs out searches in one go).
SolveSlices Search(const ValueBoard& start, std::span<const std::optional<BlockType>> targetKinds,
                   const MergeLookup& merges, std::span<const TutorialStep> tutorial, const SolveOptions& options,
                   const std::size_t& budget) {
    std::size_t sliceLeft = budget;
    const BoardLayout& layout = start.Layout();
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

    StateStore store(layout.Squares());
    Bytes squares{};
    Bytes after{};
    std::optional<uint32_t> winner;

    // The tutorial's moves, layer by layer: every board its steps allow, a no-move swipe included.
    std::vector<uint32_t> layer{store.Add(start.Bytes(), NONE, 0, SwipeDirection::LEFT)};
    for (std::size_t s = 0; s < tutorial.size() && !winner && !layer.empty(); ++s) {
        std::vector<uint32_t> next;
        for (uint32_t id : layer) {
            store.Load(id, squares);
            ValueBoard board(layout, squares);
            ++result.StatesExplored;
            for (auto block : board.Blocks()) {
                for (SwipeDirection dir : DIRECTIONS) {
                    if (!TutorialAllows(tutorial[s], board.BlockPosition(block), dir)) continue;
                    auto slide = ResolveSlide(board, block, dir, merges);
                    if (!ApplyTo(board, block, slide, after)) continue;
                    uint32_t child = store.Add(after, id, block, dir);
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

    // Then the free search.
    SlideMemo memo(merges, MEMO_NODES_MAX);
    struct Child {
        Bytes Board;
        uint32_t Tag;
        uint8_t Block;
        SwipeDirection Direction;
    };
    std::vector<Child> children(VALUE_BOARD_MAX_SQUARES * 4);  // a board has at most one block per square
    struct Queued {
        uint32_t Id;
        uint32_t Tag;
    };
    std::vector<Queued> queue;
    if (!winner) {
        for (uint32_t id : layer) {
            if (store.Remember(id)) queue.push_back({id, store.TagOfNode(id)});
        }
    }
    const auto squareCount = static_cast<std::size_t>(layout.Squares());
    for (std::size_t head = 0; head < queue.size() && !winner; ++head) {
        if (store.Size() >= options.MaxStates || (options.Cancel && options.Cancel->load(std::memory_order_relaxed))) {
            result.Status = SolveStatus::GAVE_UP;
            result.StatesSeen = store.Size();
            co_return result;
        }
        if (sliceLeft-- == 0) {
            co_await std::suspend_always{};
            sliceLeft = budget - 1;
        }
        const auto [id, tag] = queue[head];
        store.Load(id, squares);
        const ValueBoard board(layout, squares);
        ++result.StatesExplored;
        // Every board one swipe away first, so the set's memory for all of them is fetched at
        // once; then they are taken in swipe order, as one at a time would. The blocks are
        // met in grid order, as Blocks() lists them: eight squares at a time, only the filled
        // ones looked at.
        std::size_t childCount = 0;
        for (std::size_t w = 0; w * 8 < squareCount; ++w) {
            constexpr uint64_t LOW7 = 0x7F7F7F7F7F7F7F7Full;
            const uint64_t word = WordAt(squares.data(), w);
            uint64_t filled = (((word & LOW7) + LOW7) | word) & ~LOW7;  // the top bit of each nonzero byte
            for (; filled; filled &= filled - 1) {
                const std::size_t s = w * 8 + static_cast<std::size_t>(std::countr_zero(filled)) / 8;
                if (s >= squareCount || !layout.IsAnchorByte(squares[s])) continue;
                const auto block = static_cast<ValueBoard::BlockId>(s);
                for (SwipeDirection dir : DIRECTIONS) {
                    const SlideMemo::Leaf& leaf = memo.Slide(board, block, dir);
                    if (leaf.Outcome == SlideOutcome::NOTHING_MOVED || !leaf.Applies) continue;
                    Child& c = children[childCount];
                    c.Board = squares;
                    uint32_t childTag = tag;
                    const SlideMemo::Write* writes = memo.Writes(leaf);
                    for (std::size_t i = 0; i < leaf.WriteCount; ++i) {
                        const auto [square, value] = writes[i];
                        childTag = store.Rekeyed(childTag, square, squares[square], value);
                        c.Board[square] = value;
                    }
#ifndef NDEBUG
                    Bytes check{};
                    const bool applies = ApplyTo(board, block, ResolveSlide(board, block, dir, merges), check);
                    assert(applies && check == c.Board && "a remembered change is the one ApplyTo makes");
                    assert(childTag == store.TagOf(c.Board) && "a child's tag follows from its parent's");
#endif
                    ++childCount;
                    c.Tag = childTag;
                    c.Block = block;
                    c.Direction = dir;
                    store.PrefetchHome(c.Tag);
                }
            }
        }
        for (std::size_t i = 0; i < childCount; ++i) store.PrefetchBoard(children[i].Tag);
        for (std::size_t i = 0; i < childCount; ++i) {
            const Child& c = children[i];
            uint32_t child = store.AddIfNew(c.Board, c.Tag, id, c.Block, c.Direction);
            if (child == NONE) continue;
            if (wins(c.Board)) {
                winner = child;
                break;
            }
            queue.push_back({child, c.Tag});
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
