// The next move of a shortest win from the board as it stands, worked out by the level
// solver over the same swipe rules the grid plays by.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "board/SwipeDirection.h"
#include "board/rules/BlockShapes.h"
#include "board/rules/MergeRules.h"
#include "board/rules/TutorialStep.h"
#include "board/rules/ValueBoard.h"
#include "platform/engine/Math.h"

class GridManager;

struct Hint {
    enum class Kind {
        MOVE,        // swipe the block at `block` towards `direction`
        UNWINNABLE,  // no sequence of swipes wins any more (an irreversible merge was made)
        WON,         // the board already matches the order
        NOT_FOUND,   // the search gave up (or was cancelled) before finding an answer
    };
    Kind kind = Kind::NOT_FOUND;
    Engine::Vector2 block;  // the block's own position (world x, z)
    SwipeDirection direction = SwipeDirection::LEFT;
};

// Everything a search needs, copied out of the live boards, so that it can run on any thread
// while the scene goes on changing.
struct HintSearch {
    std::shared_ptr<const BlockShapes> shapes;
    std::unique_ptr<BoardLayout> layout;  // keeps `shapes` by reference
    ValueBoard::Squares squares{};
    std::vector<std::optional<BlockType>> targetKinds;
    MergeLookup merges;
    std::vector<TutorialStep> tutorial;  // the steps still in force
};

// The search for the grid's board as it stands; none when the board cannot be read as values.
// `movesCount` decides which tutorial steps are still in force. Main thread.
std::optional<HintSearch> PrepareHintSearch(const GridManager& grid, int movesCount);
// Runs the search; `cancel`, when set, stops it early with NOT_FOUND. Any thread.
Hint RunHintSearch(const HintSearch& search, const std::atomic<bool>* cancel = nullptr);

// The same search a slice at a time on the calling thread, for a frame loop that may start no
// worker thread: each Step explores a bounded number of boards.
class SolveInSlices;
class HintSearchInSlices {
public:
    explicit HintSearchInSlices(HintSearch search);
    ~HintSearchInSlices();
    HintSearchInSlices(const HintSearchInSlices&) = delete;
    HintSearchInSlices& operator=(const HintSearchInSlices&) = delete;

    // Explores up to `states` more boards; true once Answer() has the hint.
    bool Step(std::size_t states);
    std::optional<Hint> Answer() const;

private:
    HintSearch _search;
    std::unique_ptr<SolveInSlices> _solve;
};

Hint AdviseNextMove(const GridManager& grid, int movesCount);
