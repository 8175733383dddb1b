// Appends JSON records as lines to a file under a lock.
#include "platform/storage/JsonLines.h"

#include "platform/engine/Log.h"
#include "platform/storage/Storage.h"

namespace Engine::Storage {

JsonLinesFile::JsonLinesFile(std::filesystem::path path) : _path(std::move(path)) {}

void JsonLinesFile::Append(const nlohmann::json& record) {
    std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    line += '\n';

    std::lock_guard lock(_mutex);
    if (_failed) return;
    if (!_opened) {
        _opened = true;
        if (Status made = CreateFolders(_path.parent_path()); !made) {
            _failed = true;
            Log::Error(made.Error());
            return;
        }
        _out.open(_path, std::ios::out | std::ios::app | std::ios::binary);
        if (!_out) {
            _failed = true;
            Log::Error(_path.string() + ": cannot open for appending records");
            return;
        }
    }
    _out.write(line.data(), static_cast<std::streamsize>(line.size()));
    _out.flush();
    if (!_out) {
        _failed = true;
        Log::Error(_path.string() + ": cannot write a record; later records are not written");
    }
}

} // namespace Engine::Storage
