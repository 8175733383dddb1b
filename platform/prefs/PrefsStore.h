// The key-value integer preferences store, kept as a JSON object in the persistent data folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace Engine::Prefs {

inline constexpr std::string_view FILE_NAME = "prefs.json";

// Contract: the store reads its file once, when it is created; Get and Set work in memory and Save
// writes everything at once with an atomic replace, so the file always holds a whole earlier or
// later state. A file that cannot be read or parsed is reported once (an error line naming it),
// renamed aside to "prefs.json.corrupt-<n>" so that nothing is lost, and the store starts empty.
// Main thread only.
class Store {
public:
    // The store of `folder`/prefs.json.
    explicit Store(std::filesystem::path folder);

    // The value under `key`, or 0 when there is none.
    int32_t GetInt(std::string_view key) const;
    void SetInt(std::string_view key, int32_t value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);

    // Writes all values now. A failure is logged as an error line and returns false; the values
    // stay in memory and the next Save tries again.
    bool Save();

    const std::filesystem::path& FilePath() const { return _filePath; }

    // The process's store in the persistent data folder, opened on first use. Reset() closes it
    // so that the next use opens the store of the current persistent data folder (after the
    // game's --data-dir is applied, and between tests).
    static Store& Shared();
    static void ResetShared();

private:
    void Load();

    std::filesystem::path _filePath;
    std::map<std::string, int32_t, std::less<>> _values;
};

} // namespace Engine::Prefs
