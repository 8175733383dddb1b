// The checks a shipped level must pass beyond loading: boards and tutorial that make sense,
// a level that can be won, and a stored par and solution that agree with the solver.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "board/Merge.h"
#include "board/level/Level.h"
#include "board/level/TemplateFile.h"
#include "board/rules/Solver.h"

// A loaded level's boards as value boards in world coordinates (game board at the origin,
// target board at Level::TargetOrigin()). Keeps a reference to the templates.
class LevelBoards {
public:
    LevelBoards(const Level& level, const BlockTemplates& templates);

    const ValueBoard& Game() const { return _game; }
    const ValueBoard& Target() const { return _target; }
    const std::vector<std::optional<BlockType>>& TargetKinds() const { return _targetKinds; }

private:
    std::unique_ptr<BoardLayout> _gameLayout;
    std::unique_ptr<BoardLayout> _targetLayout;
    ValueBoard _game;
    ValueBoard _target;
    std::vector<std::optional<BlockType>> _targetKinds;
};

// The fewest swipes that win, with the level's tutorial in force for the first moves unless
// `ignoreTutorial`.
SolveResult SolveLevel(const Level& level, const BlockTemplates& templates, const MergeLookup& merges,
                       bool ignoreTutorial = false, const SolveOptions& options = {});

// Plays swipes as the game does (picking the block at each point, the tutorial ignoring swipes
// it does not allow). On success, the number of moves counted.
struct ReplayResult {
    std::optional<std::string> Error;  // "<place>: <what>", without the file
    int Moves = 0;
};
ReplayResult ReplaySwipes(const Level& level, const BlockTemplates& templates, const MergeLookup& merges,
                          std::span<const LevelSwipe> swipes);

struct LevelReport {
    std::optional<std::string> Error;  // the first failed check, "<file>: <place>: <what>"
    SolveResult Solution;              // the solver's answer with the tutorial in force
};

// All checks, in order: target holes match the game board's; the tutorial names blocks that
// stand there at its step; the target is not matched already; the level can be won; the
// tutorial's steps are the first moves of a shortest solution; the par is present and equals
// the fewest moves; the stored solution is present, is carried out swipe by swipe and wins on
// its last swipe, in par moves.
LevelReport ValidateLevel(const Level& level, const BlockTemplates& templates, std::span<const Merge> table,
                          const SolveOptions& options = {});

// Par along the level order: a level's par may fall below the previous level's by at most this
// much (a breather after a hard stretch), never more. The shipped levels' test and `validate`
// both hold levels to it.
inline constexpr int PAR_MAY_FALL_BY = 2;
// The rule in words, as `validate` prints it.
std::string ParRuleText();
// The error for `par` following `previousPar`, or none when the step keeps the rule.
std::optional<std::string> CheckParStep(int previousPar, int par);
