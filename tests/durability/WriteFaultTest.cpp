// A failure injected at each step of writing the save and the preferences leaves the old file
// byte for byte, logs an error naming the file and the cause, leaves no temporary file, and the
// next write succeeds once the fault is gone.
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "game/SaveData.h"
#include "platform/engine/Log.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/storage/Storage.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using Engine::Storage::WriteStep;

namespace {

struct Fault {
    const char* label;
    WriteStep step;
    int error;
};
void PrintTo(const Fault& f, std::ostream* out) { *out << f.label; }

const Fault FAULTS[] = {
    {"OpenFails", WriteStep::Open, EACCES},
    {"ReadOnlyDisk", WriteStep::Open, EROFS},
    {"WriteFails", WriteStep::Write, EIO},
    {"DiskFull", WriteStep::Write, ENOSPC},
    {"SyncFails", WriteStep::Sync, EIO},
    {"CloseFails", WriteStep::Close, EIO},
    {"RenameFails", WriteStep::Rename, EXDEV},
};

// The files a writer under test uses, and how it writes one value.
struct Writer {
    const char* label;
    // Writes the value in `folder` and returns the path written; false when the write reported
    // a failure.
    std::function<bool(const fs::path& folder, int value)> write;
    std::function<fs::path(const fs::path& folder)> file;
};
void PrintTo(const Writer& w, std::ostream* out) { *out << w.label; }

const Writer WRITERS[] = {
    {"Save",
     [](const fs::path& folder, int value) {
         Engine::LogCapture log;
         FileDataHandler(folder.string(), "game.json").Save(GameData(value, value * 10));
         return log.Errors().empty();
     },
     [](const fs::path& folder) { return folder / "game.json"; }},
    {"Preferences",
     [](const fs::path& folder, int value) {
         Engine::Prefs::Store store(folder);
         store.SetInt("Value", value);
         return store.Save();
     },
     [](const fs::path& folder) { return folder / Engine::Prefs::FILE_NAME; }},
};

class WriteFault : public testing::TestWithParam<std::tuple<Writer, Fault>> {
protected:
    WriteFault() { Engine::Log::SetEcho(false); }
    ~WriteFault() override { Engine::Storage::SetWriteFaultHook({}); }

    void Inject(WriteStep step, int error) {
        Engine::Storage::SetWriteFaultHook([step, error](WriteStep at, const fs::path&) { return at == step ? error : 0; });
    }

    TempFolder folder{"durability"};
};

TEST_P(WriteFault, LeavesTheOldFileAndTheNextWriteSucceeds) {
    const auto& [writer, fault] = GetParam();
    ASSERT_TRUE(writer.write(folder.Path(), 1));
    const fs::path file = writer.file(folder.Path());
    const std::string old = ReadText(file);

    Inject(fault.step, fault.error);
    Engine::LogCapture log;
    EXPECT_FALSE(writer.write(folder.Path(), 2));
    ASSERT_FALSE(log.Errors().empty());
    const std::string& error = log.Errors().back();
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_NE(error.find(std::strerror(fault.error)), std::string::npos) << error;
    EXPECT_EQ(ReadText(file), old);
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{file.filename().string()})
        << "no temporary file is left behind";

    Engine::Storage::SetWriteFaultHook({});
    EXPECT_TRUE(writer.write(folder.Path(), 3));
    EXPECT_NE(ReadText(file), old);
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{file.filename().string()});
}

INSTANTIATE_TEST_SUITE_P(EveryStep, WriteFault, testing::Combine(testing::ValuesIn(WRITERS), testing::ValuesIn(FAULTS)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).label) + std::get<1>(info.param).label;
                         });

// Once the rename is done the new content is the file; a folder that cannot be flushed is
// logged, since the rename might not survive a power cut, but the write stands.
TEST(WriteFaultFolderSync, KeepsTheNewContentAndLogsTheFailure) {
    Engine::Log::SetEcho(false);
    TempFolder folder("durability");
    const fs::path file = folder.Path() / "game.json";
    FileDataHandler handler(folder.Path().string(), "game.json");
    handler.Save(GameData(1, 0));

    Engine::Storage::SetWriteFaultHook([](WriteStep at, const fs::path&) { return at == WriteStep::SyncFolder ? EIO : 0; });
    Engine::LogCapture log;
    handler.Save(GameData(2, 0));
    Engine::Storage::SetWriteFaultHook({});

    EXPECT_EQ(ReadText(file), R"({"Level":2,"Coins":0})");
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find(file.string()), std::string::npos);
    EXPECT_NE(log.Errors()[0].find("folder cannot be flushed"), std::string::npos);
}

} // namespace
