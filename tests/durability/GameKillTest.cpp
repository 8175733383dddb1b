// The game program itself, playing and saving headless, is killed at random moments many times:
// after each kill the save holds a whole save of the level reached or a later one, and the next
// start removes every temporary file the kill left and plays on from the saved level.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/durability/GameProgram.h"
#include "tests/game/LevelText.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Kills per run; SUSHI_GAME_KILL_ROUNDS asks for more.
int Rounds() {
    const char* asked = std::getenv("SUSHI_GAME_KILL_ROUNDS");
    return asked != nullptr && std::atoi(asked) > 0 ? std::atoi(asked) : 40;
}

// One order served by one roll, played over and over with a pause between orders: every order
// saves at its completion, at "Next" and at the pause.
std::string PlayScript(int orders) {
    std::string script = "until WAITING_INPUT\n";
    for (int i = 0; i < orders; ++i)
        script += "swipe 0 1 down\nuntil LEVEL_COMPLETED\nwait 1\ntap next\nuntil WAITING_INPUT\npause\nresume\n";
    return script;
}

class KillTheGame : public testing::Test {
protected:
    KillTheGame() {
        fs::path content = Content();
        fs::create_directories(content / "scenes");
        for (const char* sub : {"settings", "templates", "platform", "particles"})
            fs::copy(fs::path(SUSHI_CONTENT_DIR) / sub, content / sub, fs::copy_options::recursive);
        fs::copy(fs::path(SUSHI_CONTENT_DIR) / "scenes" / "GameScene.scene", content / "scenes" / "GameScene.scene");
        LevelText level;
        level.game = {"s...", "r..."};
        level.target = {"....", "w..."};
        WriteText(content / "scenes" / "Level_01.scene", level.Text());
        WriteText(temp.Path() / "play.script", PlayScript(10000));
        WriteText(temp.Path() / "calibrate.script", PlayScript(3));
        WriteText(temp.Path() / "restart.script", "until WAITING_INPUT\npause\n");
    }

    fs::path Content() const { return temp.Path() / "content"; }
    fs::path Data() const { return temp.Path() / "data"; }
    fs::path Save() const { return Data() / "Game" / "game.json"; }

    // Starts the game program headless on `script`, its output discarded.
    pid_t Start(const std::string& script, const fs::path& trace) {
        return StartGame({"--headless", "--content", Content().string(), "--data-dir", Data().string(), "--script",
                          (temp.Path() / script).string(), "--trace", trace.string()});
    }
    static int Wait(pid_t pid) { return WaitGame(pid); }

    // The level the save holds, 0 when there is none yet; fails the test when it is not whole.
    int SavedLevel() {
        if (!fs::exists(Save())) return 0;
        std::string text = ReadText(Save());
        std::smatch m;
        EXPECT_TRUE(std::regex_match(text, m, std::regex(R"(\{"Level":(\d+),"Coins":0\})"))) << "a damaged save: " << text;
        return m.empty() ? -1 : std::stoi(m[1]);
    }

    // The game's own temporary files under the data folder.
    std::vector<std::string> Temporaries() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(Data()))
            if (entry.path().filename().string().find(".tmp-") != std::string::npos) found.push_back(entry.path().string());
        return found;
    }

    // The level the pause after a start saved, from the restart's trace.
    int LevelPlayedAfterRestart(const fs::path& trace) {
        int level = -1;
        for (const json& line : ReadJsonLines(trace))
            if (line["event"] == "save") level = json::parse(line["text"].get<std::string>())["Level"].get<int>();
        return level;
    }

    TempFolder temp{"game-kill"};
};

TEST_F(KillTheGame, AfterEveryKillTheSaveIsWholeAndARestartPlaysOnFromIt) {
    // How long three orders take on this machine sets the span the kills fall in: from the start
    // of the program to well into its play and saves, whatever the build's speed.
    auto begin = std::chrono::steady_clock::now();
    ASSERT_EQ(Wait(Start("calibrate.script", temp.Path() / "calibrate.jsonl")), 0);
    auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin);
    ASSERT_EQ(SavedLevel(), 3);

    std::mt19937 rng(20261223);
    std::uniform_int_distribution<long> delayMicros(0, 2 * span.count());
    int lastLevel = SavedLevel(), leftBehind = 0;
    for (int round = 0; round < Rounds() && !HasFailure(); ++round) {
        pid_t game = Start("play.script", temp.Path() / "play.jsonl");
        ASSERT_GT(game, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(rng)));
        ::kill(game, SIGKILL);
        int status = Wait(game);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the game ended on its own, status " << status;

        int level = SavedLevel();
        ASSERT_GE(level, lastLevel) << "round " << round << ": a kill sent the player back a level";
        if (fs::exists(Data() / "prefs.json")) {
            EXPECT_TRUE(json::accept(ReadText(Data() / "prefs.json"))) << "round " << round << ": torn preferences";
        }
        leftBehind += Temporaries().empty() ? 0 : 1;

        fs::path trace = temp.Path() / "restart.jsonl";
        ASSERT_EQ(Wait(Start("restart.script", trace)), 0) << "round " << round << ": the restart failed";
        EXPECT_EQ(Temporaries(), std::vector<std::string>{}) << "round " << round << ": a restart left stale temporary files";
        EXPECT_EQ(LevelPlayedAfterRestart(trace), level) << "round " << round << ": the restart did not play the saved level";
        EXPECT_EQ(SavedLevel(), level);
        for (const auto& entry : fs::recursive_directory_iterator(Data()))
            EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos)
                << "round " << round << ": a file was kept aside as damaged: " << entry.path();
        lastLevel = level;
    }
    RecordProperty("rounds_with_stale_temporaries", leftBehind);
    EXPECT_GT(lastLevel, 3) << "no order was saved between the kills; the test proves nothing";
}

} // namespace
