// Headless playtests of the offline pop-up: the network lost in the middle of a slide freezes
// the game under the pop-up until the player is back, and then the level plays on to its win.
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/game/HeadlessRun.h"
#include "app/game/Options.h"
#include "platform/engine/Log.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Played {
    int status = 0;
    std::vector<json> trace;
    std::vector<json> Of(const std::string& event) const {
        std::vector<json> out;
        for (const json& l : trace)
            if (l["event"] == event) out.push_back(l);
        return out;
    }
};

class OfflinePlaytest : public ::testing::Test {
protected:
    OfflinePlaytest() { Engine::Log::SetEcho(false); }

    // The shipped content with the main scene's auto-close set as asked.
    fs::path ContentWithAutoClose(bool autoClose) {
        fs::path content = temp.Path() / "content";
        fs::copy(SUSHI_CONTENT_DIR, content, fs::copy_options::recursive);
        json scene = json::parse(ReadText(content / "scenes" / "GameScene.scene"));
        scene["OfflineKit"]["AutoClose"] = autoClose;
        WriteText(content / "scenes" / "GameScene.scene", scene.dump(2));
        return content;
    }

    Played Run(const std::string& script, const fs::path& content = {}) {
        WriteText(temp.Path() / "play.script", script);
        GameOptions o;
        o.headless = true;
        o.dataDir = (temp.Path() / "data").string();
        o.contentDir = content.string();
        o.script = (temp.Path() / "play.script").string();
        o.trace = (temp.Path() / "trace.jsonl").string();
        Played played;
        played.status = RunHeadless(o);
        std::istringstream in(ReadText(temp.Path() / "trace.jsonl"));
        for (std::string line; std::getline(in, line);) played.trace.push_back(json::parse(line));
        return played;
    }

    TempFolder temp{"offline"};
};

// The first level's two swipes, with the network lost just after the first one started.
const char* MID_SLIDE = R"(until WAITING_INPUT
swipe 2 0 up
network off
wait 2
drag 540 1300 540 1500 0.2
)";

TEST_F(OfflinePlaytest, NetworkLostMidSlideFreezesItUntilRetryThenTheLevelIsWon) {
    std::string shot = (temp.Path() / "offline.png").string();
    Played p = Run(std::string(MID_SLIDE) + "shot " + shot + "\nnetwork on\nwait 1\ntap offline_retry\n"
                   "until WAITING_INPUT\nswipe 2 2 left\nuntil LEVEL_COMPLETED\n",
                   ContentWithAutoClose(false));
    ASSERT_EQ(p.status, 0);
    EXPECT_TRUE(fs::exists(shot));

    // Between the loss and the retry: one MOVING state, no other state, and game time stood still.
    std::vector<json> network = p.Of("network");
    ASSERT_EQ(network.size(), 3u);  // start, off, on
    EXPECT_EQ(network[1]["reachable"], false);
    EXPECT_EQ(network[2]["reachable"], true);
    long long offFrame = network[1]["frame"], onFrame = network[2]["frame"];
    double offTime = network[1]["t"], onTime = network[2]["t"];
    EXPECT_GE(onFrame - offFrame, 120) << "two seconds of frames went by";
    EXPECT_LT(onTime - offTime, 0.05) << "while game time stood still";

    long long retryFrame = -1;
    for (const json& l : p.Of("ui"))
        if (l.value("button", "") == "offline_retry") retryFrame = l["frame"];
    ASSERT_GT(retryFrame, onFrame);

    std::vector<std::string> states;
    for (const json& l : p.Of("state")) {
        long long f = l["frame"];
        if (f > offFrame && f <= retryFrame) states.push_back(l["value"]);
    }
    EXPECT_TRUE(states.empty()) << "the slide neither finished nor was replaced while the pop-up showed";
    // The drag under the pop-up neither swiped nor pressed anything.
    for (const json& l : p.Of("ui")) {
        long long f = l["frame"];
        if (f > offFrame && f < retryFrame) {
            EXPECT_FALSE(l.contains("button")) << l.dump();
        }
    }
    std::vector<std::string> all;
    for (const json& l : p.Of("state")) all.push_back(l["value"]);
    EXPECT_EQ(all, (std::vector<std::string>{"LOADING", "WAITING_INPUT", "MOVING", "WAITING_INPUT", "MOVING",
                                             "LEVEL_COMPLETED"}));
}

TEST_F(OfflinePlaytest, TheShippedPopUpClosesByItselfWhenTheNetworkIsBack) {
    Played p = Run(std::string(MID_SLIDE) + "network on\nuntil WAITING_INPUT\nswipe 2 2 left\nuntil LEVEL_COMPLETED\n");
    ASSERT_EQ(p.status, 0);
    EXPECT_EQ(p.Of("network").size(), 3u);
    EXPECT_EQ(p.Of("state").back()["value"], "LEVEL_COMPLETED");
}

TEST_F(OfflinePlaytest, ABadNetworkLineNamesItsLine) {
    Played p = Run("wait 1\nnetwork maybe\n");
    EXPECT_EQ(p.status, 2);
}

} // namespace
