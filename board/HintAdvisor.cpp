// From the live boards to the solver's value boards and back to a move.
#include "board/HintAdvisor.h"

#include <cmath>
#include <set>

#include "board/GridManager.h"
#include "board/LiveBoard.h"
#include "board/rules/Solver.h"
#include "board/rules/SwipeRules.h"
#include "board/rules/ValueBoard.h"

namespace {
// Enough for every shipped level many times over, small enough to answer within a frame or two.
constexpr std::size_t HINT_STATE_LIMIT = 2'000'000;

int Whole(float v) { return static_cast<int>(std::lround(v)); }
} // namespace

Hint AdviseNextMove(const GridManager& grid, int movesCount) {
    Hint hint;
    const Board* game = grid.GameBoard();
    const Board* target = grid.TargetBoard();
    const BlockShapes* shapes = grid.Shapes();
    if (!game || !target || !shapes) return hint;

    Engine::Vector3 o = game->transform().Position();
    std::vector<GridSquare> tiles;
    for (const Tile* t : game->TilesList()) {
        Engine::Vector3 p = t->transform().Position();
        tiles.push_back({Whole(p.x - o.x), Whole(p.z - o.z)});
    }
    BoardLayout layout(grid.Width(), grid.Height(), {o.x, o.z}, tiles, *shapes);
    ValueBoard board(layout);
    std::set<const Block*> placed;
    for (const BlockChild* cell : game->BlocksChildrenList()) {
        const Block* block = cell->Block();
        if (!block || !placed.insert(block).second) continue;
        Engine::Vector3 p = block->transform().Position();
        if (!board.Place(block->Type(), Whole(p.x - o.x), Whole(p.z - o.z))) return hint;
    }

    auto ranked = KindsByRank(LiveBoard(*target));
    std::vector<std::optional<BlockType>> targetKinds(ranked.begin(), ranked.end());
    std::span<const TutorialStep> tutorial;
    const auto& steps = grid.TutorialSteps();
    if (movesCount >= 0 && static_cast<size_t>(movesCount) < steps.size())
        tutorial = std::span<const TutorialStep>(steps).subspan(static_cast<size_t>(movesCount));
    SolveOptions options;
    options.MaxStates = HINT_STATE_LIMIT;
    SolveResult result = Solve(board, targetKinds, grid.Merges(), tutorial, options);
    switch (result.Status) {
        case SolveStatus::SOLVED:
            hint.kind = Hint::Kind::MOVE;
            hint.block = {result.Moves.front().Block.x, result.Moves.front().Block.z};
            hint.direction = result.Moves.front().Direction;
            break;
        case SolveStatus::UNWINNABLE: hint.kind = Hint::Kind::UNWINNABLE; break;
        case SolveStatus::ALREADY_WON: hint.kind = Hint::Kind::WON; break;
        case SolveStatus::GAVE_UP: hint.kind = Hint::Kind::NOT_FOUND; break;
    }
    return hint;
}
