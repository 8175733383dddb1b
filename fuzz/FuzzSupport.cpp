// The scratch folder, the failure report and the error-text checks of the fuzz targets.
#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/engine/Log.h"
#include "platform/storage/EchoText.h"

namespace Fuzz {

namespace {

// Removes the scratch folder when the process ends normally.
struct ScratchFolder {
    ScratchFolder() {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::exists("/dev/shm", ec)
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        std::string pattern = (base / "sushi-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) Fail("cannot create a scratch folder under " + base.string());
        path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

} // namespace

void Fail(std::string_view what) {
    std::fprintf(stderr, "fuzz target: %.*s\n", static_cast<int>(what.size()), what.data());
    std::fflush(stderr);
    std::abort();
}

void Quiet() {
    static const bool once = [] {
        Engine::Log::SetEcho(false);
        return true;
    }();
    (void)once;
}

const std::filesystem::path& Scratch() {
    static ScratchFolder folder;
    return folder.path;
}

std::filesystem::path WriteScratch(const std::filesystem::path& name, std::string_view bytes) {
    std::filesystem::path path = Scratch() / name;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) Fail("cannot write the scratch file " + path.string());
    return path;
}

std::filesystem::path ContentFolder() { return SUSHI_CONTENT_DIR; }

void CheckError(std::string_view error, std::string_view file) {
    FUZZ_CHECK(!error.empty(), "a rejected input needs an error text");
    // Only the start is checked, as several errors come joined by line breaks. A path holding a
    // control character (a tab decoded from the file's text) is written quoted, escaped.
    const std::string_view named = error.starts_with('"') ? error.substr(1) : error;
    FUZZ_CHECK(named.substr(0, file.size()) == file, "the error does not name " + std::string(file) + ": " +
                                                         std::string(error.substr(0, 200)));
    FUZZ_CHECK(!Engine::Storage::Detail::HasControl(error.substr(0, error.find('\n'))),
               "an error line holds a control character: " + std::string(error.substr(0, 200)));
}

} // namespace Fuzz
