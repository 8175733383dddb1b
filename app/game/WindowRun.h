// The window front-end of the game (and the one-frame screenshot mode).
#pragma once

#include "app/game/Options.h"

int RunWindow(const GameOptions& options);
