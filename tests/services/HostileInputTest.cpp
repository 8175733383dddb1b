// Files from outside that try to break the readers: huge numbers, deep nesting, special files,
// links that lead nowhere, oversized files, stale temporary files, and histories that would grow.
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/engine/BoundedHistory.h"
#include "platform/haptics/HapticsLibrary.h"
#include "platform/storage/JsonParse.h"
#include "platform/storage/Storage.h"
#include "tests/support/TempFolder.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// Feeds the storage readers input they must refuse, and checks that refusal comes as a Result with
// a message naming the file, not as an exception, a hang or unlimited memory use. Parameterized
// cases cover JSON text and special files, each paired with a test showing that input exactly at
// the limit is still accepted. Further tests move damaged files aside and clear temporary files of
// writers that have ended. The last ones append far more entries than a bounded history may hold
// and check what remains.
struct JsonCase {
    const char* name;
    std::string text;
    const char* expected;  // a part of the error after "<file>: "
};
// Prints only the name, as some of these texts are very long (DeepArrays has 100000 characters).
void PrintTo(const JsonCase& c, std::ostream* out) { *out << c.name; }

class HostileJson : public testing::TestWithParam<JsonCase> {};

TEST_P(HostileJson, IsAnErrorNamingTheFileNeverAThrow) {
    const JsonCase& c = GetParam();
    // Declared with a placeholder value outside the macro, because a variable declared inside
    // ASSERT_NO_THROW would end with its block.
    Storage::Result<nlohmann::json> parsed = nlohmann::json();
    ASSERT_NO_THROW(parsed = Storage::ParseJson(c.text, "data/file.json"));
    ASSERT_FALSE(parsed.IsOk());
    // rfind with position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(parsed.Error().rfind("data/file.json: ", 0), 0u) << parsed.Error();
    EXPECT_NE(parsed.Error().find(c.expected), std::string::npos) << parsed.Error();
}

// Column 21 is the last character of 1e400, counting from 1, and A.B[1] is the second element of
// B, counting from 0. The deep cases are never closed, so the depth limit has to stop them before
// the end of the text gives a plain syntax error.
INSTANTIATE_TEST_SUITE_P(
    Storage, HostileJson,
    testing::Values(JsonCase{"HugeNumberNamesItsField", R"({"A": {"B": [1, 1e400]}})",
                             "line 1, column 21: malformed JSON: number overflow parsing '1e400' (in A.B[1])"},
                    JsonCase{"HugeNegativeNumber", "[-1e999]", "number overflow"},
                    JsonCase{"DeepArrays", std::string(100000, '['), "nested deeper than 64 levels"},
                    JsonCase{"DeepObjects", [] {
                                 std::string text;
                                 // 70 levels are just past the limit of 64, enough to trigger the
                                 // error while keeping a field path to report.
                                 for (int i = 0; i < 70; ++i) text += "{\"Children\": ";
                                 return text;
                             }(),
                             "nested deeper than 64 levels (in Children.Children"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostileJson, NestingUpToTheLimitStillParses) {
    // Opens exactly as many arrays as allowed and closes them all: the limit itself is still
    // accepted.
    std::string text = std::string(Storage::MAX_JSON_DEPTH, '[') + std::string(Storage::MAX_JSON_DEPTH, ']');
    EXPECT_TRUE(Storage::ParseJson(text, "ok.json").IsOk());
}

// ---- Special files ----------------------------------------------------------------------------

struct SpecialFile {
    const char* name;
    // A plain function pointer, so the makers must be lambdas without captures. It returns void,
    // which the ASSERT macros need in the function that uses them.
    void (*make)(const fs::path& at);
    const char* expected;  // after "<path>: "
};
void PrintTo(const SpecialFile& c, std::ostream* out) { *out << c.name; }

class SpecialFileRead : public testing::TestWithParam<SpecialFile> {};

// Each of these hung or ran out of memory before: a pipe blocks the open, /dev/zero never ends.
TEST_P(SpecialFileRead, IsRefusedAtOnceWithThePath) {
    TempFolder temp;
    fs::path file = temp.Path() / "game.json";
    GetParam().make(file);
    auto read = Storage::ReadFile(file, Storage::MAX_SAVE_BYTES);
    ASSERT_FALSE(read.IsOk());
    EXPECT_EQ(read.Error(), file.string() + ": " + GetParam().expected);
}

// Types are judged at the end of a link, so the link to /dev/zero is reported as a device.
// LinkLoop points at its own name and can never be resolved. Oversized is one byte past the limit:
// 65537 bytes.
INSTANTIATE_TEST_SUITE_P(
    Storage, SpecialFileRead,
    testing::Values(
        SpecialFile{"Pipe", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
                    "is a pipe, not a regular file"},
        SpecialFile{"LinkToDevZero", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); },
                    "is a device, not a regular file"},
        SpecialFile{"Folder", [](const fs::path& at) { fs::create_directory(at); }, "is a folder, not a regular file"},
        SpecialFile{"DanglingLink", [](const fs::path& at) { fs::create_symlink("gone", at); },
                    "is a link to a missing file"},
        SpecialFile{"LinkLoop", [](const fs::path& at) { fs::create_symlink(at.filename(), at); }, "is a loop of links"},
        SpecialFile{"Oversized",
                    [](const fs::path& at) { WriteText(at, std::string(Storage::MAX_SAVE_BYTES + 1, ' ')); },
                    "larger than 65536 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpecialFileRead, AFileAtTheLimitIsRead) {
    TempFolder temp;
    // Exactly the limit, one byte less than the Oversized case, must still be read in full.
    WriteText(temp.Path() / "a.json", std::string(Storage::MAX_SAVE_BYTES, ' '));
    auto read = Storage::ReadFile(temp.Path() / "a.json", Storage::MAX_SAVE_BYTES);
    ASSERT_TRUE(read.IsOk()) << read.Error();
    EXPECT_EQ(read.Value().size(), Storage::MAX_SAVE_BYTES);
}

TEST(SpecialFileRead, PathPresentSeesALinkThatLeadsNowhere) {
    TempFolder temp;
    fs::create_symlink("gone", temp.Path() / "link");
    // FileExists follows the link and finds no target, while PathPresent looks at the link itself.
    // Code that must know whether a name is taken needs the second.
    EXPECT_FALSE(Storage::FileExists(temp.Path() / "link"));
    EXPECT_TRUE(Storage::PathPresent(temp.Path() / "link"));
    EXPECT_FALSE(Storage::PathPresent(temp.Path() / "nothing"));
}

// ---- Keeping a damaged file aside, removing stale temporary files -----------------------------

TEST(KeepAside, TakesTheFirstFreeNumberAndMovesALinkAsALink) {
    TempFolder temp;
    fs::path file = temp.Path() / "game.json";
    WriteText(file, "first");
    ASSERT_TRUE(Storage::KeepAside(file).IsOk());
    // Works only because KeepAside moved the first file away; creating a link over an existing
    // name would throw.
    fs::create_symlink("gone", file);
    auto second = Storage::KeepAside(file);
    ASSERT_TRUE(second.IsOk()) << second.Error();
    // "corrupt-1" is taken by the first call, so the second gets the next number and leaves the
    // earlier copy alone.
    EXPECT_EQ(second.Value(), temp.Path() / "game.json.corrupt-2");
    EXPECT_EQ(ReadText(temp.Path() / "game.json.corrupt-1"), "first");
    EXPECT_TRUE(fs::is_symlink(second.Value()));
    EXPECT_FALSE(Storage::PathPresent(file));
}

// A process id that is not running now.
pid_t DeadProcessId() {
    for (pid_t pid = 4000000; pid > 1000; --pid) {
        // Signal 0 sends nothing and only checks that the process exists. ESRCH alone means it
        // does not; a process owned by another user fails with EPERM and still counts as running.
        if (::kill(pid, 0) != 0 && errno == ESRCH) return pid;
    }
    return 0;
}

TEST(StaleTemporaries, OnlyThoseOfEndedWritersOfThatFileGo) {
    TempFolder temp;
    fs::path file = temp.Path() / "game.json";
    pid_t dead = DeadProcessId();
    // Zero means the search found no unused id, and the file names below would make no sense.
    ASSERT_NE(dead, 0);
    const std::string prefix = Storage::TemporaryPrefix(file);
    EXPECT_EQ(prefix, ".game.json.tmp-");
    // A temporary name is the prefix, the writer's process id, a dash and a number. Half-written
    // and empty files are treated alike, as only the name decides.
    WriteText(temp.Path() / (prefix + std::to_string(dead) + "-0"), "{\"Lev");
    WriteText(temp.Path() / (prefix + std::to_string(dead) + "-7"), "");
    // The parent process is certainly running and is not this process, so its file must survive.
    WriteText(temp.Path() / (prefix + std::to_string(::getppid()) + "-0"), "a writer still running");
    WriteText(temp.Path() / (".prefs.json.tmp-" + std::to_string(dead) + "-0"), "another file's");
    WriteText(file, "{}");

    // Counts the "-0" and "-7" files of the ended process; the other file's temporary stays
    // although its writer is gone too.
    EXPECT_EQ(Storage::RemoveStaleTemporaries(file), 2u);
    EXPECT_EQ(FolderEntries(temp.Path()),
              (std::vector<std::string>{prefix + std::to_string(::getppid()) + "-0",
                                        ".prefs.json.tmp-" + std::to_string(dead) + "-0", "game.json"}));
}

// ---- Bounded histories ------------------------------------------------------------------------

TEST(BoundedHistory, KeepsTheLatestEntriesWithinItsCapacity) {
    std::vector<int> history;
    for (int i = 0; i < 10; ++i) AppendBounded(history, i, 4);
    EXPECT_LE(history.size(), 4u);
    EXPECT_EQ(history.back(), 9);
    // Shows that no entry is missing in between: if 3 remain they must be 7, 8 and 9, so the front
    // is 10 - 3 = 7.
    EXPECT_EQ(history.front(), 10 - static_cast<int>(history.size()));
}

TEST(BoundedHistory, TheHapticsCallLogStaysFlatOverALongRun) {
    Haptics::Library library;
    for (size_t i = 0; i < 20 * HISTORY_CAPACITY; ++i) library.PlayPreset(Haptics::PresetType::LightImpact);
    EXPECT_LE(library.Calls().size(), HISTORY_CAPACITY);
    // Leaves room for a history that drops old entries in batches, so the size may fall below the
    // capacity, but not below half of it.
    EXPECT_GE(library.Calls().size(), HISTORY_CAPACITY / 2);
}

} // namespace
