// The full-screen wrappers over a scripted network and the fixed-step clock: the late reward,
// a second show while one runs, a show before the ad has loaded, the app-open ad's age.
#include "AdsFixture.h"

namespace AdsTesting {
namespace {

// When the reward comes relative to the close, and what the wrapper should then report. A delay
// counts from the close and matters only for a reward that comes after it.
struct LateRewardCase {
    const char* name;
    Engine::Ads::RewardTiming when;
    double afterCloseSeconds;
    bool rewarded;
    double closedAfter;  // seconds from the close to AdClosed, within a few frames
};

void PrintTo(const LateRewardCase& c, std::ostream* os) { *os << c.name; }

class LateRewardTest : public AdsTest, public ::testing::WithParamInterface<LateRewardCase> {};

TEST_P(LateRewardTest, ClosedStatusAndWhenItComes) {
    const LateRewardCase& c = GetParam();
    auto& reward = config.For(Engine::Ads::Format::Rewarded).RewardSettings;
    reward.When = c.when;
    // Half a second into the show, so within the one second that passes before the close when the
    // reward is due before it.
    reward.AfterSeconds = 0.5;
    reward.DelaySeconds = c.afterCloseSeconds;
    reward.Value = {"coins", 25};
    StartReady();
    auto ad = kit->RewardedAds()->at("Test");
    ASSERT_TRUE(ad->IsRewardLoaded());
    Recorder<RewardedAdStatus> show;
    show.Follow(ad->ShowRewardedVideo());
    Seconds(1.0);
    ASSERT_TRUE(sdk->CloseShowing());
    double closedAt = Now();
    // Longer than the 0.7 s of the latest reward, so a reward that misses the wrapper's wait still
    // arrives during the test and must not change the result.
    Seconds(1.0);
    ASSERT_TRUE(show.Saw("AdClosed")) << ::testing::PrintToString(show.seen);
    EXPECT_EQ(show.seen.back(), "complete");
    // The completion adds to the recorder's names but not to its statuses, so the last status is
    // AdClosed while the last name is "complete".
    auto* closed = dynamic_cast<const RewardedAdStatus::AdClosed*>(show.statuses.back().get());
    ASSERT_NE(closed, nullptr);
    ASSERT_NE(closed->Status, nullptr);
    // The close carries a status of its own; this cast gives null when the ad closed without a
    // reward.
    auto* withReward = dynamic_cast<const RewardedAdClosedStatus::ClosedWithReward*>(closed->Status.get());
    EXPECT_EQ(withReward != nullptr, c.rewarded);
    if (withReward) {
        EXPECT_EQ(withReward->Type, "coins");
        EXPECT_EQ(withReward->Amount, 25);
    }
    // The tolerance allows for the few fixed steps between the network's report and the status.
    EXPECT_NEAR(show.TimeOf("AdClosed") - closedAt, c.closedAfter, 0.05);
    // After the close the wrapper loads its next ad by itself.
    EXPECT_TRUE(ad->IsRewardLoaded());
}

// After a close the wrapper waits up to half a second for the reward. One at 0.2 s ends the wait
// there; one at 0.7 s finds the stream already closed without a reward at 0.5 s.
INSTANTIATE_TEST_SUITE_P(
    Rewards, LateRewardTest,
    ::testing::Values(LateRewardCase{"RewardBeforeCloseEndsAtOnce", Engine::Ads::RewardTiming::BeforeClose, 0, true, 0.0},
                      LateRewardCase{"RewardAt200msEndsWhenItComes", Engine::Ads::RewardTiming::AfterClose, 0.2, true, 0.2},
                      LateRewardCase{"RewardAt700msIsTooLate", Engine::Ads::RewardTiming::AfterClose, 0.7, false, 0.5},
                      LateRewardCase{"NoRewardEndsAfterHalfASecond", Engine::Ads::RewardTiming::Never, 0, false, 0.5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsTest, ASecondShowWhileOneRunsGetsOnlyAlreadyRunning) {
    config.For(Engine::Ads::Format::Interstitial).PaidEvents = {{3, 1200, "EUR"}};
    StartReady();
    auto ad = kit->InterstitialAd();
    Recorder<InterstitialAdStatus> first, second;
    first.Follow(ad->ShowInterstitial());
    Seconds(0.5);
    second.Follow(ad->ShowInterstitial());
    // No frame has run since the second show, so the refusal reaches the subscriber as soon as it
    // subscribes.
    EXPECT_EQ(second.seen, std::vector<std::string>{"AdAlreadyRunning"});
    sdk->CloseShowing();
    Seconds(0.2);
    EXPECT_EQ(first.seen, (std::vector<std::string>{"AdOpening", "AdRecordImpression", "PaidEvent", "AdClosed", "complete"}));
    // Names and statuses share their indexes up to the completion, so index 2 is the PaidEvent.
    // Its code 3 becomes Precise, and the amount and currency pass through unchanged.
    auto* paid = dynamic_cast<const InterstitialAdStatus::PaidEvent*>(first.statuses[2].get());
    ASSERT_NE(paid, nullptr);
    EXPECT_EQ(paid->Precision, PrecisionType::Precise);
    EXPECT_EQ(paid->Value, 1200);
    EXPECT_EQ(paid->CurrencyCode, "EUR");
    EXPECT_EQ(second.seen, std::vector<std::string>{"AdAlreadyRunning"}) << "the second stream is never completed";
}

TEST_F(AdsTest, ShowBeforeTheAdHasLoadedIsNotReadyAndRestartsTheLoad) {
    Start();
    Seconds(0.2);  // the network is ready and the first loads are under way
    auto ad = kit->InterstitialAd();
    ASSERT_NE(ad, nullptr);
    // Counted beforehand because the first loads, begun at about 0.1 s and due at about 0.3 s, are
    // already among the records.
    int loadsBefore = CountRecords("call", "load", "Interstitial");
    Recorder<InterstitialAdStatus> show;
    show.Follow(ad->ShowInterstitial());
    EXPECT_EQ(show.seen, std::vector<std::string>{"AdNotReady"});
    EXPECT_EQ(CountRecords("call", "destroy", "Interstitial"), 1) << "the load under way is thrown away";
    // The refused show puts a fresh load in place of the one it dropped, so the caller has to wait
    // the full latency again.
    EXPECT_EQ(CountRecords("call", "load", "Interstitial"), loadsBefore + 1);
}

TEST_F(AdsTest, AFailedShowEndsTheStreamAndLoadsAgain) {
    config.For(Engine::Ads::Format::Interstitial).ShowFailure = {7, "test.domain", "Broken creative."};
    Start();
    // The primary interstitial makes the first interstitial load.
    sdk->SetNextAnswer(Engine::Ads::Format::Interstitial, {Engine::Ads::Answer::Kind::FailShow, std::nullopt});
    Seconds(0.6);
    auto ad = kit->InterstitialAd();
    int loadsBefore = CountRecords("call", "load", "Interstitial");
    Recorder<InterstitialAdStatus> show;
    show.Follow(ad->ShowInterstitial());
    Seconds(0.2);
    // Ends the test on a mismatch, since the checks below read the first status.
    ASSERT_EQ(show.seen, (std::vector<std::string>{"AdFailedToShow", "complete"}));
    auto* failed = dynamic_cast<const InterstitialAdStatus::AdFailedToShow*>(show.statuses[0].get());
    EXPECT_EQ(failed->AdError.Code, 7);
    EXPECT_EQ(failed->AdError.Message, "Broken creative.");
    // An error from a failed show names no response and no adapter; an error from a failed load
    // can carry both.
    EXPECT_FALSE(failed->AdError.ResponseId.has_value());
    EXPECT_FALSE(failed->AdError.MediationAdapterClassName.has_value());
    // The failed ad is used up, so the wrapper starts one new load without being asked.
    EXPECT_EQ(CountRecords("call", "load", "Interstitial"), loadsBefore + 1);
}

TEST_F(AdsTest, LoadFailureKeepsEveryErrorFieldAndRetriesAtOnce) {
    std::vector<AdStatusNote> notes;
    // The feed is shared by all formats, so the notes are filtered. Listening starts before the
    // network does, to catch the first AdLoading.
    int feed = AdStatusFeed.Add([&](const AdStatusNote& n) {
        if (n.Format == "Interstitial" && n.Placement.empty()) notes.push_back(n);
    });
    Start();
    Engine::Ads::LoadError error{3, "com.google.android.gms.ads", "No fill.", {"resp-1", "SampleAdapter"}};
    sdk->SetNextAnswer(Engine::Ads::Format::Interstitial, {Engine::Ads::Answer::Kind::NoFill, error});
    Seconds(0.8);
    AdStatusFeed.Remove(feed);
    std::vector<std::string> seen;
    for (const auto& n : notes) seen.push_back(n.Status);
    // The scripted failure is spent on one load: the retry follows directly and gets the network's
    // normal answer. Stopping here on a mismatch also protects the read of the second note.
    ASSERT_EQ(seen, (std::vector<std::string>{"AdLoading", "AdFailedToLoad", "AdLoading", "AdLoaded"}));
    // Comparing the dumped text checks the order of the fields as well as their values.
    EXPECT_EQ(notes[1].Fields.dump(),
              R"({"code":3,"domain":"com.google.android.gms.ads","message":"No fill.","responseId":"resp-1","adapter":"SampleAdapter"})");
}

struct AppOpenAgeCase {
    const char* name;
    std::chrono::minutes age;
    bool shows;
};

void PrintTo(const AppOpenAgeCase& c, std::ostream* os) { *os << c.name; }

class AppOpenAgeTest : public AdsTest, public ::testing::WithParamInterface<AppOpenAgeCase> {};

TEST_P(AppOpenAgeTest, AnAdOlderThanFourHoursIsNotShown) {
    StartReady();
    // Only the UTC clock jumps, while the frame clock stays put. The ad remains loaded and nothing
    // but its age has changed.
    utcNow += GetParam().age;
    int loadsBefore = CountRecords("call", "load", "AppOpen");
    Recorder<AppOpenAdStatus> show;
    show.Follow(kit->AppOpenAd()->ShowAppOpenAd());
    Seconds(0.2);
    if (GetParam().shows) {
        EXPECT_TRUE(show.Saw("AdOpening"));
        EXPECT_EQ(CountRecords("call", "load", "AppOpen"), loadsBefore);
    } else {
        EXPECT_EQ(show.seen, std::vector<std::string>{"AdNotReady"});
        // An ad that is too old is treated like one that never loaded: the show is refused and a
        // replacement is requested.
        EXPECT_EQ(CountRecords("call", "load", "AppOpen"), loadsBefore + 1);
    }
}

// The limit itself is already too old: 239 minutes still shows, 240 does not.
INSTANTIATE_TEST_SUITE_P(Ages, AppOpenAgeTest,
                         ::testing::Values(AppOpenAgeCase{"ThreeHoursFiftyNine", std::chrono::minutes(239), true},
                                           AppOpenAgeCase{"FourHours", std::chrono::minutes(240), false},
                                           AppOpenAgeCase{"FiveHours", std::chrono::minutes(300), false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsTest, EachImpressionOfARewardedInterstitialIsPublishedOnce) {
    StartReady();
    // The second round shows the ad loaded after the first one closed. A handler left over from
    // round 0 would show up here as a second impression.
    for (int round = 0; round < 2; ++round) {
        Recorder<RewardedInterstitialAdStatus> show;
        show.Follow(kit->RewardedInterstitialAd()->ShowRewardedInterstitial());
        Seconds(0.5);
        sdk->CloseShowing();
        // Covers the wait for a late reward after the close and the load of the ad for the next
        // round.
        Seconds(1.0);
        EXPECT_EQ(std::count(show.seen.begin(), show.seen.end(), "AdRecordImpression"), 1) << "round " << round;
        EXPECT_EQ(show.seen.back(), "complete");
    }
}

} // namespace
} // namespace AdsTesting
