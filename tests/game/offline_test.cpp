// The connectivity pop-up in the real game: when it appears, how it closes, what it does to game
// time and input, and how it lives through reloads of the main scene.
#include "tests/game/GameFixture.h"

#include "composition/GameSceneBuilder.h"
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

// Runs the booted game with a forced network state and checks the connectivity pop-up. Network
// sets the reachability override, the frames that follow let the kit react, and the tests then
// read the kit's pop-up, the retry button and the effective time scale, which is 0 while the
// pop-up holds the game. The override is set through static calls and shared by all tests, so the
// destructor resets it. Tests that choose how the pop-up closes call SetAutoClose after Boot and
// before going offline.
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
        // Configure takes the template and the flag together, so changing the flag means passing a
        // template again; an empty one would leave nothing to show.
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

// Only the shipped flag is read here; the closing itself is exercised by the auto_close row below.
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

// The fixture already derives from a GoogleTest test class, so the parameter comes from
// WithParamInterface; TestWithParam would add a second testing::Test base.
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
        // The kit lets go of the pop-up and of game time in the same frame, while the object is
        // counted only after one more frame.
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

// GoogleTest allows only letters, digits and underscores in these name suffixes.
INSTANTIATE_TEST_SUITE_P(Offline, OfflineCloseTest,
                         ::testing::Values(CloseCase{"auto_close", true}, CloseCase{"wait_for_retry", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// With auto close off, the pop-up is still up when the connection drops a second time. Creating
// one per loss would leave two objects with only one tracked, so both the count and the pointer
// are compared.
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
    // A Ref turns false once its object is destroyed, so it can be tested after the reload, where
    // a raw pointer would dangle.
    Engine::Ref<GameManager> before = driver.Manager();

    Engine::SceneManager::LoadScene(MAIN_SCENE_NAME);  // what next level and retry do
    // Game time is stopped here, so the reload has to complete without it.
    driver.AdvanceSeconds(1);
    EXPECT_FALSE(before) << "the old main scene is gone";
    EXPECT_NE(driver.Manager(), nullptr);
    EXPECT_EQ(Kit().PopUp(), popUp);
    EXPECT_EQ(PopUpsInScene(), 1u);
    EXPECT_EQ(runtime.EffectiveTimeScale(), 0);
    auto* layer = popUp->GetComponent<Engine::Canvas>();
    for (Engine::Canvas* c : runtime.FindObjectsOfType<Engine::Canvas>()) {
        // The pop-up's own canvas and canvases that are not root layers are skipped. The order
        // must be strictly greater, so a tie fails.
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
    Network(false);  // from the first frame, before the banner strip has loaded and shown
    driver.Frame();
    Engine::GameObject* popUp = Kit().PopUp();
    ASSERT_NE(popUp, nullptr);
    driver.AdvanceSeconds(5);
    auto* layer = popUp->GetComponent<Engine::Canvas>();
    bool bannerShown = false;
    for (Engine::Canvas* c : runtime.FindObjectsOfType<Engine::Canvas>(true)) {
        if (c->gameObject().Name() == "AdBanner") bannerShown = c->gameObject().ActiveInHierarchy();
        if (c != layer && c->IsRootLayer()) {
            EXPECT_GT(layer->sortingOrder, c->sortingOrder) << c->gameObject().Name();
        }
    }
    // Without this check the order test above could pass with no banner on screen at all.
    EXPECT_TRUE(bannerShown) << "the banner strip shows while offline";
}

TEST_F(OfflineTest, PopUpTakesEveryPressAboveTheBoard) {
    Boot();
    UntilPlay();
    Network(false);
    driver.Frame();
    // Halfway across and at a fifth of the screen height, for example (500, 400) on a 1000 x 2000
    // screen. A claimed hit with no button means the press is swallowed before it reaches the
    // board.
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
    // The first frame has already run with the shipped template, so the template is cleared
    // afterwards and Start is called by hand to repeat the check.
    Kit().Configure({}, true);
    Kit().Start();  // as on a first frame without a template
    EXPECT_TRUE(log.ContainsError("offline pop-up template is missing"));
    UntilPlay();
    Network(false);
    driver.AdvanceSeconds(0.5);
    EXPECT_TRUE(log.ContainsError("no pop-up template to show"));
    EXPECT_EQ(PopUpsInScene(), 0u);
    // With no pop-up there is no retry button to release the game, so time must not be stopped in
    // the first place.
    EXPECT_EQ(runtime.EffectiveTimeScale(), 1);
}

TEST_F(OfflineTest, APopUpDestroyedBehindTheKitsBackNeverLeavesTimeStopped) {
    Boot();
    UntilPlay();
    // With auto close off, the return to normal time at the end cannot be credited to automatic
    // closing.
    SetAutoClose(false);
    Network(false);
    driver.Frame();
    runtime.Destroy(Kit().PopUp());
    driver.AdvanceSeconds(0.2);
    EXPECT_NE(Kit().PopUp(), nullptr) << "still offline: the card is shown again";
    runtime.Destroy(Kit().PopUp());
    // The network returns before the next frame, so this time the kit must release time without
    // showing a new card.
    Network(true);
    driver.AdvanceSeconds(0.2);
    EXPECT_EQ(Kit().PopUp(), nullptr);
    EXPECT_EQ(runtime.EffectiveTimeScale(), 1);
}

} // namespace
