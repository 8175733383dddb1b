// A fresh folder per test, removed afterwards, and small file helpers shared by the test suites.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Owns one directory on disk for its lifetime. Copying is deleted because two owners would each
// remove the same folder, the first while the other still uses it.
class TempFolder {
public:
    explicit TempFolder(const std::string& tag = "test") {
        // The tag "web" gives sushi-web-XXXXXX under the system's temporary directory. mkdtemp
        // overwrites the six X's in place, so the string has to be writable and holds the real
        // name afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / ("sushi-" + tag + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        _path = pattern;
    }
    ~TempFolder() {
        // The error_code overloads report failures here instead of throwing, since an exception
        // leaving a destructor would end the test process.
        std::error_code ec;
        // Tests may leave read-only folders behind; make everything removable first.
        for (auto it = std::filesystem::recursive_directory_iterator(_path, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            // Runs before increment steps into the entry, so a locked folder is opened up in time
            // to be walked.
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        }
        std::filesystem::remove_all(_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

// A file that can't be opened reads as an empty string, not as an error.
inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces what the file held. The stream is a temporary, so it is closed and flushed before the
// function returns.
inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A blank or malformed line makes parse throw, which fails the test; a missing file gives an empty
// list.
inline std::vector<nlohmann::json> ReadJsonLines(const std::filesystem::path& path) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(ReadText(path));
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// The names in a folder, sorted.
inline std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator promises no order, so an unsorted list could not be compared with an
    // expected one.
    std::sort(names.begin(), names.end());
    return names;
}
