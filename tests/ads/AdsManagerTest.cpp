// The game's ad policy: the interstitial cooldown and the showing flag, and the rewarded video
// that pays coins only on a reward.
#include "AdsFixture.h"
#include "ads/AdsManager.h"

namespace AdsTesting {
namespace {

class AdsManagerTest : public AdsTest {
protected:
    // Without the wait no frame has run: the game time is still about 0 and the kit has no
    // wrappers. The 0.6 s wait covers the 0.1 s initialisation and the 0.2 s load, so requests
    // after it find a loaded ad.
    void StartPolicy(bool waitForAds = true) {
        Start();
        manager = runtime.CreateObject("AdsManager")->AddComponent<AdsManager>();
        if (waitForAds) Seconds(0.6);
    }
    // A request now; returns how often its callback ran so far. The callback may also run later,
    // when a shown ad closes, so its count lives as long as the callback does.
    int Request(bool ignoreCooldown = false) {
        auto calls = std::make_shared<int>(0);
        manager->ShowInterstitial("next_level", ignoreCooldown, [calls] { ++*calls; });
        return *calls;
    }
    // Counts the show calls that reached the network, so a request refused by the manager or by
    // the wrapper does not appear here.
    int Shows() const { return CountRecords("call", "show", "Interstitial"); }
    AdsManager* manager = nullptr;
};

TEST_F(AdsManagerTest, FirstRequestAtTimeZeroPassesTheCooldown) {
    StartPolicy(false);
    // A last-request time that started at 0 would put this request inside the 30 s cooldown, so
    // the first request must pass whatever the clock says.
    ASSERT_LT(Engine::Time::time(), 0.05f);
    // The kit is not ready yet at game time 0: the callback runs and the cooldown starts.
    EXPECT_EQ(Request(), 1);
    Seconds(0.6);
    // An ad has loaded by now, so only the cooldown begun by the failed request can hold this one
    // back, and its callback does not run.
    EXPECT_EQ(Request(), 0) << "within 30 s of the last request";
    EXPECT_EQ(Shows(), 0);
}

TEST_F(AdsManagerTest, ASecondRequestTenSecondsLaterIsSilentAndShowsNothing) {
    StartPolicy();
    int calls = 0;
    manager->ShowInterstitial("next_level", false, [&] { ++calls; });
    EXPECT_EQ(Shows(), 1);
    sdk->CloseShowing();
    // Ten seconds are enough for the close to arrive and the next ad to load, which leaves the
    // cooldown as the one reason to refuse the second request.
    Seconds(10);
    EXPECT_EQ(calls, 1) << "the first show closed";
    int second = 0;
    manager->ShowInterstitial("next_level", false, [&] { ++second; });
    Seconds(1);
    // A cooldown refusal drops the callback altogether, unlike a refusal because a show is running
    // or no ad is loaded, where it runs at once. A caller must not wait for it.
    EXPECT_EQ(second, 0);
    EXPECT_EQ(Shows(), 1);
    // This makes 10 + 1 + 20 = 31 s since the first request. Had the refused one at 10 s restarted
    // the cooldown, it would last until 40 s and the next show would fail. The null callback is
    // allowed.
    Seconds(20);
    manager->ShowInterstitial("next_level", false, nullptr);
    EXPECT_EQ(Shows(), 2) << "30 s after the first request";
}

TEST_F(AdsManagerTest, IgnoringTheCooldownIsStillRefusedWhileAShowRuns) {
    StartPolicy();
    manager->ShowInterstitial("next_level", false, nullptr);
    ASSERT_TRUE(manager->InterstitialIsShowing());
    int calls = 0;
    // The flag skips only the cooldown. The check for a running show still applies, and it hands
    // control back to the caller at once.
    manager->ShowInterstitial("next_level", true, [&] { ++calls; });
    EXPECT_EQ(calls, 1) << "refused at once because a show is running";
    EXPECT_EQ(Shows(), 1);
    sdk->CloseShowing();
    Seconds(0.6);  // closed, and the next ad has loaded
    EXPECT_FALSE(manager->InterstitialIsShowing());
    // Well under 30 s have passed since the first request, so this show gets through only because
    // the cooldown is ignored.
    manager->ShowInterstitial("next_level", true, nullptr);
    EXPECT_EQ(Shows(), 2) << "ignoreCooldown skips the 30 s";
}

TEST_F(AdsManagerTest, NoLoadedAdCallsBackAtOnceRestartsTheCooldownAndReloads) {
    Start();
    // The answer has to be scripted after the network exists and before the clock runs, so that
    // the first interstitial load takes it.
    sdk->SetNextAnswer(Engine::Ads::Format::Interstitial, {Engine::Ads::Answer::Kind::NoFill, std::nullopt});
    manager = runtime.CreateObject("AdsManager")->AddComponent<AdsManager>();
    Seconds(0.25);  // the first load has failed, the retry is under way
    int loads = CountRecords("call", "load", "Interstitial");
    int calls = 0;
    manager->ShowInterstitial("next_level", false, [&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(manager->InterstitialIsShowing());
    // No frame runs between the two counts, so the extra load was started by the request itself
    // and not by the wrapper's own retry.
    EXPECT_EQ(CountRecords("call", "load", "Interstitial"), loads + 1);
    Seconds(1);
    manager->ShowInterstitial("next_level", false, [&] { ++calls; });
    // The request that found no ad still started the cooldown, so one second later this one is
    // refused without a callback and the count stays at 1.
    EXPECT_EQ(calls, 1) << "refused for 30 s";
}

TEST_F(AdsManagerTest, AlreadyRunningFromAnotherCallerLeavesTheFlagSet) {
    StartPolicy();
    // Something else shows the same interstitial first.
    auto other = kit->InterstitialAd()->ShowInterstitial();
    // The manager raises its flag for this request, but the wrapper answers AdAlreadyRunning on a
    // stream that gets no close and no completion.
    manager->ShowInterstitial("next_level", true, nullptr);
    EXPECT_TRUE(manager->InterstitialIsShowing());
    sdk->CloseShowing();
    Seconds(0.5);
    EXPECT_TRUE(manager->InterstitialIsShowing()) << "its stream only ever said AdAlreadyRunning";
    int calls = 0;
    manager->ShowInterstitial("next_level", true, [&] { ++calls; });
    // The flag is still up, so the request is refused as if a show were running, and its callback
    // runs at once even with the cooldown ignored.
    EXPECT_EQ(calls, 1);
}

// What the trace's request line says for each way a request ends. Before, a request that the
// wrapper answered AdNotReady was traced "shown".
struct OutcomeCase {
    const char* name;
    // A plain function pointer, so the lambdas below cannot capture. It takes the base fixture
    // because RequestOutcomeTest is declared later; each lambda casts down to it, which holds
    // because the test passes itself.
    void (*play)(AdsManagerTest& t);  // ends with the request whose outcome is checked
    const char* outcome;
};
void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }

// The lambdas in the case list are not members, so the protected parts of the fixture they use are
// made public here by using-declarations and small accessors.
class RequestOutcomeTest : public AdsManagerTest, public ::testing::WithParamInterface<OutcomeCase> {
public:
    using AdsManagerTest::Request;
    using AdsManagerTest::Seconds;
    using AdsManagerTest::StartPolicy;
    AdsManager* Manager() { return manager; }
    Engine::Ads::Sdk& Network() { return *sdk; }
    // Begin and AddPolicy split what StartPolicy does in one go, so a case can script the
    // network's answer between the two.
    void Begin() { Start(); }
    void AddPolicy() { manager = runtime.CreateObject("AdsManager")->AddComponent<AdsManager>(); }
    NuvraGameKit::Ads::AdsKit& Kit() { return *kit; }
};

TEST_P(RequestOutcomeTest, TheRequestLineTellsWhatHappened) {
    std::vector<std::string> outcomes;
    // OnRequest is static and outlives the fixture, while the listener captures a local vector; it
    // is removed as soon as the case has played.
    int listener = AdsManager::OnRequest.Add([&](const std::string& request, const std::string& outcome) {
        if (request == "interstitial") outcomes.push_back(outcome);
    });
    GetParam().play(*this);
    AdsManager::OnRequest.Remove(listener);
    ASSERT_FALSE(outcomes.empty());
    // Only the last outcome counts, since some cases need an earlier request to set the scene: the
    // cooldown case yields "shown" and then "cooldown".
    EXPECT_EQ(outcomes.back(), GetParam().outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, RequestOutcomeTest,
    ::testing::Values(
        OutcomeCase{"shown", [](AdsManagerTest& b) {
                        auto& t = static_cast<RequestOutcomeTest&>(b);
                        t.StartPolicy();
                        t.Request();
                    }, "shown"},
        OutcomeCase{"cooldown", [](AdsManagerTest& b) {
                        auto& t = static_cast<RequestOutcomeTest&>(b);
                        t.StartPolicy();
                        t.Request();
                        // The first show has to close, or the running show rather than the
                        // cooldown would refuse the second request.
                        t.Network().CloseShowing();
                        t.Seconds(10);
                        t.Request();
                    }, "cooldown"},
        OutcomeCase{"showing", [](AdsManagerTest& b) {
                        auto& t = static_cast<RequestOutcomeTest&>(b);
                        t.StartPolicy();
                        t.Request();
                        // The cooldown is ignored here, so the refusal can come only from the show
                        // that is still running.
                        t.Request(true);
                    }, "showing"},
        OutcomeCase{"already_running_elsewhere", [](AdsManagerTest& b) {
                        auto& t = static_cast<RequestOutcomeTest&>(b);
                        t.StartPolicy();
                        auto other = t.Kit().InterstitialAd()->ShowInterstitial();
                        // The manager did not start the running show, and learns of it only from
                        // the wrapper's answer; the outcome is the same "showing" as for a show of
                        // its own.
                        t.Request(true);
                    }, "showing"},
        OutcomeCase{"kit_not_ready", [](AdsManagerTest& b) {
                        auto& t = static_cast<RequestOutcomeTest&>(b);
                        t.StartPolicy(false);
                        t.Request();
                    }, "kit not ready"},
        OutcomeCase{"not_loaded", [](AdsManagerTest& b) {
                        auto& t = static_cast<RequestOutcomeTest&>(b);
                        t.Begin();
                        t.Network().SetNextAnswer(Engine::Ads::Format::Interstitial, {Engine::Ads::Answer::Kind::NoFill, std::nullopt});
                        t.AddPolicy();
                        t.Seconds(0.25);  // the first load has failed
                        t.Request();
                    }, "not loaded"}),
    [](const auto& info) { return std::string(info.param.name); });

struct CoinCase {
    const char* name;
    Engine::Ads::RewardTiming when;
    bool rewarded;
};

void PrintTo(const CoinCase& c, std::ostream* os) { *os << c.name; }

class RewardedVideoTest : public AdsManagerTest, public ::testing::WithParamInterface<CoinCase> {};

TEST_P(RewardedVideoTest, EndsWithRewardOnlyWhenClosedWithReward) {
    auto settings = std::make_unique<AdsKitSettings>();
    // Registered under the manager's own constant, in place of the fixture's "Test" unit, so that
    // the manager finds its rewarded ad.
    settings->RewardedVideoUnits = {{AdsManager::COINS_REWARDED_UNIT, "a", "b"}};
    AdsKitSettings::SetInstance(std::move(settings));
    config.For(Engine::Ads::Format::Rewarded).RewardSettings.When = GetParam().when;
    config.For(Engine::Ads::Format::Rewarded).RewardSettings.AfterSeconds = 0.5;
    StartPolicy(false);
    EXPECT_FALSE(manager->CanShowRewardedVideo()) << "nothing loaded yet";
    Seconds(1.5);
    ASSERT_TRUE(manager->CanShowRewardedVideo());
    std::vector<bool> ends;
    manager->ShowRewardedVideo([&](bool rewarded) { ends.push_back(rewarded); });
    EXPECT_FALSE(manager->CanShowRewardedVideo()) << "while it shows";
    // The reward falls due half a second into the show, so in the "Rewarded" case it has arrived
    // before the close.
    Seconds(1);
    sdk->CloseShowing();
    // Without a reward the wrapper reports the close only after half a second, so the result needs
    // this time to come through.
    Seconds(1);
    // Comparing the whole vector also checks that the callback ran exactly once.
    EXPECT_EQ(ends, std::vector<bool>{GetParam().rewarded});
}

INSTANTIATE_TEST_SUITE_P(Rewards, RewardedVideoTest,
                         ::testing::Values(CoinCase{"Rewarded", Engine::Ads::RewardTiming::BeforeClose, true},
                                           CoinCase{"NoReward", Engine::Ads::RewardTiming::Never, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace AdsTesting
