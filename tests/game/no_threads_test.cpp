// A game configured without worker threads (as a browser page runs it) starts none: the ad
// network and the analytics client answer on the frame loop by the game's clock, the network's
// interfaces are re-read there, and the dead-end search runs a bounded slice per frame; the
// player sees the same ads, records and messages.
#include <fstream>
#include <string>

#include "GameFixture.h"
#include "LevelText.h"
#include "presentation/ui/DeadEndMessage.h"
#include "platform/ads_sdk/AdsSdk.h"

namespace {

// The threads of this process now, as the system counts them.
int ThreadCount() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    }
    return -1;
}

class NoThreadsTest : public GameTest {
protected:
    NoThreadsTest() {
        workerThreads = false;
        deterministicServices = false;  // the services as the window and the page set them up
    }
    DeadEndMessage* Message() {
        auto all = runtime.FindObjectsOfType<DeadEndMessage>(true);
        return all.empty() ? nullptr : all.front();
    }
    // Frames until the message shows, checking that no thread was started meanwhile.
    bool UntilMessage(int before) {
        for (int i = 0; i < 3000; ++i) {
            if (Message() && Message()->Shown()) return true;
            driver.Frame();
            EXPECT_LE(ThreadCount(), before);
        }
        return false;
    }
};

// Five miso soups in a 5 x 5 room and an order of salmon: never served, and proving it means
// searching more boards than one frame's slice.
LevelText HopelessRoom() {
    LevelText level;
    level.width = 5;
    level.height = 5;
    level.game = {"m...m", "..m..", ".....", ".m...", "...m."};
    level.target = {"s....", ".....", ".....", ".....", "....."};
    return level;
}

TEST_F(NoThreadsTest, AdsRecordsAndTheNetworkAnswerOnTheFrameLoopAndNoThreadStarts) {
    int before = ThreadCount();
    ASSERT_GT(before, 0);
    Boot();
    EXPECT_FALSE(runtime.app.workerThreads);
    for (int i = 0; i < 5 * 60; ++i) {
        driver.Frame();
        ASSERT_LE(ThreadCount(), before) << "frame " << i;
    }
    // The shipped settings ask for worker threads; the answers came on the frame loop instead.
    EXPECT_EQ(Engine::Ads::Sdk::Shared()->Settings().DeliveredOn, Engine::Ads::Delivery::FrameLoop);
    bool ready = false, bannerAnswered = false;
    for (const nlohmann::json& r : Engine::Ads::Sdk::Shared()->Records()) {
        std::string answer = r.value("answer", ""), format = r.value("format", "");
        ready = ready || answer == "initialized";
        bannerAnswered = bannerAnswered || (format == "Banner" && (answer == "loaded" || answer == "failed_to_load"));
    }
    EXPECT_TRUE(ready) << "the network started";
    EXPECT_TRUE(bannerAnswered) << "the banner's load was answered";
    bool checked = false;
    for (const Engine::Analytics::Record& r : Engine::Analytics::Client::Shared().Records()) {
        checked = checked || (r.Kind == Engine::Analytics::RecordKind::DependencyCheck && r.Name == "Available");
    }
    EXPECT_TRUE(checked) << "the analytics check completed after its delay";
}

TEST_F(NoThreadsTest, TheDeadEndSearchRunsASlicePerFrameAndShowsTheSameMessage) {
    int before = ThreadCount();
    Boot({{"Level_01", HopelessRoom().Text()}});
    UntilPlay();
    driver.AdvanceSeconds(1.2);
    driver.Swipe(3, 0, SwipeDirection::LEFT);
    UntilPlay();
    ASSERT_TRUE(UntilMessage(before)) << (Message() && Message()->Check() ? Message()->Check()->SlicesRun() : -1);
    EXPECT_TRUE(Game().IsWaitingInput()) << "quietly: no failed screen";
    ASSERT_NE(Message()->Check(), nullptr);
    EXPECT_GT(Message()->Check()->SlicesRun(), 1) << "the search was spread over frames";
}

} // namespace
