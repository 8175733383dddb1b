// Appends JSON records as lines to a file under a lock.
#include "platform/storage/JsonLines.h"

#include "platform/engine/Log.h"
#include "platform/storage/Storage.h"

#include <fstream>
#include <string_view>

namespace Engine::Storage {

namespace {

// True when the file exists, is not empty and its last byte is not a line break.
bool EndsInUnfinishedLine(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in || in.tellg() <= 0) return false;
    in.seekg(-1, std::ios::end);
    char last = 0;
    return in.get(last) && last != '\n';
}

} // namespace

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
        bool unfinished = EndsInUnfinishedLine(_path);
        _out.open(_path, std::ios::out | std::ios::app | std::ios::binary);
        if (!_out) {
            _failed = true;
            Log::Error(_path.string() + ": cannot open for appending records");
            return;
        }
        if (unfinished) line.insert(line.begin(), '\n');
    }
    _out.write(line.data(), static_cast<std::streamsize>(line.size()));
    _out.flush();
    if (!_out) {
        _failed = true;
        Log::Error(_path.string() + ": cannot write a record; later records are not written");
    }
}

std::vector<nlohmann::json> ReadJsonLines(const std::filesystem::path& path) {
    std::vector<nlohmann::json> records;
    auto text = ReadFile(path);
    if (!text) return records;
    std::string_view rest = text.Value();
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        if (end == std::string_view::npos) break;  // unfinished: the writer was stopped mid-line
        try {
            nlohmann::json record = nlohmann::json::parse(rest.substr(0, end), nullptr, false);
            if (!record.is_discarded()) records.push_back(std::move(record));
        } catch (const nlohmann::json::exception&) {
            // Not a record this program wrote; skipped like an unfinished line.
        }
        rest.remove_prefix(end + 1);
    }
    return records;
}

} // namespace Engine::Storage
