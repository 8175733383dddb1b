// An append-only file of JSON lines, one record per line, safe to write from several threads.
#pragma once

#include <filesystem>
#include <mutex>
#include <vector>

#include <nlohmann/json.hpp>

namespace Engine::Storage {

// The size past which a record file starts anew, its older lines moving to "<file>.1" (replacing
// the one before): a record file and its older half hold at most twice this, the newest records.
inline constexpr size_t MAX_RECORD_FILE_BYTES = 512 * 1024;

// Each Append writes one whole compact line with one write(2), so a crash loses at most the line
// being written and a reader never sees two records run together: a file left ending in an
// unfinished line (a killed process) gets a line break before the first new record, so that
// only the unfinished line is lost. The file and its folder are created on the first append; it
// must be a regular file (a FIFO, a device or a folder in its place is refused without blocking).
// A failure to open, write or rotate is logged once and further records are dropped from the
// file (the caller's in-memory copies are unaffected).
class JsonLinesFile {
public:
    explicit JsonLinesFile(std::filesystem::path path, size_t maxBytes = MAX_RECORD_FILE_BYTES);
    ~JsonLinesFile();
    JsonLinesFile(const JsonLinesFile&) = delete;
    JsonLinesFile& operator=(const JsonLinesFile&) = delete;

    void Append(const nlohmann::json& record);
    const std::filesystem::path& Path() const { return _path; }
    // Where the older records go when the file is full.
    std::filesystem::path RotatedPath() const;

private:
    bool Open(std::string& line);
    void Fail(const std::string& error);

    std::filesystem::path _path;
    size_t _maxBytes;
    std::mutex _mutex;
    int _fd = -1;
    unsigned long long _size = 0;
    bool _opened = false;
    bool _failed = false;
};

// The records of a JSON-lines file in order, skipping any line that is not one whole JSON value
// (the unfinished last line of a killed writer); a missing file has none.
std::vector<nlohmann::json> ReadJsonLines(const std::filesystem::path& path);

} // namespace Engine::Storage
