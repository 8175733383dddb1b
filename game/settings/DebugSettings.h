// Switches that apply only in development builds, and the pointer cursor.
#pragma once

#include <cstdint>

struct DebugSettings {
    bool DebugSettingsMenu = false;
    bool ShowFps = false;
    int32_t CustomFrameRate = 250;  // frames per second, in debug builds
    bool DisableCursor = false;

    bool operator==(const DebugSettings&) const = default;
};
