// The data folder, screen and start-up settings of a run without a window.
#include "app/game/HeadlessSetup.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "platform/draw/Offscreen.h"
#include "platform/storage/Storage.h"

// Prepares what a run without a window needs before the game boots: a data folder, the backend's
// screen and the start-up settings. DataFolderFor takes the folder from the options or has the
// caller's ScratchDataFolder make one. That object must outlive the run, since its destructor
// deletes the folder the returned path names.
bool ScratchDataFolder::Make(std::string& error) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "sushi-playtest-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so afterwards the pattern holds the real folder
    // name.
    if (::mkdtemp(pattern.data()) == nullptr) {
        error = "cannot make a temporary data folder in '" + base.string() + "': " + std::strerror(errno) +
                " (give one with --data-dir)";
        return false;
    }
    _path = pattern;
    return true;
}

ScratchDataFolder::~ScratchDataFolder() {
    // An empty path means Make never succeeded, so there is nothing to remove.
    if (_path.empty()) return;
    // The error_code overload reports a failed removal without throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
    Engine::Storage::ClearPersistentDataPath();
}

std::optional<std::string> DataFolderFor(const GameOptions& options, ScratchDataFolder& scratch) {
    if (!options.dataDir.empty()) return options.dataDir;
    std::string error;
    if (!scratch.Make(error)) {
        std::cerr << "error: " << error << "\n";
        return std::nullopt;
    }
    return scratch.Path().string();
}

void SetUpHeadlessScreen(Engine::HeadlessBackend& backend, const GameOptions& options) {
    Engine::InstallSdlScreenshots(backend);
    backend.SetScreen(options.width, options.height);
    if (options.safeArea) backend.SetSafeArea(*options.safeArea);
}

GameConfig HeadlessConfig(const GameOptions& options, const std::string& dataDir) {
    GameConfig config{options.contentDir, dataDir, options.dev, true};
    config.example = options.example;
    config.daily = ParseCalendarDate(options.daily);
    return config;
}
