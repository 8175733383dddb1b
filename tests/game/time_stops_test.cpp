// Game time under the offline card and a full-screen ad together: each holds its own stop, and
// time runs again only when both have gone, in every order of showing and closing, across a
// reload of the main scene too; and the app's pause is one more such stop.
#include "tests/game/GameFixture.h"

#include <ostream>
#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "composition/GameSceneBuilder.h"
#include "platform/ads_sdk/AdsSdk.h"
#include "platform/network/Reachability.h"
#include "services/offline/OfflineKit.h"

namespace {

using Engine::Network::NetworkReachability;
using Engine::Network::Reachability;

enum class Step { AdShows, CardShows, AdCloses, CardCloses, Reload };

const char* StepName(Step s) {
    switch (s) {
        case Step::AdShows: return "ad";
        case Step::CardShows: return "card";
        case Step::AdCloses: return "ad_closes";
        case Step::CardCloses: return "card_closes";
        case Step::Reload: return "reload";
    }
    return "?";
}

struct Order {
    std::vector<Step> steps;
};
void PrintTo(const Order& o, std::ostream* os) {
    for (Step s : o.steps) *os << StepName(s) << ' ';
}
std::string OrderName(const Order& o) {
    std::string name;
    for (Step s : o.steps) name += (name.empty() ? "" : "_then_") + std::string(StepName(s));
    return name;
}

class TimeStopsTest : public GameTest, public ::testing::WithParamInterface<Order> {
protected:
    ~TimeStopsTest() override { Reachability::Reset(); }

    void Network(bool on) {
        Reachability::SetOverride(on ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable,
                                  "test");
    }
    void Do(Step s) {
        auto sdk = Engine::Ads::Sdk::Shared();
        switch (s) {
            case Step::AdShows:
                AdsManager::Instance()->ShowInterstitial("next_level", true, nullptr);
                ASSERT_TRUE(sdk->Showing()) << "an interstitial was loaded and shows";
                adUp = true;
                break;
            case Step::CardShows:
                Network(false);
                cardUp = true;
                break;
            case Step::AdCloses:
                ASSERT_TRUE(sdk->CloseShowing());
                adUp = false;
                break;
            case Step::CardCloses:
                Network(true);  // the shipped card closes by itself
                cardUp = false;
                break;
            case Step::Reload:
                Engine::SceneManager::LoadScene(MAIN_SCENE_NAME);
                driver.Frame();  // the old scene goes at the end of this frame, the new one comes next
                break;
        }
        driver.Frame();
    }

    bool adUp = false, cardUp = false;
};

TEST_P(TimeStopsTest, GameTimeStandsStillFromTheFirstStopToTheLastResume) {
    Boot();
    UntilPlay();
    driver.AdvanceSeconds(1);  // the interstitial has loaded
    for (Step s : GetParam().steps) {
        SCOPED_TRACE(StepName(s));
        ASSERT_NO_FATAL_FAILURE(Do(s));
        bool stopped = adUp || cardUp;
        double before = runtime.time;
        GameState state = Game().State().Value();
        driver.AdvanceSeconds(1);  // a headless run's ad closes itself only after 5 s
        if (stopped) {
            EXPECT_EQ(runtime.time, before) << "game time moved while something covers the game";
            EXPECT_EQ(Game().State().Value(), state) << "the play went on under a cover";
        } else {
            EXPECT_GT(runtime.time, before + 0.9);
        }
        EXPECT_EQ(runtime.IsTimeStopped(), stopped);
    }
    EXPECT_EQ(runtime.EffectiveTimeScale(), 1);
    UntilPlay();
}

// Both show while the level plays; `reload` is what the next-level and restart buttons do.
INSTANTIATE_TEST_SUITE_P(
    Orders, TimeStopsTest,
    ::testing::Values(Order{{Step::AdShows, Step::CardShows, Step::AdCloses, Step::CardCloses}},
                      Order{{Step::AdShows, Step::CardShows, Step::CardCloses, Step::AdCloses}},
                      Order{{Step::CardShows, Step::AdShows, Step::AdCloses, Step::CardCloses}},
                      Order{{Step::CardShows, Step::AdShows, Step::CardCloses, Step::AdCloses}},
                      Order{{Step::AdShows, Step::Reload, Step::CardShows, Step::AdCloses, Step::CardCloses}},
                      Order{{Step::AdShows, Step::CardShows, Step::Reload, Step::CardCloses, Step::AdCloses}},
                      Order{{Step::CardShows, Step::Reload, Step::AdShows, Step::CardCloses, Step::AdCloses}},
                      Order{{Step::CardShows, Step::AdShows, Step::Reload, Step::AdCloses, Step::CardCloses}}),
    [](const auto& info) { return OrderName(info.param); });

class AppPauseTest : public GameTest {};

TEST_F(AppPauseTest, ThePauseHoldsTimeUntilResumeEvenWhenAnAdClosesMeanwhile) {
    Boot();
    UntilPlay();
    driver.AdvanceSeconds(1);
    AdsManager::Instance()->ShowInterstitial("next_level", true, nullptr);
    driver.Frame();
    runtime.SetApplicationPaused(true);
    ASSERT_TRUE(Engine::Ads::Sdk::Shared()->CloseShowing());
    double before = runtime.time;
    driver.AdvanceSeconds(1);
    EXPECT_EQ(runtime.time, before) << "the app is still in the background";
    runtime.SetApplicationPaused(false);
    driver.AdvanceSeconds(1);
    EXPECT_GT(runtime.time, before + 0.9);
}

} // namespace
