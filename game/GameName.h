// The game's one name, as the player sees it: the window title, the loading screen, the help.
#pragma once

#include <string_view>

inline constexpr std::string_view GAME_NAME = "Sushi Order";
