// The headless front-end of the game: the whole game on the fixed-step backend, driven by a
// playtest script and writing a JSON-lines trace.
#pragma once

#include "app/game/Options.h"

// Returns the process exit status: 0 the script ran to its end, 1 an 'until' (or the wait for
// input of a swipe) timed out or the game time ran out, 2 a bad argument, script or content.
int RunHeadless(const GameOptions& options);
