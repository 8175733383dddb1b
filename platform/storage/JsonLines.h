// An append-only file of JSON lines, one record per line, safe to write from several threads.
#pragma once

#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include <nlohmann/json.hpp>

namespace Engine::Storage {

// Each Append writes one whole compact line and flushes it, so a crash loses at most the line
// being written and a reader never sees two records run together: a file left ending in an
// unfinished line (a killed process) gets a line break before the first new record, so that
// only the unfinished line is lost. The file and its folder are created on the first append. A failure to open or write is logged once and further records are
// dropped from the file (the caller's in-memory copies are unaffected).
class JsonLinesFile {
public:
    explicit JsonLinesFile(std::filesystem::path path);
    JsonLinesFile(const JsonLinesFile&) = delete;
    JsonLinesFile& operator=(const JsonLinesFile&) = delete;

    void Append(const nlohmann::json& record);
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
    std::mutex _mutex;
    std::ofstream _out;
    bool _opened = false;
    bool _failed = false;
};

// The records of a JSON-lines file in order, skipping any line that is not one whole JSON value
// (the unfinished last line of a killed writer); a missing file has none.
std::vector<nlohmann::json> ReadJsonLines(const std::filesystem::path& path);

} // namespace Engine::Storage
