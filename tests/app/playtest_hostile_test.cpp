// Headless playtests against hostile saves and content: the run reaches play or stops with
// status 2 naming the file, and the trace stays valid JSON whatever the bytes it echoes.
#include <sys/stat.h>

#include <iostream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/game/HeadlessRun.h"
#include "app/game/Options.h"
#include "composition/GameBootstrap.h"
#include "platform/engine/Log.h"
#include "platform/storage/FileRead.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

class HostilePlaytest : public testing::Test {
protected:
    HostilePlaytest() { Engine::Log::SetEcho(false); }

    int Run(const std::string& script, const std::string& contentDir = "") {
        WriteText(temp.Path() / "play.script", script);
        GameOptions o;
        o.headless = true;
        o.dataDir = (temp.Path() / "data").string();
        o.contentDir = contentDir;
        o.script = (temp.Path() / "play.script").string();
        o.trace = (temp.Path() / "trace.jsonl").string();
        std::ostringstream captured;
        std::streambuf* old = std::cerr.rdbuf(captured.rdbuf());
        int status = RunHeadless(o);
        std::cerr.rdbuf(old);
        errors = captured.str();
        return status;
    }
    fs::path SaveFile() const { return temp.Path() / "data" / "Game" / "game.json"; }
    // Every trace line, parsed (a line that is not valid JSON fails the test).
    std::vector<nlohmann::json> Trace() const { return ReadJsonLines(temp.Path() / "trace.jsonl"); }

    TempFolder temp;
    std::string errors;
};

// Before, the game asked for Level_00 and stayed on the loading screen at every start.
TEST_F(HostilePlaytest, ASaveWithANegativeLevelPlaysTheFirstLevelWithItsCoins) {
    WriteText(SaveFile(), R"({"Level":-1,"Coins":2})");
    ASSERT_EQ(Run("until WAITING_INPUT\n"), 0) << errors;
    bool firstLevel = false;
    for (const nlohmann::json& line : Trace()) {
        if (line["event"] == "scene" && line["name"] == "Level_01") firstLevel = true;
        if (line["event"] == "analytics") {
            EXPECT_EQ(line["name"], "level_started_0");
        }
    }
    EXPECT_TRUE(firstLevel);
    EXPECT_EQ(ReadText(SaveFile()), R"({"Level":-1,"Coins":2})") << "left until the next save";
}

// Before, the invalid UTF-8 echoed in the load error threw out of the trace's log sink.
TEST_F(HostilePlaytest, ASaveOfInvalidUtf8IsTracedAndPlayStarts) {
    WriteText(SaveFile(), "\xFF\xFE{\"Level\":1}");
    ASSERT_EQ(Run("until WAITING_INPUT\n"), 0) << errors;
    bool logged = false;
    for (const nlohmann::json& line : Trace()) {
        if (line["event"] == "log" && line["level"] == "error") {
            logged = logged || line["text"].get<std::string>().find("\xEF\xBF\xBD") != std::string::npos;
        }
    }
    EXPECT_TRUE(logged);
}

// Before, the run waited on the loading screen and exited 1.
TEST_F(HostilePlaytest, ABrokenLevelFileIsBadContentWithStatusTwo) {
    TempFolder content("content");
    fs::copy(ShippedContentDir(), content.Path(), fs::copy_options::recursive);
    WriteText(content.Path() / "scenes" / "Level_03.scene", R"({"Width": 1e400})");
    EXPECT_EQ(Run("until WAITING_INPUT\n", content.Path().string()), 2);
    EXPECT_NE(errors.find("Level_03.scene: line 1, column 15: malformed JSON (number overflow parsing '1e400')"),
              std::string::npos)
        << errors;
}

// A file of a kind made in place of a file the game reads, and the reason it is refused.
struct OddFileCase {
    const char* name;
    void (*make)(const fs::path& file);
    const char* reason;
};
void PrintTo(const OddFileCase& c, std::ostream* os) { *os << c.name; }

class OddScriptFile : public HostilePlaytest, public testing::WithParamInterface<OddFileCase> {};

// Before, a folder aborted with an uncaught stream exception and /dev/zero was read until memory ran out.
TEST_P(OddScriptFile, IsRefusedWithStatusTwoNamingIt) {
    GameOptions o;
    o.headless = true;
    o.dataDir = (temp.Path() / "data").string();
    o.script = (temp.Path() / "odd.script").string();
    GetParam().make(o.script);
    std::ostringstream captured;
    std::streambuf* old = std::cerr.rdbuf(captured.rdbuf());
    int status = RunHeadless(o);
    std::cerr.rdbuf(old);
    EXPECT_EQ(status, 2);
    EXPECT_NE(captured.str().find("cannot read the script '" + o.script + "': " + GetParam().reason), std::string::npos)
        << captured.str();
}

INSTANTIATE_TEST_SUITE_P(
    Script, OddScriptFile,
    testing::Values(OddFileCase{"Folder", [](const fs::path& f) { fs::create_directory(f); }, "is a folder, not a regular file"},
                    OddFileCase{"EndlessDevice", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
                                  "is a device, not a regular file"},
                    OddFileCase{"Fifo", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); },
                                  "is a pipe, not a regular file"},
                    OddFileCase{"LinkLoop", [](const fs::path& f) { fs::create_symlink(f.filename(), f); }, "is a loop of links"},
                    OddFileCase{"Oversized",
                                  [](const fs::path& f) {
                                      WriteText(f, "");
                                      fs::resize_file(f, Engine::Storage::MAX_CONTENT_BYTES + 1);
                                  },
                                  "larger than 16777216 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

// Before, `drag ... 1e7` ended in bad_alloc and a larger one overflowed the step count.
TEST_F(HostilePlaytest, ScriptSecondsOutsideTheirRangeAreErrorsThatGiveTheRange) {
    for (const char* line : {"drag 0 0 10 10 1e7", "drag 0 0 10 10 3600.5", "drag 0 0 10 10 -1", "wait 1e300", "wait -0.5"}) {
        EXPECT_EQ(Run(std::string(line) + "\n"), 2) << line;
        EXPECT_NE(errors.find("line 1: "), std::string::npos) << errors;
        EXPECT_NE(errors.find("seconds from 0 to 3600, got '"), std::string::npos) << errors;
    }
}

class OddKitSettings : public HostilePlaytest, public testing::WithParamInterface<OddFileCase> {};

// Before, a link loop aborted the start before the crash handler was in place, and a link to
// nothing was taken for no file.
TEST_P(OddKitSettings, IsBadContentNamingTheFile) {
    TempFolder content("content");
    fs::copy(ShippedContentDir(), content.Path(), fs::copy_options::recursive);
    fs::path file = content.Path() / "settings" / "NuvraGameKitSettings.json";
    fs::remove(file);
    GetParam().make(file);
    EXPECT_EQ(Run("until WAITING_INPUT\n", content.Path().string()), 2);
    EXPECT_NE(errors.find(file.string() + ": " + GetParam().reason), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(
    Content, OddKitSettings,
    testing::Values(OddFileCase{"LinkLoop", [](const fs::path& f) { fs::create_symlink(f.filename(), f); }, "is a loop of links"},
                    OddFileCase{"DanglingLink", [](const fs::path& f) { fs::create_symlink("gone.json", f); },
                                       "is a link to a missing file"},
                    OddFileCase{"LongVersion",
                                       [](const fs::path& f) { WriteText(f, "{\"version\":\"" + std::string(65, '9') + "\"}"); },
                                       "version: must be at most 64 bytes long, got 65"}),
    [](const auto& info) { return std::string(info.param.name); });

// Before, an 80 KB message took 11-17 s and 1.1 GB to draw one frame of the offline card.
TEST_F(HostilePlaytest, AnOfflineMessageLongerThanTheCardShowsIsBadContent) {
    TempFolder content("content");
    fs::copy(ShippedContentDir(), content.Path(), fs::copy_options::recursive);
    WriteText(content.Path() / "templates" / "OfflinePopUp.json",
              "{\"Message\":\"" + std::string(80000, 'w') + "\",\"Retry\":\"" + std::string(40, 'r') + "\"}");
    EXPECT_EQ(Run("until WAITING_INPUT\nnetwork off\nwait 1\n", content.Path().string()), 2);
    EXPECT_NE(errors.find("OfflinePopUp.json: Message: must be at most 600 bytes long, got 80000"), std::string::npos) << errors;
    EXPECT_NE(errors.find("OfflinePopUp.json: Retry: must be at most 32 bytes long, got 40"), std::string::npos) << errors;
}

} // namespace

namespace {

// The ad unit settings are checked at start as the other settings are: a damaged file stops a
// playtest with status 2 naming the file and the place; only an absent one plays on, and only
// that one is called missing. Before, every damaged file played on and was called missing.
struct AdsSettingsCase {
    const char* name;
    // Puts the case's file at `file` (absent: nothing).
    void (*make)(const fs::path& file);
    int status;
    const char* error;  // in the messages on stderr (status 2) or a log line of the trace (status 0)
};
void PrintTo(const AdsSettingsCase& c, std::ostream* os) { *os << c.name; }

class AdsSettingsPlaytest : public HostilePlaytest, public testing::WithParamInterface<AdsSettingsCase> {};

TEST_P(AdsSettingsPlaytest, ADamagedFileStopsTheStartAndOnlyAnAbsentOneIsMissing) {
    const AdsSettingsCase& c = GetParam();
    TempFolder content("content");
    fs::copy(ShippedContentDir(), content.Path(), fs::copy_options::recursive);
    fs::path file = content.Path() / "settings" / "AdsKitSettings.json";
    fs::remove(file);
    c.make(file);
    int status = Run("until WAITING_INPUT\nwait 2\n", content.Path().string());
    ASSERT_EQ(status, c.status) << errors;
    if (c.status == 2) {
        EXPECT_NE(errors.find(file.string() + ": " + c.error), std::string::npos) << errors;
        return;
    }
    std::vector<std::string> logged;
    for (const nlohmann::json& line : Trace()) {
        if (line["event"] == "log" && line["level"] == "error") logged.push_back(line["text"]);
    }
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find(c.error), std::string::npos) << logged[0];
}

INSTANTIATE_TEST_SUITE_P(
    Files, AdsSettingsPlaytest,
    testing::Values(
        AdsSettingsCase{"misspelt_member",
                        [](const fs::path& f) { WriteText(f, R"({"adMobAndroidBanerAdUnitId": "x"})"); }, 2,
                        "adMobAndroidBanerAdUnitId"},
        AdsSettingsCase{"unit_of_the_wrong_type",
                        [](const fs::path& f) { WriteText(f, R"({"RewardedVideoUnits": [{"Id": 5}]})"); }, 2,
                        "RewardedVideoUnits[0].Id"},
        AdsSettingsCase{"link_loop", [](const fs::path& f) { fs::create_symlink(f.filename(), f); }, 2,
                        "is a loop of links"},
        AdsSettingsCase{"dangling_link", [](const fs::path& f) { fs::create_symlink("nowhere.json", f); }, 2,
                        "is a link to a missing file"},
        AdsSettingsCase{"a_folder", [](const fs::path& f) { fs::create_directory(f); }, 2, "is a folder"},
        AdsSettingsCase{"absent", [](const fs::path&) {}, 0, "the settings asset is missing"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
