// Appends JSON records as lines to a file under a lock, starting the file anew when it is full.
#include "platform/storage/JsonLines.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/engine/Log.h"
#include "platform/storage/JsonParse.h"
#include "platform/storage/Storage.h"

namespace Engine::Storage {

JsonLinesFile::JsonLinesFile(std::filesystem::path path, size_t maxBytes)
    : _path(std::move(path)), _maxBytes(maxBytes) {}

JsonLinesFile::~JsonLinesFile() {
    if (_fd >= 0) ::close(_fd);
}

std::filesystem::path JsonLinesFile::RotatedPath() const {
    std::filesystem::path rotated = _path;
    rotated += ".1";
    return rotated;
}

void JsonLinesFile::Fail(const std::string& error) {
    _failed = true;
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
    Log::Error(error);
}

// Opens the file for appending; a last line left unfinished gets its line break in front of `line`.
bool JsonLinesFile::Open(std::string& line) {
    std::string error;
    _fd = OpenRegularFile(_path, O_RDWR | O_CREAT | O_APPEND, error);
    if (_fd < 0) {
        Fail(error + "; its records are not written");
        return false;
    }
    struct stat info {};
    if (::fstat(_fd, &info) != 0) {
        Fail(Printable(_path.string()) + ": cannot read: " + std::strerror(errno) + "; its records are not written");
        return false;
    }
    _size = static_cast<unsigned long long>(info.st_size);
    char last = '\n';
    if (_size > 0 && ::pread(_fd, &last, 1, info.st_size - 1) == 1 && last != '\n') line.insert(line.begin(), '\n');
    return true;
}

void JsonLinesFile::Append(const nlohmann::json& record) {
    std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    line += '\n';

    std::lock_guard lock(_mutex);
    if (_failed) return;
    if (!_opened) {
        _opened = true;
        if (Status made = CreateFolders(_path.parent_path()); !made) {
            Fail(made.Error());
            return;
        }
        if (!Open(line)) return;
    }
    if (_size > 0 && _size + line.size() > _maxBytes) {
        // Full: the older records move aside, replacing the ones moved there before.
        ::close(_fd);
        _fd = -1;
        std::error_code ec;
        std::filesystem::rename(_path, RotatedPath(), ec);
        if (ec) {
            Fail(Printable(_path.string()) + ": cannot move its older records to " + Printable(RotatedPath().string()) +
                 ": " + ec.message() + "; later records are not written");
            return;
        }
        if (line.front() == '\n') line.erase(line.begin());
        if (!Open(line)) return;
    }
    size_t written = 0;
    while (written < line.size()) {
        ssize_t n = ::write(_fd, line.data() + written, line.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Fail(Printable(_path.string()) + ": cannot write a record; later records are not written");
            return;
        }
        written += static_cast<size_t>(n);
    }
    _size += line.size();
}

std::vector<nlohmann::json> ReadJsonLines(const std::filesystem::path& path) {
    std::vector<nlohmann::json> records;
    auto text = ReadFile(path);
    if (!text) return records;
    std::string_view rest = text.Value();
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        if (end == std::string_view::npos) break;  // unfinished: the writer was stopped mid-line
        nlohmann::json record;
        JsonParseProblem problem;
        // A line that is not a record this program wrote is skipped like an unfinished line.
        if (ParseJsonChecked(rest.substr(0, end), record, problem)) records.push_back(std::move(record));
        rest.remove_prefix(end + 1);
    }
    return records;
}

} // namespace Engine::Storage
