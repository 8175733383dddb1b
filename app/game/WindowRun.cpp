// Runs the game in a window. Until the window front-end lands this says so and exits.
#include "app/game/WindowRun.h"

#include <iostream>

int RunWindow(const GameOptions&) {
    std::cerr << "The window front-end is not part of this build yet; run with --headless (see --help).\n";
    return 2;
}
