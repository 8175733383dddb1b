// The data folder of a run not given one: a fresh folder under the system's temporary folder,
// so a playtest or a screenshot never touches the player's progress or launch count.
#pragma once

#include <filesystem>
#include <string>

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
