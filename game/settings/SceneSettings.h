// The debug level choice of development builds.
#pragma once

#include <string>

struct SceneSettings {
    bool Disabled = true;  // read by nothing; kept so that designers' files stay valid
    bool UseDebugLevel = false;
    std::string DebugLevelName = "DebugLevel";

    bool operator==(const SceneSettings&) const = default;
};
