// Breadth-first search over value boards for the fewest swipes that win a level.
//
// Only swipes that change the board are tried: in the game a swipe whose block does not move
// still counts as a move, so it can never be part of a shortest solution. The tutorial is the
// exception: while its steps are in force the game carries out only the swipes they allow, and
// counts each even when nothing moves, so the first moves searched are exactly those.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "board/rules/MergeRules.h"
#include "board/rules/TutorialStep.h"
#include "board/rules/ValueBoard.h"

struct SolverMove {
    BoardPoint Block;  // the swiped block's own position, a point that picks it
    SwipeDirection Direction = SwipeDirection::LEFT;
    bool operator==(const SolverMove&) const = default;
};

enum class SolveStatus {
    SOLVED,       // Moves is a shortest winning sequence
    ALREADY_WON,  // the start board already matches the target
    UNWINNABLE,   // every reachable board was searched and none wins
    GAVE_UP,      // the state limit was reached first
};

struct SolveResult {
    SolveStatus Status = SolveStatus::UNWINNABLE;
    std::vector<SolverMove> Moves;
    std::size_t StatesExplored = 0;  // boards whose swipes were tried
    std::size_t StatesSeen = 0;      // distinct boards reached
};

struct SolveOptions {
    std::size_t MaxStates = 20'000'000;  // distinct boards kept before giving up
    // When set, another thread may ask the search to stop; it then gives up (GAVE_UP).
    const std::atomic<bool>* Cancel = nullptr;
};

// `targetKinds` are the target board's kinds by rank (KindsByRank); `tutorial` the steps in
// force for the first moves. The start board's layout must outlive the call.
SolveResult Solve(const ValueBoard& start, std::span<const std::optional<BlockType>> targetKinds,
                  const MergeLookup& merges, std::span<const TutorialStep> tutorial = {}, const SolveOptions& options = {});

class SolveSlices;

// The same search run a slice at a time on the caller's thread, for a caller that may not wait
// for the whole of it (a frame loop without worker threads). Its answer is Solve's. `targetKinds`,
// `merges`, `tutorial` and the start board's layout must outlive it; dropping it mid-search
// stops the search.
class SolveInSlices {
public:
    SolveInSlices(const ValueBoard& start, std::span<const std::optional<BlockType>> targetKinds,
                  const MergeLookup& merges, std::span<const TutorialStep> tutorial = {}, const SolveOptions& options = {});
    ~SolveInSlices();
    SolveInSlices(const SolveInSlices&) = delete;
    SolveInSlices& operator=(const SolveInSlices&) = delete;

    // Explores up to `states` more boards (one at least); true once Result() is the answer.
    bool Step(std::size_t states);
    bool Done() const;
    const SolveResult& Result() const;

private:
    ValueBoard _start;
    SolveOptions _options;
    std::size_t _budget = 1;
    std::unique_ptr<SolveSlices> _search;
};
