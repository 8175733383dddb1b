// Which levels are left out when levels are replayed after the last one.
#pragma once

#include <cstdint>
#include <vector>

struct LevelSettings {
    // One-based level numbers (the number in the scene name); duplicates count once.
    std::vector<int32_t> ExcludedLevelsFromReplay;

    bool operator==(const LevelSettings&) const = default;
};
