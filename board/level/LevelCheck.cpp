// Validation of a loaded level against the rules and the solver.
#include "board/level/LevelCheck.h"

#include <algorithm>
#include <cassert>
#include <sstream>

namespace {

// Decides whether a loaded level is fit to play and explains the first thing that is wrong.
// ValidateLevel compares the two boards' holes, requires the target photo, walks the tutorial,
// runs the solver, and then holds the par and the stored solution against the solver's result.
// LevelBoards turns the level's piece lists into boards for the rules; SolveLevel and ReplaySwipes
// each build their own, so their runs share no board state. CheckParStep compares the pars of two
// neighbouring levels.
std::string PointText(float x, float z) {
    std::ostringstream s;
    s << "(" << x << ", " << z << ")";
    return s.str();
}

std::string SwipeText(const LevelSwipe& s) {
    std::ostringstream out;
    out << s.X << " " << s.Z << " " << SwipeDirectionName(s.Direction);
    return out.str();
}

// Adds a plain s unless n is 1, so 0 gives "0 moves"; it suits only words with a regular plural.
std::string Plural(std::size_t n, const char* word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

// The first square where the boards differ in having a tile, as "<board> row r, column c: ...".
std::optional<std::string> HolesDiffer(const Level& level) {
    auto has = [](const LevelBoard& b, int x, int z) {
        return std::find(b.Tiles.begin(), b.Tiles.end(), GridSquare{x, z}) != b.Tiles.end();
    };
    for (int r = 0; r < level.Height; ++r) {
        for (int c = 0; c < level.Width; ++c) {
            // Rows are drawn from the top while z grows upwards: with Height 6, row 0 is z = 5 and
            // row 5 is z = 0. The message counts rows and columns from 1.
            int z = level.Height - 1 - r;
            bool g = has(level.Game, c, z), t = has(level.Target, c, z);
            if (g == t) continue;
            return "target board row " + std::to_string(r + 1) + ", column " + std::to_string(c + 1) +
                   (t ? ": a tile where the game board has a hole" : ": a hole where the game board has a tile");
        }
    }
    return std::nullopt;
}

bool HasBlockAt(const ValueBoard& board, Engine::Vector2 p) {
    for (auto b : board.Blocks()) {
        // Compares with the block's anchor exactly, so a point over another of its cells does not
        // count.
        if (board.BlockPosition(b) == BoardPoint{p.x, p.y}) return true;
    }
    return false;
}

// Every position of every step names a block on every board the earlier steps can lead to.
std::optional<std::string> TutorialNamesBlocks(const Level& level, const ValueBoard& start, const MergeLookup& merges) {
    // Holds the distinct boards that the steps so far can lead to. It begins with the start board,
    // and each step replaces it with the boards its allowed swipes produce.
    std::vector<ValueBoard> layer{start};
    for (std::size_t s = 0; s < level.Tutorial.size(); ++s) {
        const TutorialStep& step = level.Tutorial[s];
        std::vector<ValueBoard> next;
        for (const ValueBoard& board : layer) {
            for (const auto& p : step.SwipePositions) {
                if (!HasBlockAt(board, p)) {
                    return "tutorial step " + std::to_string(s + 1) + ": no block stands at " + PointText(p.x, p.y) +
                           (s == 0 ? "" : " after the earlier steps");
                }
            }
            for (auto block : board.Blocks()) {
                if (!TutorialAllows(step, board.BlockPosition(block), step.SwipeDirection)) continue;
                auto after = Apply(board, block, ResolveSlide(board, block, step.SwipeDirection, merges));
                // A swipe whose merged block does not fit gives no board and is dropped. Equal
                // boards are kept once, which stops the layer from growing when different swipes
                // end in the same position.
                if (after && std::find(next.begin(), next.end(), *after) == next.end()) next.push_back(*after);
            }
        }
        layer = std::move(next);
    }
    return std::nullopt;
}

}  // namespace

// Members are initialised in the order the class declares them, so both layouts have to be
// declared before the boards, whose initialisers dereference them.
LevelBoards::LevelBoards(const Level& level, const BlockTemplates& templates)
    : _gameLayout(std::make_unique<BoardLayout>(level.Width, level.Height, level.GameOrigin(), level.Game.Tiles, templates.Shapes)),
      _targetLayout(std::make_unique<BoardLayout>(level.Width, level.Height, level.TargetOrigin(), level.Target.Tiles, templates.Shapes)),
      _game(*_gameLayout),
      _target(*_targetLayout) {
    for (const LevelPiece& p : level.Game.Pieces) {
        // Place stays outside the assert because the assert's expression is not evaluated when
        // NDEBUG is defined, and the pieces must still be placed.
        [[maybe_unused]] bool placed = _game.Place(p.Kind, p.X, p.Z);
        assert(placed && "the level loader checks that every piece fits its board");
    }
    for (const LevelPiece& p : level.Target.Pieces) {
        [[maybe_unused]] bool placed = _target.Place(p.Kind, p.X, p.Z);
        assert(placed && "the level loader checks that every piece fits its board");
    }
    // The target is reduced to its kinds in rank order; this list is what the solver and the
    // replay compare a board with.
    for (auto k : KindsByRank(_target)) _targetKinds.push_back(k);
}

SolveResult SolveLevel(const Level& level, const BlockTemplates& templates, const MergeLookup& merges, bool ignoreTutorial,
                       const SolveOptions& options) {
    LevelBoards boards(level, templates);
    std::span<const TutorialStep> tutorial;
    // Left empty when the tutorial is ignored, so the solver is given no steps to obey.
    if (!ignoreTutorial) tutorial = level.Tutorial;
    return Solve(boards.Game(), boards.TargetKinds(), merges, tutorial, options);
}

ReplayResult ReplaySwipes(const Level& level, const BlockTemplates& templates, const MergeLookup& merges,
                          std::span<const LevelSwipe> swipes) {
    LevelBoards boards(level, templates);
    ValueBoard board = boards.Game();
    const auto ranked = TilesByRank(board);
    // A view into `ranked`, which therefore has to be a named local that lives as long as the
    // loop. The ranking is computed once and reused for each win test.
    const std::span<const uint8_t> byRank(ranked.begin(), ranked.size());
    ReplayResult r;
    bool won = false;
    for (std::size_t i = 0; i < swipes.size(); ++i) {
        const LevelSwipe& s = swipes[i];
        const std::string place = "solution swipe " + std::to_string(i + 1) + " (" + SwipeText(s) + ")";
        // Swipes after the win are an error. Here i counts from 0, so it equals the 1-based number
        // of the swipe before: with i = 3, swipe 4 is refused because swipe 3 had won.
        if (won) {
            r.Error = place + ": the level was already won by swipe " + std::to_string(i);
            return r;
        }
        auto cell = PickCell(board, {s.X, s.Z});
        if (!cell) {
            r.Error = place + ": no block at that point";
            return r;
        }
        auto block = board.BlockOf(*cell);
        // r.Moves is the number of swipes already made and so the index of the current tutorial
        // step; IsTutorialStep is tested first to guard that index.
        if (IsTutorialStep(r.Moves, level.Tutorial.size()) &&
            !TutorialAllows(level.Tutorial[static_cast<size_t>(r.Moves)], board.BlockPosition(block), s.Direction)) {
            r.Error = place + ": ignored by tutorial step " + std::to_string(r.Moves + 1);
            return r;
        }
        // Counted before the slide is resolved, so a swipe that moves nothing still costs a move
        // and uses up a tutorial step.
        ++r.Moves;
        auto slide = ResolveSlide(board, block, s.Direction, merges);
        auto after = Apply(board, block, slide);
        if (!after) {
            r.Error = place + ": the merged block does not fit on the board";
            return r;
        }
        board = *after;
        // The win test needs something to have moved, so an idle swipe on a board that already
        // matches does not win.
        won = slide.Outcome != SlideOutcome::NOTHING_MOVED && MatchesByRank(board, byRank, boards.TargetKinds());
    }
    // An empty list of swipes ends here too, as "0 swipes".
    if (!won) r.Error = "Solution: does not win the level (" + Plural(swipes.size(), "swipe") + ")";
    return r;
}

LevelReport ValidateLevel(const Level& level, const BlockTemplates& templates, std::span<const Merge> table,
                          const SolveOptions& options) {
    LevelReport report;
    // Returns a copy of the report, so a failure found after the solver has run still carries its
    // Solution.
    auto fail = [&](const std::string& what) {
        report.Error = level.File + ": " + what;
        return report;
    };
    const MergeLookup merges(table);
    LevelBoards boards(level, templates);

    if (auto e = HolesDiffer(level)) return fail(*e);
    if (!level.TargetDressing.Photo) return fail("Dressing.TargetBoard: the target board is framed by a BoardPhoto");
    if (auto e = TutorialNamesBlocks(level, boards.Game(), merges)) return fail(*e);

    report.Solution = Solve(boards.Game(), boards.TargetKinds(), merges, level.Tutorial, options);
    const SolveResult& best = report.Solution;
    switch (best.Status) {
        case SolveStatus::ALREADY_WON: return fail("game board: it already matches the target board");
        case SolveStatus::UNWINNABLE: return fail("the level cannot be won (" + Plural(best.StatesSeen, "board") + " searched)");
        case SolveStatus::GAVE_UP: return fail("the solver gave up after " + Plural(best.StatesSeen, "board"));
        case SolveStatus::SOLVED: break;
    }
    // The fewest moves with the tutorial's steps obeyed; the par is measured against this number.
    const int fewest = static_cast<int>(best.Moves.size());
    if (!level.Tutorial.empty()) {
        SolveResult free = Solve(boards.Game(), boards.TargetKinds(), merges, {}, options);
        // Only a strictly shorter free solution fails the tutorial: 6 moves with it and 5 without
        // is an error, 6 and 6 is not. A free search that gives up proves nothing shorter, so the
        // level goes on to the next checks.
        if (free.Status == SolveStatus::SOLVED && free.Moves.size() < best.Moves.size()) {
            return fail("Tutorial: its steps are not the first moves of a shortest solution (" + Plural(best.Moves.size(), "move") +
                        " with them, " + Plural(free.Moves.size(), "move") + " without)");
        }
    }
    if (!level.Par) return fail("Par: missing (the fewest moves are " + std::to_string(fewest) + ")");
    // With the check below, this makes the par equal to the fewest moves: if that is 7, both 8 and
    // 6 fail, each with its own message.
    if (*level.Par > fewest) {
        return fail("Par: " + std::to_string(*level.Par) + " is beaten, the level is won in " + Plural(fewest, "move"));
    }
    if (*level.Par < fewest) {
        return fail("Par: " + std::to_string(*level.Par) + " is fewer than the fewest moves, " + std::to_string(fewest));
    }
    if (level.Solution.empty()) return fail("Solution: missing");
    // The replay applies the tutorial as well, so a stored solution has to follow its steps.
    ReplayResult replay = ReplaySwipes(level, templates, merges, level.Solution);
    if (replay.Error) return fail(*replay.Error);
    // A solution can win and still take more moves than the par, so the count is checked
    // separately.
    if (replay.Moves != *level.Par) {
        return fail("Solution: takes " + Plural(replay.Moves, "move") + ", the par is " + std::to_string(*level.Par));
    }
    return report;
}

std::string ParRuleText() {
    // Uses the same constant as CheckParStep, which keeps the printed rule and the check in
    // agreement.
    return "each level's par is at least the previous level's par minus " + std::to_string(PAR_MAY_FALL_BY);
}

std::optional<std::string> CheckParStep(int previousPar, int par) {
    // The limit itself is allowed: if the permitted fall were 2, a par of 7 after 9 would pass, as
    // 7 + 2 >= 9, and 6 would fail.
    if (par + PAR_MAY_FALL_BY >= previousPar) return std::nullopt;
    return "Par: " + std::to_string(par) + " falls more than " + std::to_string(PAR_MAY_FALL_BY) +
           " below the previous level's " + std::to_string(previousPar);
}
