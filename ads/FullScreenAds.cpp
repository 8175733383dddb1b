// The interstitial and rewarded video wrappers: ad objects created for a unit and loaded with a
// request, with their notifications attached before each load.
#include "ads/FullScreenAds.h"

#include "ads/AdsKitSettings.h"
#include "platform/engine/Log.h"

namespace NuvraGameKit::Ads {

using Engine::Ads::FullScreenAd;

// ---- InterstitialAd -----------------------------------------------------------------------------

std::shared_ptr<InterstitialAd> InterstitialAd::Create(std::shared_ptr<AdsContext> context, std::string placement) {
    std::shared_ptr<InterstitialAd> ad(new InterstitialAd(std::move(context), "Interstitial", std::move(placement)));
    // Init hands out weak references to the wrapper, so it runs after the shared_ptr has taken
    // ownership.
    ad->InitInterstitialAd();
    return ad;
}

void InterstitialAd::InitInterstitialAd() {
    std::string unitId = AdsKitSettings::AdMobInterstitialAdUnitId();
    if (unitId.empty()) Engine::Log::Info("Missing Interstitial Placement Id!");
    // Each load uses a new ad object. The previous one is destroyed first, which keeps the wrapper
    // to one network ad at a time.
    if (_ad) _ad->Destroy();
    _ad = Network().CreateInterstitialAd(unitId);
    using Self = InterstitialAd;
    std::weak_ptr<Self> weak = WeakSelf<Self>();
    FullScreenAd::Handlers h = ShowHandlers<Self>(&Self::InitInterstitialAd);
    AddLoadHandlers<Self>(h, &Self::InitInterstitialAd);
    // Closed is assigned after the shared handlers are built, so this version is the one in force.
    h.Closed = [weak] {
        Post<Self>(weak, [](Self& a) {
            // The order matters: subscribers get AdClosed while the stream is open, then the
            // stream completes, and only then is the shown ad replaced by a new load.
            a.Publish<InterstitialAdStatus::AdClosed>();
            a.CompleteShow();
            a.InitInterstitialAd();
        });
    };
    // The handlers and the AdLoading status both precede Load, so a quick answer cannot be missed
    // or be published ahead of AdLoading.
    _ad->SetHandlers(std::move(h));
    PublishLoading<AdLoadingStatus::AdLoading>();
    _ad->Load(Network().BuildRequest());
}

InterstitialAd::Stream InterstitialAd::ShowInterstitial() {
    if (IsIntersLoaded()) {
        // This test guards the running show: NewShowStream is not reached, so the second caller
        // gets a separate stream with one status.
        if (ShowRunning()) return OneStatusStream<InterstitialAdStatus::AdAlreadyRunning>();
        Stream stream = NewShowStream();
        _ad->Show();
        return stream;
    }
    // Asking without a loaded ad starts a fresh load and answers AdNotReady; the ad is not shown
    // by itself when that load finishes.
    InitInterstitialAd();
    return OneStatusStream<InterstitialAdStatus::AdNotReady>();
}

// ---- RewardedAd ---------------------------------------------------------------------------------

std::shared_ptr<RewardedAd> RewardedAd::Create(std::shared_ptr<AdsContext> context, std::optional<std::string> unitId,
                                               std::string placement) {
    std::shared_ptr<RewardedAd> ad(new RewardedAd(std::move(context), std::move(unitId), std::move(placement)));
    ad->InitRewardedAd();
    return ad;
}

void RewardedAd::InitRewardedAd() {
    // A missing or empty unit id is only logged. The ad is still created, with an empty string in
    // place of a missing id, and a load is attempted.
    if (!_unitId || _unitId->empty()) Engine::Log::Info("Missing Rewarded Video Ad Placement Id!");
    if (_ad) _ad->Destroy();
    // A reward left from the previous ad must not carry over to the one created next.
    ClearReward();
    _ad = Network().CreateRewardedAd(_unitId.value_or(""));
    using Self = RewardedAd;
    std::weak_ptr<Self> weak = WeakSelf<Self>();
    FullScreenAd::Handlers h = ShowHandlers<Self>(&Self::InitRewardedAd);
    AddLoadHandlers<Self>(h, &Self::InitRewardedAd);
    // The shared Opening handler is copied into the capture before being replaced, then called
    // after the reward is cleared, so each show begins with no reward held.
    h.Opening = [weak, opening = h.Opening] {
        if (auto a = weak.lock()) a->ClearReward();
        opening();
    };
    h.Closed = [weak] {
        if (auto a = weak.lock()) OnRewardedClosed(*a, &Self::InitRewardedAd);
    };
    // Earning and closing arrive as separate notifications. Both are given InitRewardedAd as the
    // way to load the next ad.
    h.EarnedReward = [weak](const Engine::Ads::Reward& reward) {
        if (auto a = weak.lock()) OnRewardEarned(*a, reward, &Self::InitRewardedAd);
    };
    _ad->SetHandlers(std::move(h));
    PublishLoading<AdLoadingStatus::AdLoading>();
    _ad->Load(Network().BuildRequest());
}

RewardedAd::Stream RewardedAd::ShowRewardedVideo() {
    if (IsRewardLoaded()) {
        if (ShowRunning()) return OneStatusStream<RewardedAdStatus::AdAlreadyRunning>();
        Stream stream = NewShowStream();
        _ad->Show();
        return stream;
    }
    // AdsManager tests IsRewardLoaded before it calls, so this path mainly serves callers that do
    // not check first.
    InitRewardedAd();
    return OneStatusStream<RewardedAdStatus::AdNotReady>();
}

} // namespace NuvraGameKit::Ads
