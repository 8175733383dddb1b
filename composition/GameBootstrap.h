// Sets up a runtime to run the game: the persistent data folder, the platform clients, the
// settings, templates and build list from the content folder, and the builders of the main
// scene and the level scenes. Shared by the window, the headless playtest and the tests.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "board/level/DailyOrderLevel.h"
#include "platform/engine/Runtime.h"

struct GameConfig {
    std::filesystem::path contentDir;  // empty: the shipped content
    std::filesystem::path dataDir;     // empty: the desktop's user-data folder
    bool developmentBuild = false;
    // Headless runs advance faster than the clock on the wall, so services that would answer
    // from a worker thread after a delay answer on the frame loop instead, and every run of the
    // same script replays the same way.
    bool deterministicServices = false;
    // The option name of a kit example screen to start with instead of the game (--example).
    std::string example = {};
    // Whether the game may start worker threads (a browser build may not). Without them the ad
    // network, the analytics client, reachability's watcher and the dead-end check run their work
    // in slices on the frame loop. Boot keeps it in the runtime's `app.workerThreads`, where the
    // game's own owners of threads read it. A wasm32-wasi module has no threads at all.
#ifdef __wasi__
    bool workerThreads = false;
#else
    bool workerThreads = true;
#endif
    // Reachability follows a value the front-end sets (Reachability::SetFrontEndValue, e.g. from a
    // page's navigator.onLine) instead of the machine's interfaces. A wasm32-wasi module sees no
    // interfaces at all: watching them there would call every start offline.
#ifdef __wasi__
    bool networkFromFrontEnd = true;
#else
    bool networkFromFrontEnd = false;
#endif
    // Start on the daily order of this date, which is also the date the game calls today (--daily).
    std::optional<CalendarDate> daily = {};
    // Every level file of the build parsed and checked at start (BootResult::levelErrors). Off,
    // each is parsed when the game first loads it (with the levels before it, whose lessons it
    // follows), and a broken one is reported then: a page keeps its start short so.
    bool checkLevelsAtStart = true;
};

struct BootResult {
    std::vector<std::string> errors;  // each names the file and the place; empty on success
    // Level files of the build that cannot be played, each naming the file and what is wrong. The
    // game still starts; a broken level is reported on screen when it is reached.
    std::vector<std::string> levelErrors;
    bool Ok() const { return errors.empty(); }
};

// On success the main scene "GameScene" is queued to load on the first frame.
BootResult BootGame(Engine::Runtime& runtime, const GameConfig& config);

std::filesystem::path ShippedContentDir();
