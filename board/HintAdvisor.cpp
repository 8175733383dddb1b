// From the live boards to the solver's value boards and back to a move.
#include "board/HintAdvisor.h"

#include <cmath>
#include <set>

#include "board/GridManager.h"
#include "board/LiveBoard.h"
#include "board/rules/Solver.h"
#include "board/rules/SwipeRules.h"

namespace {
// Enough for every shipped level many times over, small enough to answer within a frame or two.
constexpr std::size_t HINT_STATE_LIMIT = 2'000'000;

// Rounds to the nearest whole number, because a plain cast would turn a position of 2.9999 into 2
// instead of 3.
int Whole(float v) { return static_cast<int>(std::lround(v)); }
} // namespace

std::optional<HintSearch> PrepareHintSearch(const GridManager& grid, int movesCount) {
    const Board* game = grid.GameBoard();
    const Board* target = grid.TargetBoard();
    if (!game || !target || !grid.SharedShapes()) return std::nullopt;

    HintSearch search;
    search.shapes = grid.SharedShapes();
    Engine::Vector3 o = game->transform().Position();
    std::vector<GridSquare> tiles;
    for (const Tile* t : game->TilesList()) {
        Engine::Vector3 p = t->transform().Position();
        // Squares are counted from the board's own position: with the board at x = 10, a tile at x
        // = 13 is in column 3.
        tiles.push_back({Whole(p.x - o.x), Whole(p.z - o.z)});
    }
    // The layout refers to the shapes owned by `search`. Both live on the heap, so the reference
    // stays valid when the search is moved to a thread.
    search.layout = std::make_unique<BoardLayout>(grid.Width(), grid.Height(), BoardPoint{o.x, o.z}, tiles, *search.shapes);
    ValueBoard board(*search.layout);
    std::set<const Block*> placed;
    for (const BlockChild* cell : game->BlocksChildrenList()) {
        const Block* block = cell->Block();
        // The list holds cells, so a block of several cells comes up repeatedly; the set lets it
        // be placed only once.
        if (!block || !placed.insert(block).second) continue;
        Engine::Vector3 p = block->transform().Position();
        // One block that cannot be placed voids the whole search, rather than solving a board that
        // lacks it.
        if (!board.Place(block->Type(), Whole(p.x - o.x), Whole(p.z - o.z))) return std::nullopt;
    }
    search.squares = board.Bytes();

    auto ranked = KindsByRank(LiveBoard(*target));
    search.targetKinds.assign(ranked.begin(), ranked.end());
    search.merges = grid.Merges();
    const auto& steps = grid.TutorialSteps();
    // With three steps and a moves count of 1, the last two steps are passed on; from 3 upwards
    // none are.
    if (movesCount >= 0 && static_cast<size_t>(movesCount) < steps.size())
        search.tutorial.assign(steps.begin() + movesCount, steps.end());
    return search;
}

namespace {
// The hint a finished search gives.
Hint HintFrom(const SolveResult& result) {
    Hint hint;
    switch (result.Status) {
        case SolveStatus::SOLVED:
            hint.kind = Hint::Kind::MOVE;
            // Only the first move of the solution is used, so SOLVED must come with at least one
            // move; a board already won has its own status.
            hint.block = {result.Moves.front().Block.x, result.Moves.front().Block.z};
            hint.direction = result.Moves.front().Direction;
            break;
        case SolveStatus::UNWINNABLE: hint.kind = Hint::Kind::UNWINNABLE; break;
        case SolveStatus::ALREADY_WON: hint.kind = Hint::Kind::WON; break;
        case SolveStatus::GAVE_UP: hint.kind = Hint::Kind::NOT_FOUND; break;
    }
    return hint;
}

SolveOptions HintOptions(const std::atomic<bool>* cancel) {
    SolveOptions options;
    options.MaxStates = HINT_STATE_LIMIT;
    options.Cancel = cancel;
    return options;
}
} // namespace

Hint RunHintSearch(const HintSearch& search, const std::atomic<bool>* cancel) {
    ValueBoard board(*search.layout, search.squares);
    return HintFrom(Solve(board, search.targetKinds, search.merges, search.tutorial, HintOptions(cancel)));
}

// `_search` is declared before `_solve`, so it is filled first and destroyed last. The solver is
// built from the member because the parameter has already been moved from.
HintSearchInSlices::HintSearchInSlices(HintSearch search)
    : _search(std::move(search)),
      _solve(std::make_unique<SolveInSlices>(ValueBoard(*_search.layout, _search.squares), _search.targetKinds,
                                             _search.merges, _search.tutorial, HintOptions(nullptr))) {}

// Defined here because the header only declares SolveInSlices, and deleting it through the
// unique_ptr needs the complete type.
HintSearchInSlices::~HintSearchInSlices() = default;

bool HintSearchInSlices::Step(std::size_t states) { return _solve->Step(states); }

std::optional<Hint> HintSearchInSlices::Answer() const {
    if (!_solve->Done()) return std::nullopt;
    return HintFrom(_solve->Result());
}

Hint AdviseNextMove(const GridManager& grid, int movesCount) {
    std::optional<HintSearch> search = PrepareHintSearch(grid, movesCount);
    // A board that cannot be read as values gives the default hint, NOT_FOUND. Otherwise the whole
    // search runs on the calling thread before this returns.
    if (!search) return {};
    return RunHintSearch(*search);
}
