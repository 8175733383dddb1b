// A child process saving the game, the preferences and appending records is killed at random
// moments, many times: the save and the preferences always hold a whole old or new state, and
// the record files lose at most the line being written, which readers skip.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <random>
#include <regex>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "game/SaveData.h"
#include "platform/engine/Log.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/storage/JsonLines.h"
#include "platform/storage/Storage.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Kills per run: enough to hit every step of a write many times; SUSHI_KILL_ROUNDS asks for more.
int KillRounds() {
    const char* asked = std::getenv("SUSHI_KILL_ROUNDS");
    return asked != nullptr && std::atoi(asked) > 0 ? std::atoi(asked) : 300;
}

// The child: from `first` on, each step saves the game with the step as the level (coins ten
// times that), stores it in the preferences, and appends one record with a long text so that a
// kill can land inside a line. Never returns.
[[noreturn]] void SaveForever(const fs::path& folder, int first) {
    Engine::Log::SetEcho(false);
    alarm(20);  // a child the parent lost track of does not live on
    FileDataHandler handler(folder.string(), "game.json");
    Engine::Storage::JsonLinesFile records(folder / "records.jsonl");
    const std::string padding(3000, 'x');
    for (int step = first;; ++step) {
        handler.Save(GameData(step, step * 10));
        Engine::Prefs::Store prefs(folder);
        prefs.SetInt("Level", step);
        prefs.SetInt("Coins", step * 10);
        prefs.Save();
        records.Append({{"step", step}, {"padding", padding}});
    }
}

class KillDuringSave : public testing::Test {
protected:
    KillDuringSave() { Engine::Log::SetEcho(false); }

    // The step the save holds; fails the test when it is not one whole save.
    int SavedStep() {
        std::string text = ReadText(folder.Path() / "game.json");
        std::smatch m;
        EXPECT_TRUE(std::regex_match(text, m, std::regex(R"(\{"Level":(\d+),"Coins":(\d+)\})"))) << text;
        if (m.empty()) return -1;
        int step = std::stoi(m[1]);
        EXPECT_EQ(std::stoi(m[2]), step * 10) << text;
        return step;
    }

    TempFolder folder{"kill"};
};

TEST_F(KillDuringSave, LeavesOnlyWholeOldOrNewContent) {
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> delayMicros(0, 4000);
    FileDataHandler(folder.Path().string(), "game.json").Save(GameData(0, 0));

    int lastStep = 0;
    int lastPrefs = 0;
    int kills = 0;
    for (int round = 0; round < KillRounds(); ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) SaveForever(folder.Path(), lastStep + 1);
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended on its own";
        ++kills;

        int step = SavedStep();
        ASSERT_GE(step, lastStep) << "a kill brought back an older save";
        Engine::Prefs::Store prefs(folder.Path());
        EXPECT_FALSE(Engine::Storage::FileExists(folder.Path() / "prefs.json.corrupt-1")) << "the preferences were torn";
        const int prefsLevel = prefs.GetInt("Level");
        EXPECT_EQ(prefs.GetInt("Coins"), prefsLevel * 10);
        EXPECT_GE(prefsLevel, lastPrefs) << "a kill brought back older preferences";
        EXPECT_LE(prefsLevel, step) << "the preferences are written after the save";
        lastPrefs = prefsLevel;
        lastStep = step;
        if (HasFailure()) break;
    }

    // Every record a reader gets is whole and in order; at most one line per kill is lost.
    std::vector<nlohmann::json> records = Engine::Storage::ReadJsonLines(folder.Path() / "records.jsonl");
    int lines = 0;
    for (char c : ReadText(folder.Path() / "records.jsonl")) lines += c == '\n';
    EXPECT_GE(static_cast<int>(records.size()), lines - kills);
    int previous = 0;
    for (const nlohmann::json& record : records) {
        ASSERT_TRUE(record.contains("step") && record.contains("padding")) << record.dump().substr(0, 80);
        EXPECT_GT(record["step"].get<int>(), previous) << "records out of order";
        previous = record["step"].get<int>();
    }
    EXPECT_GT(lastStep, 0) << "no save finished between the kills; the test proves nothing";
}

} // namespace
