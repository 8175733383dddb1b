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

namespace {

struct CoverOrder {
    const char* name;
    const char* whileCovered;  // the two script lines after the network goes off under the ad
};
void PrintTo(const CoverOrder& c, std::ostream* os) { *os << c.name; }

class CoverOrderPlaytest : public OfflinePlaytest, public ::testing::WithParamInterface<CoverOrder> {};

// The first level won, then the interstitial of the next-level button, under which the network
// goes off; the ad and the card then close in the order of the case.
TEST_P(CoverOrderPlaytest, GameTimeStandsFromTheFirstStopToTheLastResumeAndPlayResumesOnce) {
    Played p = Run(std::string("until WAITING_INPUT\nswipe 2 0 up\nuntil WAITING_INPUT\nswipe 2 2 left\n"
                               "until LEVEL_COMPLETED\nwait 1\ntap next\nad wait\nnetwork off\nwait 1\n") +
                   GetParam().whileCovered + "until WAITING_INPUT\nwait 1\n");
    ASSERT_EQ(p.status, 0);
    std::vector<json> stops = p.Of("time");
    ASSERT_GE(stops.size(), 2u);
    EXPECT_EQ(stops.front()["stopped"], true);
    EXPECT_EQ(stops.front()["reasons"], json::array({"FullScreenAd"}));
    std::vector<json> resumes;
    for (const json& l : stops)
        if (l["stopped"] == false) resumes.push_back(l);
    ASSERT_EQ(resumes.size(), 1u) << "play resumes once, when both covers have gone";
    EXPECT_EQ(stops.back(), resumes.front());
    long long first = stops.front()["frame"], last = resumes.front()["frame"];
    bool bothHeld = false;
    for (const json& l : stops) bothHeld = bothHeld || l["reasons"].size() == 2;
    EXPECT_TRUE(bothHeld) << "the card came up under the ad";

    double t = stops.front()["t"];
    for (const json& l : p.trace) {
        long long f = l["frame"];
        if (f < first || f > last) continue;
        EXPECT_EQ(l["t"], t) << l.dump();
        // The new main scene starts LOADING under the covers and goes no further.
        if (l["event"] == "state") {
            EXPECT_EQ(l["value"], "LOADING") << l.dump();
        }
    }
    EXPECT_GE(last - first, 120) << "two seconds of frames went by under the covers";
    int plays = 0;
    for (const json& l : p.Of("state")) {
        if (l["frame"].get<long long>() > last && l["value"] == "WAITING_INPUT") ++plays;
    }
    EXPECT_EQ(plays, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, CoverOrderPlaytest,
    ::testing::Values(CoverOrder{"ad_closes_first", "ad close\nwait 1\nnetwork on\n"},
                      CoverOrder{"card_closes_first", "network on\nwait 1\nad close\n"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
