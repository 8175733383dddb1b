// The record files the platform stand-ins append to (ads.jsonl, analytics.jsonl, progress.jsonl):
// anything but a regular file in their place is refused at once, and a full file starts anew
// with its older records in "<file>.1", so the data folder keeps only the newest ones.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/storage/JsonLines.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using Engine::Storage::JsonLinesFile;

struct OddFileCase {
    const char* name;
    void (*make)(const fs::path& file);
    const char* reason;
};
void PrintTo(const OddFileCase& c, std::ostream* os) { *os << c.name; }

class OddRecordFile : public testing::TestWithParam<OddFileCase> {
protected:
    TempFolder temp{"records"};
};

// Before, a FIFO held the first append (and so the game's start) until something read it.
TEST_P(OddRecordFile, IsReportedOnceAndTheRecordsGoOnWithoutIt) {
    fs::path file = temp.Path() / "ads.jsonl";
    GetParam().make(file);
    Engine::LogCapture log;
    JsonLinesFile records(file);
    for (int i = 0; i < 3; ++i) records.Append({{"n", i}});
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find(file.string() + ": " + GetParam().reason), std::string::npos) << log.Errors()[0];
}

INSTANTIATE_TEST_SUITE_P(
    Records, OddRecordFile,
    testing::Values(OddFileCase{"Fifo", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); },
                                "is a pipe, not a regular file"},
                    OddFileCase{"Folder", [](const fs::path& f) { fs::create_directory(f); }, "is a folder, not a regular file"},
                    OddFileCase{"Device", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
                                "is a device, not a regular file"},
                    OddFileCase{"LinkLoop", [](const fs::path& f) { fs::create_symlink(f.filename(), f); }, "is a loop of links"}),
    [](const auto& info) { return std::string(info.param.name); });

// Before, a record file grew for ever: 29.6 MB of ads.jsonl after a long soak.
TEST(RecordFileTest, AFullFileStartsAnewKeepingTheNewestRecords) {
    TempFolder temp{"records"};
    fs::path file = temp.Path() / "ads.jsonl";
    const size_t cap = 1000;
    JsonLinesFile records(file, cap);
    for (int i = 0; i < 200; ++i) records.Append({{"n", i}});
    ASSERT_TRUE(fs::exists(records.RotatedPath()));
    EXPECT_LE(fs::file_size(file), cap);
    EXPECT_LE(fs::file_size(records.RotatedPath()), cap);
    std::vector<nlohmann::json> kept = ReadJsonLines(records.RotatedPath());
    for (const nlohmann::json& line : ReadJsonLines(file)) kept.push_back(line);
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.back()["n"], 199) << "the newest record is kept";
    for (size_t i = 1; i < kept.size(); ++i) EXPECT_EQ(kept[i]["n"], kept[i - 1]["n"].get<int>() + 1) << "no gap";
}

TEST(RecordFileTest, AFileFoundOverItsCapMovesAsideAtTheFirstRecord) {
    TempFolder temp{"records"};
    fs::path file = temp.Path() / "ads.jsonl";
    WriteText(file, std::string(5000, 'x'));  // cut short, as by a kill, and oversized
    JsonLinesFile records(file, 1000);
    records.Append({{"n", 1}});
    EXPECT_EQ(ReadText(file), "{\"n\":1}\n");
    EXPECT_EQ(fs::file_size(records.RotatedPath()), 5000u);
}

} // namespace
