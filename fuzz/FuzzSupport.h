// What every fuzz target shares: the input as text, a scratch folder for loaders that read
// files, a check that stops the run with a reason, and the checks every loader error must pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace Fuzz {

// The fuzzer's bytes as text (any bytes, not necessarily UTF-8).
inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Prints the reason and aborts, which the fuzzer and the replay test both report as a failure.
[[noreturn]] void Fail(std::string_view what);

// Turns off the log's echo to stderr, once per process; the loaders still log to any sink.
void Quiet();

// A folder of this process's own (in /dev/shm when there is one), removed at exit.
const std::filesystem::path& Scratch();

// Writes `bytes` to Scratch()/name, creating folders on the way, and returns the path.
std::filesystem::path WriteScratch(const std::filesystem::path& name, std::string_view bytes);

// The shipped content folder of the source tree.
std::filesystem::path ContentFolder();

// A rejected input must be rejected with a message that starts with the file's name.
void CheckError(std::string_view error, std::string_view file);

} // namespace Fuzz

#define FUZZ_CHECK(condition, what)                                                  \
    do {                                                                             \
        if (!(condition)) ::Fuzz::Fail(std::string("check failed: ") + #condition + \
                                       ": " + std::string(what));                    \
    } while (false)
