// The window front-end of a build without one (the browser build's programs run headless under
// WASI): asking for the window is an error that says what works instead.
#include "app/game/WindowRun.h"

#include <iostream>

int RunWindow(const GameOptions&) {
    std::cerr << "sushi: this build has no window; run it with --headless --script FILE\n";
    return 2;
}
