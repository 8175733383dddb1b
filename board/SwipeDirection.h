// The four swipe directions on the board plane.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

enum class SwipeDirection : int32_t {
    LEFT = 0,   // -x
    RIGHT = 1,  // +x
    UP = 2,     // +z
    DOWN = 3,   // -z
};

inline constexpr std::array<std::string_view, 4> SWIPE_DIRECTION_NAMES = {"LEFT", "RIGHT", "UP", "DOWN"};

inline std::string_view SwipeDirectionName(SwipeDirection d) {
    return SWIPE_DIRECTION_NAMES[static_cast<size_t>(d) & 3u];
}

// Accepts the upper-case names and their lower-case forms ("left", "up", ...).
inline std::optional<SwipeDirection> ParseSwipeDirection(std::string_view name) {
    for (size_t i = 0; i < SWIPE_DIRECTION_NAMES.size(); ++i) {
        std::string_view n = SWIPE_DIRECTION_NAMES[i];
        if (n.size() != name.size()) continue;
        bool same = true;
        for (size_t k = 0; k < n.size() && same; ++k) {
            char c = name[k];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            same = c == n[k];
        }
        if (same) return static_cast<SwipeDirection>(i);
    }
    return std::nullopt;
}
