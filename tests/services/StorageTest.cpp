// The persistent data folder, the atomic write and JSON reading.
#include <csignal>
#include <map>
#include <optional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/storage/Storage.h"
#include "tests/support/TempFolder.h"

using namespace Engine;

namespace {

// Sets or unsets environment variables for one test and puts the old values back.
class EnvironmentGuard {
public:
    // A null value unsets the variable. The old value is saved only on the first call for a name;
    // a second call would otherwise save the test's own value as the one to restore.
    void Set(const char* name, const char* value) {
        if (!_saved.count(name)) {
            const char* old = std::getenv(name);
            // The old text is copied because setenv may invalidate the pointer from getenv. An
            // empty optional means the variable was unset, which is different from being set to an
            // empty string.
            _saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    // Running in the destructor, the restore also happens when a failed assertion leaves the test
    // early.
    ~EnvironmentGuard() {
        for (const auto& [name, value] : _saved) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }

private:
    std::map<std::string, std::optional<std::string>> _saved;
};

// A null xdgDataHome or home stands for an unset variable, as EnvironmentGuard::Set takes it.
struct DataPathCase {
    const char* label;
    const char* xdgDataHome;
    const char* home;
    const char* expected;
};
void PrintTo(const DataPathCase& c, std::ostream* out) { *out << c.label; }

class DefaultDataPath : public testing::TestWithParam<DataPathCase> {};

TEST_P(DefaultDataPath, FollowsTheDesktopConvention) {
    const DataPathCase& c = GetParam();
    EnvironmentGuard environment;
    environment.Set("XDG_DATA_HOME", c.xdgDataHome);
    environment.Set("HOME", c.home);
    EXPECT_EQ(Storage::DefaultPersistentDataPath(), std::filesystem::path(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Storage, DefaultDataPath,
    testing::Values(DataPathCase{"XdgSet", "/data/xdg", "/home/cook", "/data/xdg/SushiPuzzle"},
                    DataPathCase{"XdgUnset", nullptr, "/home/cook", "/home/cook/.local/share/SushiPuzzle"},
                    DataPathCase{"XdgEmpty", "", "/home/cook", "/home/cook/.local/share/SushiPuzzle"},
                    // Relative values are to be ignored, or the folder would move with the working folder.
                    DataPathCase{"XdgRelative", "data", "/home/cook", "/home/cook/.local/share/SushiPuzzle"}),
    [](const testing::TestParamInfo<DataPathCase>& info) { return info.param.label; });

// The override outlives the call that sets it, so clearing it is both the second half of the check
// and what keeps it from reaching later tests in the same process.
TEST(StorageDataPath, OverrideWinsUntilCleared) {
    TempFolder temp;
    Storage::SetPersistentDataPath(temp.Path());
    EXPECT_EQ(Storage::PersistentDataPath(), temp.Path());
    Storage::ClearPersistentDataPath();
    EXPECT_EQ(Storage::PersistentDataPath(), Storage::DefaultPersistentDataPath());
}

// Picks out the entries with ".tmp-" in their name. The failure tests expect an empty list, which
// shows that a failed write removed its own temporary file.
std::vector<std::string> TemporaryFiles(const std::filesystem::path& folder) {
    std::vector<std::string> found;
    for (const std::string& name : FolderEntries(folder)) {
        if (name.find(".tmp-") != std::string::npos) found.push_back(name);
    }
    return found;
}

TEST(StorageAtomicWrite, CreatesMissingFoldersAndLeavesOnlyTheTarget) {
    TempFolder temp;
    auto target = temp.Path() / "Game" / "deep" / "game.json";
    ASSERT_TRUE(Storage::WriteFileAtomic(target, "{\"Level\":5,\"Coins\":120}").IsOk());
    EXPECT_EQ(ReadText(target), "{\"Level\":5,\"Coins\":120}");
    // Listing the whole folder, not just looking for ".tmp-" names, catches a leftover under any
    // name.
    EXPECT_EQ(FolderEntries(target.parent_path()), std::vector<std::string>{"game.json"});
}

// The lengths matter: writing 2 bytes over 1000 in place, without truncating, would leave 998 old
// characters behind the "{}".
TEST(StorageAtomicWrite, ShorterContentReplacesTheWholeOldFile) {
    TempFolder temp;
    auto target = temp.Path() / "game.json";
    ASSERT_TRUE(Storage::WriteFileAtomic(target, std::string(1000, 'x')).IsOk());
    ASSERT_TRUE(Storage::WriteFileAtomic(target, "{}").IsOk());
    EXPECT_EQ(ReadText(target), "{}");
    EXPECT_EQ(FolderEntries(temp.Path()), std::vector<std::string>{"game.json"});
}

// Each case makes the next write of `target` fail in its own way.
struct WriteFailure {
    const char* label;
    // Runs after the old content is written and just before the write that must fail.
    void (*arrange)(const std::filesystem::path& target);
    // Undoes what arrange changed for the whole process. The folder's permissions are put back by
    // the test itself, which knows the target.
    void (*restore)();
    // True where the failure rests on file permissions, which root bypasses; the case is skipped
    // for root.
    bool needsUnprivileged;
};
void PrintTo(const WriteFailure& c, std::ostream* out) { *out << c.label; }

// A file-size limit makes the write itself fail part-way, as a full disk would.
rlimit g_savedLimit;
void LimitFileSize(const std::filesystem::path&) {
    // Going over the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write call returns an error that the code under test can handle.
    std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &g_savedLimit);
    rlimit small = g_savedLimit;
    // Only the soft limit is lowered. The hard limit stays, so an unprivileged process can raise
    // the soft one again afterwards.
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
}
// The limit goes back before the signal's default action does, so no write can meet the small
// limit while the signal is deadly.
void RestoreFileSize() {
    ::setrlimit(RLIMIT_FSIZE, &g_savedLimit);
    std::signal(SIGXFSZ, SIG_DFL);
}

// Mode 0555 still lets the folder be listed and entered, but no entry can be created, renamed or
// removed in it.
void MakeFolderReadOnly(const std::filesystem::path& target) { ::chmod(target.parent_path().c_str(), 0555); }

void Nothing() {}

class StorageWriteFailure : public testing::TestWithParam<WriteFailure> {};

// Old content is written first, then a write is made to fail, and the old content must still be
// readable with no temporary file beside it.
TEST_P(StorageWriteFailure, KeepsTheOldContentAndNoTemporaryFile) {
    const WriteFailure& failure = GetParam();
    if (failure.needsUnprivileged && ::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";

    TempFolder temp;
    auto target = temp.Path() / "saves" / "prefs.json";
    ASSERT_TRUE(Storage::WriteFileAtomic(target, "{\"APP_LAUNCHES\":2}").IsOk());

    failure.arrange(target);
    // The text is 65536 + 2 = 65538 bytes, well over the 4096-byte limit, so in that case the
    // failure comes after some bytes could be written.
    Storage::Status written = Storage::WriteFileAtomic(target, std::string(64 * 1024, ' ') + "{}");
    // The restore comes before any assertion: a failing ASSERT returns at once and would leave the
    // limit in force for the rest of the process.
    failure.restore();
    ::chmod(target.parent_path().c_str(), 0755);

    ASSERT_FALSE(written.IsOk());
    EXPECT_NE(written.Error().find(target.string()), std::string::npos) << written.Error();
    EXPECT_EQ(ReadText(target), "{\"APP_LAUNCHES\":2}");
    EXPECT_EQ(TemporaryFiles(target.parent_path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Storage, StorageWriteFailure,
                         testing::Values(WriteFailure{"DiskFullMidWrite", LimitFileSize, RestoreFileSize, false},
                                         WriteFailure{"ReadOnlyFolder", MakeFolderReadOnly, Nothing, true}),
                         [](const testing::TestParamInfo<WriteFailure>& info) { return info.param.label; });

// A file cannot be renamed over a folder, so the write has to fail, name the path and leave the
// folder standing.
TEST(StorageAtomicWrite, FailsWithThePathWhenTheTargetIsAFolder) {
    TempFolder temp;
    auto target = temp.Path() / "taken";
    std::filesystem::create_directory(target);
    Storage::Status written = Storage::WriteFileAtomic(target, "{}");
    ASSERT_FALSE(written.IsOk());
    EXPECT_NE(written.Error().find(target.string()), std::string::npos) << written.Error();
    EXPECT_TRUE(std::filesystem::is_directory(target));
    EXPECT_EQ(TemporaryFiles(temp.Path()), std::vector<std::string>{});
}

TEST(StorageAtomicWrite, FailsWithThePathWhenAParentIsAFile) {
    TempFolder temp;
    WriteText(temp.Path() / "Game", "not a folder");
    auto target = temp.Path() / "Game" / "game.json";
    Storage::Status written = Storage::WriteFileAtomic(target, "{}");
    ASSERT_FALSE(written.IsOk());
    // Looks for the blocking parent's path, which is also the start of the target's path, so a
    // message naming either one passes.
    EXPECT_NE(written.Error().find((temp.Path() / "Game").string()), std::string::npos) << written.Error();
    EXPECT_EQ(ReadText(temp.Path() / "Game"), "not a folder");
}

TEST(StorageJson, MalformedTextNamesPathLineAndColumn) {
    TempFolder temp;
    auto file = temp.Path() / "broken.json";
    WriteText(file, "{\n  \"Level\": 1,\n  \"Coins\": }\n");
    auto read = Storage::ReadJson(file);
    ASSERT_FALSE(read.IsOk());
    // rfind with position 0 matches only at the start, so this is a prefix test; the parser's own
    // wording after it is left open. In the third line, `  "Coins": }`, the brace is the 12th
    // character.
    EXPECT_EQ(read.Error().rfind(file.string() + ": line 3, column 12: malformed JSON: ", 0), 0u) << read.Error();
}

TEST(StorageJson, MissingFileNamesThePath) {
    TempFolder temp;
    auto read = Storage::ReadJson(temp.Path() / "absent.json");
    ASSERT_FALSE(read.IsOk());
    EXPECT_NE(read.Error().find((temp.Path() / "absent.json").string()), std::string::npos);
}

} // namespace

// A mirror of the data folder learns of each change once the new content is what a reader sees,
// and never of a write that failed.
TEST(StorageChangeHook, ReportsReplacedAndMovedFilesOnlyOnceTheyAreInPlace) {
    TempFolder temp;
    auto target = temp.Path() / "Game" / "game.json";
    std::vector<std::pair<std::filesystem::path, std::optional<std::string>>> seen;
    // The hook reads the file while it is being called, so each entry holds what a reader would
    // find at that moment; nullopt means the path no longer exists.
    Storage::SetChangeHook([&](const std::filesystem::path& path) {
        seen.emplace_back(path, std::filesystem::exists(path) ? std::optional(ReadText(path)) : std::nullopt);
    });
    ASSERT_TRUE(Storage::WriteFileAtomic(target, "{\"Level\":1}").IsOk());
    // Returning an errno value makes that step fail and 0 lets it go on. Failing only the rename
    // tests the latest point, when the new content is written but not yet in place.
    Storage::SetWriteFaultHook([](Storage::WriteStep step, const std::filesystem::path&) {
        return step == Storage::WriteStep::Rename ? EIO : 0;
    });
    EXPECT_FALSE(Storage::WriteFileAtomic(target, "{\"Level\":2}").IsOk());
    Storage::SetWriteFaultHook(nullptr);
    // Moving the file aside is two changes: the target disappears and the new path appears.
    auto aside = Storage::KeepAside(target);
    // The hook holds a reference to the local `seen`, so it must be removed before the test can
    // return. The last write below is therefore not recorded.
    Storage::SetChangeHook(nullptr);
    ASSERT_TRUE(aside.IsOk()) << aside.Error();
    ASSERT_TRUE(Storage::WriteFileAtomic(target, "{}").IsOk());

    using Seen = std::pair<std::filesystem::path, std::optional<std::string>>;
    // The refused Level 2 write adds no entry, and both entries for the move come after the file
    // has moved: the old path is already empty when it is reported, and the new one already has
    // the content.
    EXPECT_EQ(seen, (std::vector<Seen>{{target, "{\"Level\":1}"}, {target, std::nullopt}, {aside.Value(), "{\"Level\":1}"}}));
}
