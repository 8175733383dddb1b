// Tile colours of the two boards; the running game takes tile colours from the level content.
#pragma once

#include "platform/engine/Math.h"

struct ColorSettings {
    Engine::Color GameTileColorPrimary{0, 0, 0, 1};
    Engine::Color GameTileColorSecondary{0, 0, 0, 1};
    Engine::Color GameTileBottomColor{0, 0, 0, 1};
    Engine::Color TargetTileColorPrimary{0, 0, 0, 1};
    Engine::Color TargetTileColorSecondary{0, 0, 0, 1};
    Engine::Color TargetTileBottomColor{0, 0, 0, 1};

    bool operator==(const ColorSettings&) const = default;
};
