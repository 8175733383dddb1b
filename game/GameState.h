// The state of the play of a level.
#pragma once

#include <cstdint>
#include <string_view>

// Names the stages a level's play can be in and gives each one its text; a number outside the
// listed values, which a cast can produce, reads as "UNKNOWN".
enum class GameState : int32_t {
    LOADING = 0,
    WAITING_INPUT = 1,
    MOVING = 2,
    LEVEL_COMPLETED = 3,
    LEVEL_FAILED = 4,
};

inline std::string_view GameStateName(GameState s) {
    switch (s) {
        case GameState::LOADING: return "LOADING";
        case GameState::WAITING_INPUT: return "WAITING_INPUT";
        case GameState::MOVING: return "MOVING";
        case GameState::LEVEL_COMPLETED: return "LEVEL_COMPLETED";
        case GameState::LEVEL_FAILED: return "LEVEL_FAILED";
    }
    return "UNKNOWN";
}
