// An append-only file of JSON lines, one record per line, safe to write from several threads.
#pragma once

#include <filesystem>
#include <fstream>
#include <mutex>

#include <nlohmann/json.hpp>

namespace Engine::Storage {

// Each Append writes one whole compact line and flushes it, so a crash loses at most the line
// being written and a reader never sees two records run together. The file and its folder are
// created on the first append. A failure to open or write is logged once and further records are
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

} // namespace Engine::Storage
