// Builds the main scene's screens: the loading cover, the play display with its toolbar, the
// completed and failed screens, the coin counter, the frame-rate read-out and the level menu.
#pragma once

#include "platform/engine/Engine.h"

class UI;

// Layout is made for a 1080 x 2400 portrait screen and scales to others; every layer keeps its
// controls inside the safe area.
UI* BuildScreens(Engine::Runtime& runtime);

// Names by which a playtest presses the controls.
inline constexpr const char* BUTTON_NEXT = "next";
inline constexpr const char* BUTTON_RESTART = "restart";
inline constexpr const char* BUTTON_GIVE_UP = "giveup";
inline constexpr const char* BUTTON_HINT = "hint";
inline constexpr const char* BUTTON_HINT_RESTART = "hint_restart";
inline constexpr const char* BUTTON_DEBUG_OPEN = "debug_open";
inline constexpr const char* BUTTON_DEBUG_CLOSE = "debug_close";
