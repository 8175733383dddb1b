// What a run without a window sets up the same way, a playtest or a screenshot: the data folder
// (a fresh temporary one when none is given, so the player's progress and launch count are never
// touched), the screen of the headless backend and the game's start-up settings.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/game/Options.h"
#include "composition/GameBootstrap.h"
#include "platform/backend/headless/HeadlessBackend.h"

// Removed, with everything in it, when the object goes.
class ScratchDataFolder {
public:
    ScratchDataFolder() = default;
    ScratchDataFolder(const ScratchDataFolder&) = delete;
    ScratchDataFolder& operator=(const ScratchDataFolder&) = delete;
    ~ScratchDataFolder();

    // Makes the folder; false with `error` naming the place when it cannot be made.
    bool Make(std::string& error);
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

// The folder given with --data-dir, or `scratch` made fresh; nullopt (with the reason on stderr)
// when that cannot be made.
std::optional<std::string> DataFolderFor(const GameOptions& options, ScratchDataFolder& scratch);

// The options' screen and safe area on the backend, which draws its screenshots through SDL.
void SetUpHeadlessScreen(Engine::HeadlessBackend& backend, const GameOptions& options);

// Start-up settings of a run on the fixed step, with services that answer on the frame loop.
GameConfig HeadlessConfig(const GameOptions& options, const std::string& dataDir);
