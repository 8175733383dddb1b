// The level tool's commands, callable from its main and from tests: validate, solve, table.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// Runs the tool with its arguments (without the program name), writing to `out` and `err`.
// Returns the exit code: 0 success, 1 a level or data file failed, 2 bad arguments.
int RunLevelTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
