// The game's entry point: a window by default, or the headless playtest.
#include <iostream>
#include <string>
#include <vector>

#include "app/game/HeadlessRun.h"
#include "app/game/Options.h"
#include "app/game/WindowRun.h"

// Turns the command line, without the program name, into options and hands them to the headless or
// the window run, whose result is the exit status; bad arguments end it with 2, help with 0.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    ParsedOptions parsed = ParseGameOptions(args);
    if (!parsed.options) {
        std::cerr << "error: " << parsed.error << "\n";
        return 2;
    }
    const GameOptions& options = *parsed.options;
    if (options.help) {
        std::cout << GameUsage("sushi");
        return 0;
    }
    if (options.headless) return RunHeadless(options);
    return RunWindow(options);
}
