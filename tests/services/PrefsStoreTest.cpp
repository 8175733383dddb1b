// The preferences store: defaults, persistence across instances, and damaged files.
#include <climits>

#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/prefs/PrefsStore.h"
#include "tests/support/TempFolder.h"

using namespace Engine;

namespace {

// Checks that preferences survive from one store to the next through prefs.json, and that a
// damaged file never stops a store from working. A store reads its file on construction and writes
// it only on Save, so tests open a second store on the same folder to see what was really saved. A
// file that cannot be used is reported once, renamed with a ".corrupt-" number and treated as
// empty. The log capture in the fixture counts those reports.
class PrefsStoreTest : public testing::Test {
protected:
    void SetUp() override { Log::SetEcho(false); }
    void TearDown() override { Log::SetEcho(true); }

    std::filesystem::path File() const { return _temp.Path() / "prefs.json"; }

    // GoogleTest builds a new fixture for each test, so both the folder and the captured errors
    // start empty.
    TempFolder _temp;
    LogCapture _log;
};

// What GameKitCore does on each launch.
int32_t Launch(const std::filesystem::path& folder) {
    Prefs::Store store(folder);
    // A missing key reads as 0, so the first launch stores 1 without any special case.
    store.SetInt("APP_LAUNCHES", store.GetInt("APP_LAUNCHES") + 1);
    EXPECT_TRUE(store.Save());
    // Asks a new store, so the number comes from the file and not from the memory of the store
    // that wrote it.
    return Prefs::Store(folder).GetInt("APP_LAUNCHES");
}

TEST_F(PrefsStoreTest, LaunchCounterCountsOnePerStoreInstance) {
    EXPECT_EQ(Launch(_temp.Path()), 1);
    EXPECT_EQ(Launch(_temp.Path()), 2);
    EXPECT_EQ(Launch(_temp.Path()), 3);
    EXPECT_TRUE(_log.Errors().empty());
}

TEST_F(PrefsStoreTest, ValuesPersistOnlyAfterSave) {
    {
        Prefs::Store store(_temp.Path());
        EXPECT_EQ(store.GetInt("APP_LAUNCHES"), 0);
        store.SetInt("LOW", INT32_MIN);
        store.SetInt("HIGH", INT32_MAX);
    }
    // The first store went out of scope without Save, so its destructor must not have written
    // anything.
    EXPECT_FALSE(Prefs::Store(_temp.Path()).HasKey("HIGH"));
    {
        Prefs::Store store(_temp.Path());
        // The two ends of the 32-bit range must come back exactly, without wrapping or rounding on
        // their way through JSON.
        store.SetInt("LOW", INT32_MIN);
        store.SetInt("HIGH", INT32_MAX);
        ASSERT_TRUE(store.Save());
    }
    Prefs::Store reopened(_temp.Path());
    EXPECT_EQ(reopened.GetInt("LOW"), INT32_MIN);
    EXPECT_EQ(reopened.GetInt("HIGH"), INT32_MAX);
    EXPECT_EQ(reopened.GetInt("ABSENT"), 0);
}

struct DamagedFile {
    const char* label;
    const char* text;
};
void PrintTo(const DamagedFile& c, std::ostream* out) { *out << c.label; }

class PrefsDamagedFile : public PrefsStoreTest, public testing::WithParamInterface<DamagedFile> {};

TEST_P(PrefsDamagedFile, IsReportedOnceKeptAsideAndTreatedAsEmpty) {
    WriteText(File(), GetParam().text);

    Prefs::Store store(_temp.Path());
    // Already logged here, before any value is asked for: the file is examined in the constructor.
    ASSERT_EQ(_log.Errors().size(), 1u);
    EXPECT_NE(_log.Errors()[0].find(File().string()), std::string::npos) << _log.Errors()[0];
    EXPECT_EQ(store.GetInt("APP_LAUNCHES"), 0);

    auto aside = _temp.Path() / "prefs.json.corrupt-1";
    EXPECT_EQ(ReadText(aside), GetParam().text);
    // The same single message names both the original path and the place where the copy was kept.
    EXPECT_NE(_log.Errors()[0].find(aside.string()), std::string::npos) << _log.Errors()[0];

    // The next save writes a fresh file and leaves the kept copy alone.
    store.SetInt("APP_LAUNCHES", 1);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(Prefs::Store(_temp.Path()).GetInt("APP_LAUNCHES"), 1);
    EXPECT_EQ(ReadText(aside), GetParam().text);
    // Still the one error from the start: saving and reopening the fresh file must log nothing
    // more.
    EXPECT_EQ(_log.Errors().size(), 1u);
}

// Valid JSON is not enough: the root must be an object and a value a whole number that fits 32
// bits. 4294967296 is 2^32, which would turn into 0 if cut to 32 bits. One bad value sets the
// whole file aside.
INSTANTIATE_TEST_SUITE_P(
    Prefs, PrefsDamagedFile,
    testing::Values(DamagedFile{"NotJson", "APP_LAUNCHES=3"}, DamagedFile{"Truncated", "{\"APP_LAUNCHES\": "},
                    DamagedFile{"Empty", ""}, DamagedFile{"NotAnObject", "[1, 2, 3]"},
                    DamagedFile{"TextValue", "{\"APP_LAUNCHES\": \"three\"}"},
                    DamagedFile{"FractionValue", "{\"APP_LAUNCHES\": 2.5}"},
                    DamagedFile{"ValueTooLarge", "{\"APP_LAUNCHES\": 4294967296}"},
                    // A number too large for a double was neither used nor kept aside.
                    DamagedFile{"NumberTooLargeForADouble", "{\"APP_LAUNCHES\": 1e400}"}),
    [](const testing::TestParamInfo<DamagedFile>& info) { return info.param.label; });

TEST_F(PrefsStoreTest, ASecondDamagedFileDoesNotOverwriteTheFirstKeptCopy) {
    WriteText(File(), "first");
    // Constructing the store moves the damaged file away, which frees the name for the second one
    // written below.
    Prefs::Store first(_temp.Path());
    WriteText(File(), "second");
    Prefs::Store second(_temp.Path());
    EXPECT_EQ(ReadText(_temp.Path() / "prefs.json.corrupt-1"), "first");
    EXPECT_EQ(ReadText(_temp.Path() / "prefs.json.corrupt-2"), "second");
}

TEST_F(PrefsStoreTest, AFileThatCannotBeReadIsKeptAside) {
    std::filesystem::create_directory(File());  // opens, but every read fails
    Prefs::Store store(_temp.Path());
    ASSERT_EQ(_log.Errors().size(), 1u);
    EXPECT_NE(_log.Errors()[0].find(File().string()), std::string::npos) << _log.Errors()[0];
    EXPECT_TRUE(std::filesystem::is_directory(_temp.Path() / "prefs.json.corrupt-1"));
    // Saving works because the folder was moved aside first; a file could not take its place while
    // it stood there.
    EXPECT_TRUE(store.Save());
}

// A link that leads nowhere was a silent first start.
TEST_F(PrefsStoreTest, ALinkThatLeadsNowhereIsADamagedFileKeptAside) {
    std::filesystem::create_symlink("elsewhere.json", File());
    Prefs::Store store(_temp.Path());
    ASSERT_EQ(_log.Errors().size(), 1u);
    EXPECT_NE(_log.Errors()[0].find("is a link to a missing file"), std::string::npos) << _log.Errors()[0];
    // is_symlink examines the link itself, so this shows that the link was moved and not followed.
    EXPECT_TRUE(std::filesystem::is_symlink(_temp.Path() / "prefs.json.corrupt-1"));
}

TEST_F(PrefsStoreTest, AFailedSaveIsLoggedWithThePath) {
    WriteText(_temp.Path() / "blocked", "a file where the folder should be");
    // The store's folder path names an ordinary file, so prefs.json cannot be created beneath it.
    Prefs::Store store(_temp.Path() / "blocked");
    store.SetInt("APP_LAUNCHES", 1);
    EXPECT_FALSE(store.Save());
    // The count spans the constructor and Save together, so between them they may log just one
    // error.
    ASSERT_EQ(_log.Errors().size(), 1u);
    EXPECT_NE(_log.Errors()[0].find((_temp.Path() / "blocked").string()), std::string::npos);
    // A failed save leaves the value in memory, so the running program can go on using it.
    EXPECT_EQ(store.GetInt("APP_LAUNCHES"), 1);
}

} // namespace
