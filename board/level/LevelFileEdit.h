// Writing a found solution into a level file's text: the "Solution" and "Par" members are
// replaced where they stand (or added at the end), and every other byte of the file is kept, so
// the boards stay drawn as rows and the change diffs as two members.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "board/rules/Solver.h"

struct LevelFileEdit {
    std::optional<std::string> Text;   // the new file text
    std::optional<std::string> Error;  // why the text could not be edited
};

// `text` must hold one JSON object (a level file). `moves` is the solution; the par is its length.
LevelFileEdit WithSolution(std::string_view text, std::span<const SolverMove> moves);

// Replaces `file` with `text` through a temporary file beside it, so that a failed write leaves
// the old file whole. The error names the file.
std::optional<std::string> ReplaceFileText(const std::string& file, const std::string& text);
