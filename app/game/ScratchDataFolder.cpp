// A fresh data folder under the system's temporary folder for one run.
#include "app/game/ScratchDataFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/storage/Storage.h"

bool ScratchDataFolder::Make(std::string& error) {
    std::error_code ec;
    // The error_code overload reports failure through `ec` instead of throwing, so an unusable
    // temporary folder setting falls back to /tmp.
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "sushi-playtest-XXXXXX").string();
    // mkdtemp replaces the six X's inside `pattern` itself, so afterwards it holds the real path.
    // `_path` is set only on success.
    if (::mkdtemp(pattern.data()) == nullptr) {
        error = "cannot make a temporary data folder in '" + base.string() + "': " + std::strerror(errno) +
                " (give one with --data-dir)";
        return false;
    }
    _path = pattern;
    return true;
}

ScratchDataFolder::~ScratchDataFolder() {
    // Empty when Make was not called or failed: nothing is removed then, and the persistent data
    // path stays as it is.
    if (_path.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
    Engine::Storage::ClearPersistentDataPath();
}
