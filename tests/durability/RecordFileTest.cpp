// Every record file of the data folder replaced in turn by a FIFO, a folder, a device, a loop of
// links and a 100 MB file: each start of the game program reaches play, wins the first level,
// saves it and ends well; what it can't use is reported, never waited on.
#include <chrono>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/durability/GameProgram.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Far beyond any start and level on a loaded machine: only a hang reaches it.
constexpr std::chrono::seconds HANG_GUARD{120};

struct OddKind {
    const char* name;
    void (*make)(const fs::path& file);
};

const OddKind KINDS[] = {
    {"Fifo", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }},
    {"Folder", [](const fs::path& f) { fs::create_directory(f); }},
    {"Device", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }},
    {"LinkLoop", [](const fs::path& f) { fs::create_symlink(f.filename(), f); }},
    {"HundredMegabytes", [](const fs::path& f) {
         WriteText(f, "");
         fs::resize_file(f, 100u * 1024 * 1024);  // sparse: costs the disk nothing
     }},
};

const char* const RECORD_FILES[] = {"crashes.jsonl", "crashes.sent.json", "ads.jsonl", "analytics.jsonl",
                                    "progress.jsonl"};

using RecordCase = std::tuple<const char*, OddKind>;

class OddRecordFileInTheDataFolder : public testing::TestWithParam<RecordCase> {
protected:
    TempFolder temp{"records"};
};

// Before, a FIFO in place of any of them held the game before its first frame.
TEST_P(OddRecordFileInTheDataFolder, TheGameStartsAndPlays) {
    const auto& [name, kind] = GetParam();
    fs::path data = temp.Path() / "data";
    fs::create_directories(data);
    kind.make(data / name);

    json level = json::parse(ReadText(fs::path(SUSHI_CONTENT_DIR) / "scenes" / "Level_01.scene"));
    std::string script = "until WAITING_INPUT\n";
    for (const json& step : level.at("Solution"))
        script += "swipe " + std::to_string(step[0].get<int>()) + " " + std::to_string(step[1].get<int>()) + " " +
                  step[2].get<std::string>() + "\n";
    script += "until LEVEL_COMPLETED\nwait 1\n";
    WriteText(temp.Path() / "play.script", script);

    fs::path output = temp.Path() / "output.txt";
    pid_t game = StartGame({"--headless", "--data-dir", data.string(), "--script", (temp.Path() / "play.script").string(),
                            "--trace", (temp.Path() / "trace.jsonl").string()},
                           output.string());
    ASSERT_GT(game, 0);
    int status = WaitGameAtMost(game, HANG_GUARD);
    ASSERT_NE(status, -2) << "the game hung:\n" << ReadText(output);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << ":\n" << ReadText(output);
    EXPECT_EQ(ReadText(data / "Game" / "game.json").substr(0, 10), R"({"Level":1)") << "the win was saved";
    if (std::string(kind.name) != "HundredMegabytes") {
        EXPECT_NE(ReadText(output).find(std::string(name) + ": is "), std::string::npos)
            << "what could not be used is not reported:\n" << ReadText(output);
    }
}

INSTANTIATE_TEST_SUITE_P(Records, OddRecordFileInTheDataFolder,
                         testing::Combine(testing::ValuesIn(RECORD_FILES), testing::ValuesIn(KINDS)),
                         [](const auto& info) {
                             std::string file = std::get<0>(info.param);
                             std::string out;
                             for (char c : file) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return out + "_" + std::get<1>(info.param).name;
                         });

} // namespace
