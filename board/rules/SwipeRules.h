// The rules of one swipe, written once over the SwipeBoard interface: picking the touched
// cell, the cell-by-cell slide with its merge stop, the win check and the tutorial match.
//
// Sections: tiles and picking; the slide; the win check; the tutorial.
//
// Every function here only reads the board and returns a plain result; the caller (the live
// grid, or the solver through ValueBoard) applies it.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>

#include "board/SwipeDirection.h"
#include "board/rules/MergeRules.h"
#include "board/rules/SmallList.h"
#include "board/rules/SwipeBoard.h"
#include "board/rules/TutorialStep.h"

// The most cells a block may have; the template loader holds every template to it.
inline constexpr std::size_t BLOCK_MAX_CELLS = 8;

// The default greatest distance on each axis between a touch and the centre of the cell it takes.
inline constexpr float DEFAULT_TOUCH_AREA_LIMIT = 0.95f;

// ---------------------------------------------------------------------------------------------
// Tiles and picking.
//
// GetTileAtPosition returns the first tile of TilesList whose position lies within 0.00001 of
// the point (squared distance below 1e-10), or none. PickCell scans BlocksChildrenList for the
// cell nearest the touch by |dx| + |dz|; among cells at equal distance the later one wins. When
// that cell lies farther than `limit` from the touch on either axis nothing is taken, even if
// another cell would be within the limit; a difference equal to the limit still takes it.

template <SwipeBoard B>
std::optional<typename B::TileId> GetTileAtPosition(const B& board, BoardPoint p) {
    if constexpr (requires { { board.FindTileAt(p) } -> std::same_as<std::optional<typename B::TileId>>; }) {
        return board.FindTileAt(p);
    } else {
        const std::size_t n = board.TileCount();
        for (std::size_t i = 0; i < n; ++i) {
            auto t = board.TileAt(i);
            BoardPoint q = board.TilePosition(t);
            float dx = q.x - p.x;
            float dz = q.z - p.z;
            if (dx * dx + dz * dz < 1e-10f) return t;
        }
        return std::nullopt;
    }
}

template <SwipeBoard B>
std::optional<typename B::CellId> PickCell(const B& board, BoardPoint touch, float limit = DEFAULT_TOUCH_AREA_LIMIT) {
    const std::size_t n = board.CellCount();
    std::optional<typename B::CellId> best;
    float bestDistance = 0;
    for (std::size_t i = 0; i < n; ++i) {
        auto c = board.CellAt(i);
        BoardPoint p = board.CellPosition(c);
        float d = std::fabs(p.x - touch.x) + std::fabs(p.z - touch.z);
        if (!best || !(bestDistance < d)) {
            best = c;
            bestDistance = d;
        }
    }
    if (!best) return std::nullopt;
    BoardPoint p = board.CellPosition(*best);
    if (std::fabs(p.z - touch.z) > limit || std::fabs(p.x - touch.x) > limit) return std::nullopt;
    return best;
}

// ---------------------------------------------------------------------------------------------
// The slide.
//
// ResolveSlide works out how far `block` slides in `direction` and whether it merges, exactly as
// the grid carries it out: the block's cells are examined leading edge first (a stable ascending
// sort of BlocksChildren by x for LEFT, by z for DOWN; the reverse of that sort for RIGHT and
// UP), one cell step at a time against the tile links as they were before the swipe. A step is
// taken when every cell found a free tile or one of the block's own; the first cell that runs
// into a block with a merge rule records the merge and ends the slide.
//
// Outcomes:
//   MOVED           the block advanced at least one cell: NextTiles holds the tile of every cell;
//                   when Merge is set too, the block merges with Merge->Other after the slide.
//   MERGED_AT_ONCE  the very first step ran into a mergeable block: merge without a slide.
//   NOTHING_MOVED   nothing changes (the game still counts the move).

enum class SlideOutcome { NOTHING_MOVED, MOVED, MERGED_AT_ONCE };

inline constexpr BoardPoint StepOf(SwipeDirection d) {
    switch (d) {
        case SwipeDirection::LEFT: return {-1, 0};
        case SwipeDirection::RIGHT: return {1, 0};
        case SwipeDirection::UP: return {0, 1};
        case SwipeDirection::DOWN: return {0, -1};
    }
    return {0, 0};
}

template <SwipeBoard B>
struct MergeHit {
    BlockType Result;                  // the first matching rule's result kind
    typename B::TileId PossibleTile;   // the tile under the other block's cell
    typename B::BlockId Other;         // the block run into (the merge's `second`)
};

template <SwipeBoard B>
struct SlideResult {
    SlideOutcome Outcome = SlideOutcome::NOTHING_MOVED;
    // One entry per cell of the block, in its BlocksChildren order; filled only for MOVED.
    FixedList<typename B::TileId, BLOCK_MAX_CELLS> NextTiles;
    std::optional<MergeHit<B>> Merge;
};

template <SwipeBoard B>
SlideResult<B> ResolveSlide(const B& board, typename B::BlockId block, SwipeDirection direction,
                            const MergeLookup& merges) {
    using CellId = typename B::CellId;
    using TileId = typename B::TileId;

    const std::size_t count = board.BlockCellCount(block);
    assert(count <= BLOCK_MAX_CELLS && "a block has at most BLOCK_MAX_CELLS cells, as its template does");
    const std::size_t n = count <= BLOCK_MAX_CELLS ? count : BLOCK_MAX_CELLS;
    const bool alongX = direction == SwipeDirection::LEFT || direction == SwipeDirection::RIGHT;
    std::array<CellId, BLOCK_MAX_CELLS> cells{};
    std::array<float, BLOCK_MAX_CELLS> keys{};
    std::array<std::size_t, BLOCK_MAX_CELLS> order{};
    std::array<TileId, BLOCK_MAX_CELLS> next{};  // nextTiles, by index into `cells`; valid once `advanced`
    std::array<TileId, BLOCK_MAX_CELLS> trial{};
    std::array<bool, BLOCK_MAX_CELLS> inTrial{};
    for (std::size_t i = 0; i < n; ++i) {
        cells[i] = board.BlockCellAt(block, i);
        BoardPoint p = board.CellPosition(cells[i]);
        keys[i] = alongX ? p.x : p.z;
        order[i] = i;
        next[i] = board.TileOf(cells[i]);
    }
    // Stable insertion sort: a block has a handful of cells, and std::stable_sort would allocate.
    for (std::size_t i = 1; i < n; ++i) {
        for (std::size_t j = i; j > 0 && keys[order[j]] < keys[order[j - 1]]; --j) std::swap(order[j], order[j - 1]);
    }
    if (direction == SwipeDirection::RIGHT || direction == SwipeDirection::UP) std::reverse(order.begin(), order.begin() + n);

    const BoardPoint step = StepOf(direction);
    const BlockType kind = board.Kind(block);

    SlideResult<B> result;
    bool advanced = false;

    // Each step moves every cell one tile on, so a slide ends within as many steps as there are tiles.
    for (std::size_t guard = 0; guard <= board.TileCount(); ++guard) {
        inTrial.fill(false);
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t i = order[k];
            const TileId current = next[i];  // the cell's own tile until the block has advanced
            auto possible = GetTileAtPosition(board, board.TilePosition(current) + step);
            if (!possible) continue;
            auto occupant = board.CellOnTile(*possible);
            if (!occupant || board.BlockOf(*occupant) == block) {
                trial[i] = *possible;
                inTrial[i] = true;
                continue;
            }
            auto other = board.BlockOf(*occupant);
            if (auto merged = merges.Find(board.Kind(other), kind)) {
                result.Merge = MergeHit<B>{*merged, *possible, other};
                break;
            }
        }
        // The step counts when the trial holds as many distinct tiles as the block has cells.
        std::size_t distinct = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (!inTrial[i]) continue;
            bool seen = false;
            for (std::size_t j = 0; j < i && !seen; ++j) seen = inTrial[j] && trial[j] == trial[i];
            if (!seen) ++distinct;
        }
        if (distinct != n || result.Merge) break;
        for (std::size_t i = 0; i < n; ++i) next[i] = trial[i];
        advanced = true;
    }

    if (advanced && n > 0) {
        result.Outcome = SlideOutcome::MOVED;
        for (std::size_t i = 0; i < n; ++i) result.NextTiles.push_back(next[i]);
    } else if (result.Merge) {
        result.Outcome = SlideOutcome::MERGED_AT_ONCE;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// The win check.
//
// Both boards' TilesList are ordered by world x, then world z (stable), and the kinds on the
// tiles are compared rank by rank over the target's tile count: the level is won when each pair
// holds the same kind or both are empty. Cells correspond by place within their board, so the
// target may stand anywhere. A game board with fewer tiles than the target never wins.

template <SwipeBoard B>
std::optional<BlockType> KindOnTile(const B& board, typename B::TileId t) {
    auto cell = board.CellOnTile(t);
    if (!cell) return std::nullopt;
    return board.Kind(board.BlockOf(*cell));
}

template <SwipeBoard B>
SmallList<typename B::TileId, 64> TilesByRank(const B& board) {
    SmallList<typename B::TileId, 64> tiles;
    const std::size_t n = board.TileCount();
    for (std::size_t i = 0; i < n; ++i) tiles.push_back(board.TileAt(i));
    std::stable_sort(tiles.begin(), tiles.end(), [&](const auto& a, const auto& b) {
        BoardPoint p = board.TilePosition(a);
        BoardPoint q = board.TilePosition(b);
        return p.x < q.x || (p.x == q.x && p.z < q.z);
    });
    return tiles;
}

// The kinds on a board's tiles by rank: what the game board is compared against.
template <SwipeBoard B>
SmallList<std::optional<BlockType>, 64> KindsByRank(const B& board) {
    SmallList<std::optional<BlockType>, 64> kinds;
    for (const auto& t : TilesByRank(board)) kinds.push_back(KindOnTile(board, t));
    return kinds;
}

// The comparison itself, for callers that rank the game board's tiles once (its tiles never
// move) and the target's kinds once (the target never changes).
template <SwipeBoard B>
bool MatchesByRank(const B& game, std::span<const typename B::TileId> gameByRank,
                   std::span<const std::optional<BlockType>> targetKinds) {
    if (gameByRank.size() < targetKinds.size()) return false;
    for (std::size_t i = 0; i < targetKinds.size(); ++i) {
        if (KindOnTile(game, gameByRank[i]) != targetKinds[i]) return false;
    }
    return true;
}

template <SwipeBoard G, SwipeBoard T>
bool CheckWin(const G& game, const T& target) {
    auto gameTiles = TilesByRank(game);
    auto targetKinds = KindsByRank(target);
    return MatchesByRank(game, std::span<const typename G::TileId>(gameTiles.begin(), gameTiles.size()),
                         std::span<const std::optional<BlockType>>(targetKinds.begin(), targetKinds.size()));
}

// ---------------------------------------------------------------------------------------------
// The tutorial.
//
// While fewer moves have been made than there are steps, the step at index MovesCount is in
// force and only a swipe it allows is carried out: the direction equals the step's and the
// swiped block's own position is one of the step's positions, both coordinates exactly equal.

inline bool IsTutorialStep(int movesCount, std::size_t stepCount) {
    return movesCount >= 0 && static_cast<std::size_t>(movesCount) < stepCount;
}

inline bool TutorialAllows(const TutorialStep& step, BoardPoint blockPosition, SwipeDirection direction) {
    if (direction != step.SwipeDirection) return false;
    for (const auto& p : step.SwipePositions) {
        if (p.x == blockPosition.x && p.y == blockPosition.z) return true;
    }
    return false;
}
