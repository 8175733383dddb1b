// Scene-object tag names.
#pragma once

#include <string>

// Names the tags by which scene objects are found.
struct Tags {
    static inline const std::string GRID = "Grid";
    static inline const std::string UNTAGGED = "Untagged";
};
