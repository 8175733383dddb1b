// The connectivity pop-up in the real game: when it appears, how it closes, what it does to game
// time and input, and how it lives through reloads of the main scene.
#include "tests/game/GameFixture.h"

#include "ads/AdsManager.h"
#include "composition/GameSceneBuilder.h"
#include "platform/ads_sdk/AdsSdk.h"
#include "platform/engine/UI.h"
#include "platform/engine/UIEvents.h"
#include "platform/network/Reachability.h"
#include "services/offline/OfflineKit.h"
#include "services/offline/OfflinePopUpTemplate.h"

namespace {

using Engine::Network::NetworkReachability;
using Engine::Network::Reachability;
using NuvraGameKit::Offline::BUTTON_OFFLINE_RETRY;
using NuvraGameKit::Offline::OfflineKit;
using NuvraGameKit::Offline::OfflinePopUp;

class OfflineTest : public GameTest {
protected:
    ~OfflineTest() override { Reachability::Reset(); }

    void Network(bool on) {
        Reachability::SetOverride(on ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable,
                                  "test");
    }
    OfflineKit& Kit() {
        EXPECT_NE(OfflineKit::Instance(), nullptr);
        return *OfflineKit::Instance();
    }
    void SetAutoClose(bool autoClose) {
        Kit().Configure(NuvraGameKit::Offline::OfflinePopUpTemplate({}), autoClose);
    }
    size_t PopUpsInScene() const { return runtime.FindObjectsOfType<OfflinePopUp>(true).size(); }
    bool RetryShown() const { return Engine::FindButton(BUTTON_OFFLINE_RETRY) != nullptr; }
};

TEST_F(OfflineTest, StartingOfflineShowsThePopUpOnTheFirstFrame) {
    Boot();
    Network(false);
    driver.Frame();
    ASSERT_NE(Kit().PopUp(), nullptr);
    EXPECT_TRUE(RetryShown());
    EXPECT_EQ(runtime.EffectiveTimeScale(), 0);
    EXPECT_FALSE(Kit().IsConnected());
}

TEST_F(OfflineTest, StayingOnlineNeverCreatesOne) {
    Boot();
    UntilPlay();
    driver.AdvanceSeconds(3);
    EXPECT_TRUE(Kit().IsConnected());
    EXPECT_EQ(PopUpsInScene(), 0u);
    EXPECT_EQ(runtime.EffectiveTimeScale(), 1);
}

TEST_F(OfflineTest, ShippedSceneClosesThePopUpByItself) {
    Boot();
    driver.Frame();
    EXPECT_TRUE(Kit().AutoClose());
}

struct CloseCase {
    const char* name;
    bool autoClose;
};
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class OfflineCloseTest : public OfflineTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(OfflineCloseTest, RetryWhileOfflineDoesNothingAndBackOnlineFollowsAutoClose) {
    Boot();
    UntilPlay();
    SetAutoClose(GetParam().autoClose);
    Network(false);
    driver.Frame();
    ASSERT_TRUE(RetryShown());

    driver.Tap(BUTTON_OFFLINE_RETRY);  // still offline
    EXPECT_TRUE(RetryShown());
    EXPECT_EQ(runtime.EffectiveTimeScale(), 0);

    Network(true);
    driver.Frame();
    if (GetParam().autoClose) {
        EXPECT_EQ(Kit().PopUp(), nullptr);
        EXPECT_EQ(runtime.EffectiveTimeScale(), 1);
    } else {
        // Waits for the player: nothing moves until retry.
        driver.AdvanceSeconds(2);
        EXPECT_TRUE(RetryShown());
        EXPECT_EQ(runtime.EffectiveTimeScale(), 0);
        driver.Tap(BUTTON_OFFLINE_RETRY);
        EXPECT_EQ(Kit().PopUp(), nullptr);
        EXPECT_EQ(runtime.EffectiveTimeScale(), 1);
    }
    driver.Frame();  // the destroy is applied at the end of a frame
    EXPECT_EQ(PopUpsInScene(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Offline, OfflineCloseTest,
                         ::testing::Values(CloseCase{"auto_close", true}, CloseCase{"wait_for_retry", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OfflineTest, LostAgainWhileWaitingForRetryKeepsOneTrackedPopUp) {
    Boot();
    UntilPlay();
    SetAutoClose(false);
    Network(false);
    driver.Frame();
    Engine::GameObject* first = Kit().PopUp();
    Network(true);
    driver.Frame();
    Network(false);
    driver.AdvanceSeconds(0.5);
    EXPECT_EQ(PopUpsInScene(), 1u);
    EXPECT_EQ(Kit().PopUp(), first);
    Network(true);
    driver.Frame();
    driver.Tap(BUTTON_OFFLINE_RETRY);
    driver.Frame();
    EXPECT_EQ(PopUpsInScene(), 0u);
    EXPECT_EQ(runtime.EffectiveTimeScale(), 1);
}

TEST_F(OfflineTest, PopUpSurvivesAReloadOfTheMainSceneAndStaysOnTop) {
    Boot();
    UntilPlay();
    SetAutoClose(false);
    Network(false);
    driver.Frame();
    Engine::GameObject* popUp = Kit().PopUp();
    ASSERT_NE(popUp, nullptr);
    Engine::Ref<GameManager> before = driver.Manager();

    Engine::SceneManager::LoadScene(MAIN_SCENE_NAME);  // what next level and retry do
    driver.AdvanceSeconds(1);
    EXPECT_FALSE(before) << "the old main scene is gone";
    EXPECT_NE(driver.Manager(), nullptr);
    EXPECT_EQ(Kit().PopUp(), popUp);
    EXPECT_EQ(PopUpsInScene(), 1u);
    EXPECT_EQ(runtime.EffectiveTimeScale(), 0);
    auto* layer = popUp->GetComponent<Engine::Canvas>();
    for (Engine::Canvas* c : runtime.FindObjectsOfType<Engine::Canvas>()) {
        if (c != layer && c->IsRootLayer()) {
            EXPECT_GT(layer->sortingOrder, c->sortingOrder) << c->gameObject().Name();
        }
    }
    // The new level waits with game time; it starts once the player is back.
    EXPECT_FALSE(driver.InState(GameState::WAITING_INPUT));
    Network(true);
    driver.Frame();
    driver.Tap(BUTTON_OFFLINE_RETRY);
    UntilPlay();
    driver.Frame();
    EXPECT_EQ(PopUpsInScene(), 0u);
}

TEST_F(OfflineTest, ALayerThatShowsWhileThePopUpIsUpStaysUnderItsDim) {
    Boot();
    driver.Frame();
    SetAutoClose(false);
    Network(false);  // before the banner strip has loaded and shown
    driver.Frame();
    Engine::GameObject* popUp = Kit().PopUp();
    ASSERT_NE(popUp, nullptr);
    driver.AdvanceSeconds(5);
    // Back online the card waits for retry; the banner loads and shows meanwhile.
    Network(true);
    AdsManager::Instance()->ShowBanner();
    driver.AdvanceSeconds(2);
    ASSERT_EQ(Kit().PopUp(), popUp);
    auto* layer = popUp->GetComponent<Engine::Canvas>();
    bool bannerShown = false;
    for (Engine::Canvas* c : runtime.FindObjectsOfType<Engine::Canvas>(true)) {
        if (c->gameObject().Name() == "AdBanner") bannerShown = c->gameObject().ActiveInHierarchy();
        if (c != layer && c->IsRootLayer()) {
            EXPECT_GT(layer->sortingOrder, c->sortingOrder) << c->gameObject().Name();
        }
    }
    EXPECT_TRUE(bannerShown) << "the banner strip shows while the card is up";
}

TEST_F(OfflineTest, PopUpTakesEveryPressAboveTheBoard) {
    Boot();
    UntilPlay();
    Network(false);
    driver.Frame();
    Engine::Vector2 centre{runtime.screenWidth * 0.5f, runtime.screenHeight * 0.2f};
    Engine::UIHit below = Engine::EventSystem::HitTest(runtime, centre);
    EXPECT_TRUE(below.claimed);
    EXPECT_EQ(below.button, nullptr);
    Engine::UIHit retry = Engine::EventSystem::HitTest(runtime, *Engine::ButtonCentre(BUTTON_OFFLINE_RETRY));
    ASSERT_NE(retry.button, nullptr);
    EXPECT_EQ(retry.button->Name(), BUTTON_OFFLINE_RETRY);
}

TEST_F(OfflineTest, WithoutATemplateTheGameKeepsRunningOffline) {
    Engine::LogCapture log;
    Boot();
    driver.Frame();
    Kit().Configure({}, true);
    Kit().Start();  // as on a first frame without a template
    EXPECT_TRUE(log.ContainsError("offline pop-up template is missing"));
    UntilPlay();
    Network(false);
    driver.AdvanceSeconds(0.5);
    EXPECT_TRUE(log.ContainsError("no pop-up template to show"));
    EXPECT_EQ(PopUpsInScene(), 0u);
    EXPECT_EQ(runtime.EffectiveTimeScale(), 1);
}

TEST_F(OfflineTest, APopUpDestroyedBehindTheKitsBackNeverLeavesTimeStopped) {
    Boot();
    UntilPlay();
    SetAutoClose(false);
    Network(false);
    driver.Frame();
    runtime.Destroy(Kit().PopUp());
    driver.AdvanceSeconds(0.2);
    EXPECT_NE(Kit().PopUp(), nullptr) << "still offline: the card is shown again";
    runtime.Destroy(Kit().PopUp());
    Network(true);
    driver.AdvanceSeconds(0.2);
    EXPECT_EQ(Kit().PopUp(), nullptr);
    EXPECT_EQ(runtime.EffectiveTimeScale(), 1);
}

// A phone's ad network can't be reached offline: every banner and full-screen load fails with
// the network error while the device is offline (a load under way when it goes too), a scripted
// answer waits for the next load that reaches the network, and loads fill again once back.
// Before, the simulated network filled ads offline.
TEST_F(OfflineTest, AdLoadsFailWithTheNetworkErrorWhileOfflineAndFillOnceBack) {
    Boot();
    UntilPlay();
    auto sdk = Engine::Ads::Sdk::Shared();
    auto answers = [&](size_t from) {
        std::vector<nlohmann::json> out;
        std::vector<nlohmann::json> records = sdk->Records();
        for (size_t i = from; i < records.size(); ++i)
            if (records[i].contains("answer") && records[i].value("answer", "").find("load") != std::string::npos)
                out.push_back(records[i]);
        return out;
    };
    AdsManager::Instance()->ShowBanner();
    driver.AdvanceSeconds(0.1);  // the banner's load is under way
    size_t from = sdk->Records().size();
    Network(false);
    sdk->SetNextAnswer(Engine::Ads::Format::Banner, {Engine::Ads::Answer::Kind::Fill, std::nullopt});
    driver.AdvanceSeconds(1);
    AdsManager::Instance()->ShowInterstitial("next_level", true, nullptr);  // loaded before: it shows
    sdk->CloseShowing();  // the wrapper loads its next ad after the close
    AdsManager::Instance()->ShowBanner();
    driver.AdvanceSeconds(3);
    std::vector<nlohmann::json> offline = answers(from);
    ASSERT_GE(offline.size(), 3u) << "the banner under way, the new banner, the interstitial's reload";
    for (const nlohmann::json& a : offline) {
        EXPECT_EQ(a["answer"], "failed_to_load") << a.dump();
        EXPECT_EQ(a["error"]["code"], 2) << a.dump();
        EXPECT_EQ(a["error"]["message"], "Network error.") << a.dump();
    }
    EXPECT_TRUE(sdk->Banners().empty());

    from = sdk->Records().size();
    Network(true);
    driver.Frame();
    AdsManager::Instance()->ShowBanner();
    driver.AdvanceSeconds(2);
    std::vector<nlohmann::json> online;
    for (const nlohmann::json& a : answers(from))
        if (a["format"] == "Banner") online.push_back(a);
    ASSERT_EQ(online.size(), 1u);
    EXPECT_EQ(online[0]["answer"], "loaded") << "the scripted fill was kept for the first load back online";
    EXPECT_EQ(sdk->Banners().size(), 1u);
}

} // namespace
