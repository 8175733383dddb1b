// The ads example screen's buttons, the lines it writes per status and its loading subscriptions.
#include "ads/AdsKitExample.h"

#include <functional>

namespace NuvraGameKit::Examples {

using namespace NuvraGameKit::Ads;

namespace {

// Drives the ads example screen: Start ties each button to a coroutine, which awaits the kit and
// one wrapper, calls it and passes the returned stream to Follow. Follow turns each status into a
// line of text and appends it to the label through AppendLine. The observers of most shows are
// kept in fields and disposed in OnDestroy. Apart from the buttons, FollowLoading subscribes once
// to the wrappers' loading streams. Coroutines and callbacks hold the screen as a Ref and test it
// after waiting, because the screen may be destroyed meanwhile.
template <class Case, class Family>
bool Is(const Family& s) {
    return dynamic_cast<const Case*>(&s) != nullptr;
}

// The line of a full-screen status: `prefix` names the format ("Interstitial Ad "); the
// already-running line is given whole where the format words it its own way.
template <class Family>
std::string FullScreenLine(const Family& s, const std::string& prefix, const std::string& alreadyRunning = "") {
    // The cases are looked up inside Family, so one function serves every full-screen format, but
    // a Family must declare each name used here to compile. The prefix brings its own trailing
    // space: "Interstitial Ad " gives "Interstitial Ad Not Ready".
    if (Is<typename Family::AdNotReady>(s)) return prefix + "Not Ready";
    if (Is<typename Family::AdAlreadyRunning>(s))
        return alreadyRunning.empty() ? prefix + "Already Running" : alreadyRunning;
    if (Is<typename Family::AdOpening>(s)) return prefix + "Opening";
    if (Is<typename Family::AdFailedToShow>(s)) return prefix + "Failed To Show";
    if (Is<typename Family::AdRecordImpression>(s)) return prefix + "Record Impression";
    if (Is<typename Family::PaidEvent>(s)) return prefix + "Paid Event";
    if (auto* closed = dynamic_cast<const typename Family::AdClosed*>(&s)) {
        // For a format without a closed status this block is discarded at compile time, so its
        // ClosedStatusType needs no ClosedWithReward.
        if constexpr (!std::is_same_v<typename Family::ClosedStatusType, Detail::NoClosedStatus>) {
            using Closed = typename Family::ClosedStatusType;
            // A null Status makes the cast yield null as well, and the line falls back to the
            // plain "Closed".
            if (dynamic_cast<const typename Closed::ClosedWithReward*>(closed->Status.get()))
                return prefix + "Closed With Reward";
        }
        return prefix + "Closed";
    }
    // A status without wording gives an empty line, which AppendLine still shows as a line break.
    return "";
}

// Banner statuses other than these three come back as an empty string and so appear as a bare line
// break.
std::string BannerLine(const BannerAdStatus& s) {
    if (Is<BannerAdStatus::AdOpening>(s)) return "Banner Ad Opening";
    if (Is<BannerAdStatus::PaidEvent>(s)) return "Banner Ad Paid Event";
    if (Is<BannerAdStatus::AdClosed>(s)) return "Banner Ad Closed";
    return "";
}

// Appends one line per status of `stream` and `completion` when it completes, while the screen
// is there.
template <class Family>
AdsKitExample::ObserverPtr<Family> Follow(Engine::Ref<AdsKitExample> self,
                                          const std::shared_ptr<Core::ISubject<StatusPtr<Family>>>& stream,
                                          std::function<std::string(const Family&)> line, std::string completion) {
    // No stream means no observer; DisposeKept accepts the null that is then stored.
    if (!stream) return nullptr;
    return stream->Subscribe(
        [self, line](const StatusPtr<Family>& s) {
            // The subscription can outlast the screen when nobody keeps the observer, hence the
            // test of self before the label is touched.
            if (self && s) self->AppendLine(line(*s));
        },
        [self, completion] {
            if (self) self->AppendLine(completion);
        });
}

std::function<std::string(const InterstitialAdStatus&)> InterstitialLines(const std::string& prefix) {
    // The prefix is captured by copy, as the returned function is called long after the argument
    // is gone.
    return [prefix](const InterstitialAdStatus& s) { return FullScreenLine(s, prefix); };
}

// Takes the field by reference and clears it, so disposing a second time, or a show that never
// happened, does nothing.
template <class T>
void DisposeKept(std::shared_ptr<T>& observer) {
    if (observer) observer->Dispose();
    observer = nullptr;
}

} // namespace

void AdsKitExample::Start() {
    Self self(this);
    // The actions are static functions taking a Ref, so a coroutine that is still waiting holds no
    // raw this. A button that is not assigned is skipped.
    auto attach = [self](Engine::Ref<Engine::Button>& button, Engine::Task<void> (*action)(Self)) {
        if (Engine::Button* b = button.Get()) b->onClick.Add([self, action] {
            if (self) action(self);
        });
    };
    attach(ShowBannerAdButton, &ShowBannerAd);
    attach(HideBannerAdButton, &HideBannerAd);
    attach(InterstitialAdButton, &ShowInterstitialAd);
    attach(MultipleInterstitialAdButton, &ShowMultipleInterstitialAd);
    attach(RewardedAdButton, &ShowRewardedAd);
    attach(RewardedInterstitialAdButton, &ShowRewardedInterstitialAd);
    attach(AppOpenAdButton, &ShowAppOpenAd);
    FollowLoading(self);
}

// Covers only the observers held in fields. The app-open show and the loading streams are not
// kept, and their callbacks fall silent through their own test of self.
void AdsKitExample::OnDestroy() {
    DisposeKept(BannerStatusObserver);
    DisposeKept(RewardedVideoStatusObserver);
    DisposeKept(InterstitialStatusObserver);
    DisposeKept(MultipleInterstitialStatusObserver);
    DisposeKept(RewardedInterstitialStatusObserver);
}

void AdsKitExample::AppendLine(const std::string& line) {
    // Without a label the line is dropped. The break goes in front, so a label that starts empty
    // begins with a blank line.
    if (Engine::Text* text = Log.Get()) text->text += "\n" + line;
}

void AdsKitExample::LogLoadingStatus(const std::string& prefix, const AdLoadingStatus& status) {
    // Here the prefix has no trailing space, unlike in FullScreenLine: "Banner" gives "Banner
    // Loading". A status that matches no case adds a bare line break.
    if (Is<AdLoadingStatus::AdLoading>(status)) return AppendLine(prefix + " Loading");
    if (Is<AdLoadingStatus::AdLoaded>(status)) return AppendLine(prefix + " Loaded");
    if (Is<AdLoadingStatus::AdFailedToLoad>(status)) return AppendLine(prefix + " Failed ToLoad");
    AppendLine("");
}

Engine::Task<void> AdsKitExample::ShowBannerAd(Self self) {
    AdsKit* kit = co_await AdsKit::AwaitInstance();
    std::shared_ptr<BannerAd> ad = co_await kit->GetBannerAdAsync();
    // The waits above can take many frames, as the network may not have answered yet, so the
    // screen is tested only after them and before its field is written.
    if (!self || !ad) co_return;
    self->BannerStatusObserver = Follow<BannerAdStatus>(self, ad->ShowBanner(AdSize::BANNER, AdPosition::Bottom, 0),
                                                        BannerLine, "Banner Ad On Complete");
}

Engine::Task<void> AdsKitExample::HideBannerAd(Self self) {
    AdsKit* kit = co_await AdsKit::AwaitInstance();
    std::shared_ptr<BannerAd> ad = co_await kit->GetBannerAdAsync();
    // Only hides: the observer stored by ShowBannerAd stays in place and goes on writing lines for
    // whatever its stream still reports.
    if (self && ad) ad->HideBanner();
}

Engine::Task<void> AdsKitExample::ShowInterstitialAd(Self self) {
    AdsKit* kit = co_await AdsKit::AwaitInstance();
    std::shared_ptr<InterstitialAd> ad = co_await kit->GetInterstitialAdAsync();
    if (!self || !ad) co_return;
    self->InterstitialStatusObserver = Follow<InterstitialAdStatus>(
        self, ad->ShowInterstitial(), InterstitialLines("Interstitial Ad "), "Interstitial Ad On Complete");
}

Engine::Task<void> AdsKitExample::ShowMultipleInterstitialAd(Self self) {
    AdsKit* kit = co_await AdsKit::AwaitInstance();
    std::shared_ptr<InterstitialAd> ad = co_await kit->GetInterstitialAdSecondaryAsync();
    // A missing secondary wrapper ends the action here, so the primary interstitial is not
    // requested either.
    if (!self || !ad) co_return;
    self->MultipleInterstitialStatusObserver =
        Follow<InterstitialAdStatus>(self, ad->ShowInterstitial(), InterstitialLines("Secondary Interstitial Ad "),
                                     "Secondary Interstitial Ad On Complete");
    // Runs as soon as the secondary show is requested and followed, not when it is over. The two
    // shows can thus overlap, and their prefixes tell the lines apart.
    co_await ShowInterstitialAd(self);
}

Engine::Task<void> AdsKitExample::ShowRewardedAd(Self self) {
    AdsKit* kit = co_await AdsKit::AwaitInstance();
    std::shared_ptr<const RewardedAdMap> ads = co_await kit->GetRewardedAdAsync();
    if (!self || !ads) co_return;
    // The key must match the Id of an entry in RewardedVideoUnits. With no entry "Test" in the
    // settings, pressing the button does nothing.
    auto entry = ads->find(REWARDED_VIDEO_TEST_AD_UNIT);
    if (entry == ads->end() || !entry->second) co_return;
    self->RewardedVideoStatusObserver = Follow<RewardedAdStatus>(
        self, entry->second->ShowRewardedVideo(),
        [](const RewardedAdStatus& s) { return FullScreenLine(s, "Rewarded Ad "); }, "Rewarded Ad On Complete");
}

Engine::Task<void> AdsKitExample::ShowRewardedInterstitialAd(Self self) {
    AdsKit* kit = co_await AdsKit::AwaitInstance();
    std::shared_ptr<RewardedInterstitialAd> ad = co_await kit->GetRewardedInterstitialAdAsync();
    if (!self || !ad) co_return;
    self->RewardedInterstitialStatusObserver = Follow<RewardedInterstitialAdStatus>(
        self, ad->ShowRewardedInterstitial(),
        [](const RewardedInterstitialAdStatus& s) {
            return FullScreenLine(s, "Rewarded Interstitial Ad ", "Rewarded Interstitial Already Runnning");
        },
        "Rewarded Interstitial Ad On Complete");
}

Engine::Task<void> AdsKitExample::ShowAppOpenAd(Self self) {
    AdsKit* kit = co_await AdsKit::AwaitInstance();
    std::shared_ptr<AppOpenAd> ad = co_await kit->GetAppOpenAdAsync();
    if (!self || !ad) co_return;
    // Not kept: the show's stream completes by itself when the show is over.
    Follow<AppOpenAdStatus>(
        self, ad->ShowAppOpenAd(),
        [](const AppOpenAdStatus& s) { return FullScreenLine(s, "App Open Ad ", "App Open Already Runnning"); },
        "App Open Ad On Complete");
}

namespace {

// Follows a wrapper's loading stream under `prefix`, without keeping the subscription.
void FollowLoadingOf(Engine::Ref<AdsKitExample> self, Detail::WrapperCore* wrapper, const std::string& prefix) {
    // Null comes from an empty shared_ptr, such as a map entry without a wrapper. The raw pointer
    // is used only during this call and is not captured.
    if (!wrapper) return;
    (void)wrapper->LoadingStatus().Subscribe([self, prefix](const StatusPtr<AdLoadingStatus>& s) {
        if (self && s) self->LogLoadingStatus(prefix, *s);
    });
}

} // namespace

Engine::Task<void> AdsKitExample::FollowLoading(Self self) {
    AdsKit* kit = co_await AdsKit::AwaitInstance();
    // The raw pointer cannot tell whether the kit was destroyed during the wait below; the Ref
    // can.
    Engine::Ref<AdsKit> kitRef(kit);
    std::shared_ptr<const RewardedAdMap> rewarded = co_await kit->GetRewardedAdAsync();
    if (!self || !kitRef) co_return;
    // With no map the iterator is only a placeholder; the next line tests the map first and so
    // never compares it.
    auto entry = rewarded ? rewarded->find(REWARDED_VIDEO_TEST_AD_UNIT) : RewardedAdMap::const_iterator{};
    if (rewarded && entry != rewarded->end()) FollowLoadingOf(self, entry->second.get(), "Rewarded Video");
    // OnInitialized sets the fields in one run, so once the map has arrived the remaining getters
    // find theirs set and need not yield. The temporary shared_ptr lives until the end of the
    // statement, which keeps the pointer from get() valid for the call.
    FollowLoadingOf(self, (co_await kit->GetBannerAdAsync()).get(), "Banner");
    FollowLoadingOf(self, (co_await kit->GetInterstitialAdAsync()).get(), "Interstitial");
    FollowLoadingOf(self, (co_await kit->GetInterstitialAdSecondaryAsync()).get(), "Secondary Interstitial");
    FollowLoadingOf(self, (co_await kit->GetRewardedInterstitialAdAsync()).get(), "Rewarded Interstitial");
    FollowLoadingOf(self, (co_await kit->GetAppOpenAdAsync()).get(), "App Open");
}

} // namespace NuvraGameKit::Examples
