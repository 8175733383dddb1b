// A replay chosen from the level screen: a side trip to an earlier level that lives only while
// the app runs. The save file keeps the frontier (the level to play next) all the while, so a
// relaunch, a completed replay's next order and the level screen's Play all go back to it.
#pragma once

#include <optional>

#include "core/SingletonComponent.h"

class ReplayTrip : public NuvraGameKit::Core::SingletonComponent<ReplayTrip> {
public:
    // The zero-based level being replayed, or none when play is at the frontier.
    static std::optional<int> Level() {
        ReplayTrip* trip = Instance();
        return trip ? trip->_level : std::nullopt;
    }
    // Starts a side trip to `level` (made on first use; it survives scene loads).
    static void Begin(Engine::Runtime& runtime, int level);
    // Play goes back to the frontier.
    static void End() {
        if (ReplayTrip* trip = Instance()) trip->_level.reset();
    }

private:
    std::optional<int> _level;
};
