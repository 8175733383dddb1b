// The rewarded interstitial and app-open wrappers: ads that the network hands over through a
// load callback, with their notifications attached after the load or at the show.
#include "ads/AdsKitSettings.h"
#include "ads/FullScreenAds.h"
#include "platform/engine/Log.h"

namespace NuvraGameKit::Ads {

using Engine::Ads::FullScreenAd;
using Engine::Ads::LoadError;

// ---- RewardedInterstitialAd ------------------------------------------------------------------------

std::shared_ptr<RewardedInterstitialAd> RewardedInterstitialAd::Create(std::shared_ptr<AdsContext> context) {
    std::shared_ptr<RewardedInterstitialAd> ad(new RewardedInterstitialAd(std::move(context), "RewardedInterstitial", ""));
    // Loading starts only once the shared_ptr owns the object, because the load callback keeps a
    // weak reference to it. The constructor would be too early.
    ad->InitRewardedInterstitialAd();
    return ad;
}

std::shared_ptr<FullScreenAd> RewardedInterstitialAd::CurrentAd() const {
    // The lock covers only the copy. The returned shared_ptr keeps the ad alive for the caller
    // even if the load callback puts another in its place meanwhile.
    std::lock_guard lock(_adMutex);
    return _ad;
}

void RewardedInterstitialAd::InitRewardedInterstitialAd() {
    std::string unitId = AdsKitSettings::AdMobRewardedInterstitialAdUnitId();
    if (unitId.empty()) Engine::Log::Info("Missing Rewarded Interstitial Ad Placement Id!");
    ClearReward();
    PublishLoading<AdLoadingStatus::AdLoading>();
    std::weak_ptr<RewardedInterstitialAd> weak = WeakSelf<RewardedInterstitialAd>();
    Network().LoadRewardedInterstitialAd(unitId, Network().BuildRequest(),
                                         [weak](std::shared_ptr<FullScreenAd> ad, std::optional<LoadError> error) {
                                             // If the wrapper is gone when the network answers,
                                             // the result is dropped.
                                             if (auto a = weak.lock()) a->AdLoadCallback(std::move(ad), std::move(error));
                                         });
}

void RewardedInterstitialAd::AdLoadCallback(std::shared_ptr<FullScreenAd> ad, std::optional<LoadError> loadError) {
    using Self = RewardedInterstitialAd;
    std::weak_ptr<Self> weak = WeakSelf<Self>();
    if (loadError || !ad) {
        // A null ad with no error is treated as a failure too; a default LoadError stands in so
        // that AdFailedToLoad still carries an error.
        AdError error = AdError::FromLoadError(loadError.value_or(LoadError{}));
        Post<Self>(weak, [error](Self& a) { a.PublishLoading<AdLoadingStatus::AdFailedToLoad>(error); });
        return;
    }
    {
        std::lock_guard lock(_adMutex);
        _ad = ad;
    }
    FullScreenAd::Handlers h = ShowHandlers<Self>(&Self::InitRewardedInterstitialAd);
    // The capture copies the shared Opening handler before the assignment replaces it, so both
    // run. The reward is cleared first, so that one held from an earlier show cannot count for
    // this one.
    h.Opening = [weak, opening = h.Opening] {
        if (auto a = weak.lock()) a->ClearReward();
        opening();
    };
    h.Closed = [weak] {
        if (auto a = weak.lock()) OnRewardedClosed(*a, &Self::InitRewardedInterstitialAd);
    };
    ad->SetHandlers(std::move(h));
    // AdLoaded is posted last, so a listener that shows the ad in answer finds it stored and its
    // handlers attached.
    Post<Self>(weak, [](Self& a) { a.PublishLoading<AdLoadingStatus::AdLoaded>(); });
}

RewardedInterstitialAd::Stream RewardedInterstitialAd::ShowRewardedInterstitial() {
    if (std::shared_ptr<FullScreenAd> ad = CurrentAd()) {
        // With an ad in hand, a second request during a show gets a one-status stream of its own,
        // and the running show's stream is left alone.
        if (ShowRunning()) return OneStatusStream<RewardedInterstitialAdStatus::AdAlreadyRunning>();
        Stream stream = NewShowStream();
        std::weak_ptr<RewardedInterstitialAd> weak = WeakSelf<RewardedInterstitialAd>();
        // The reward callback is handed over with the show itself, whereas RewardedAd receives its
        // reward through a handler attached before the load.
        ad->Show([weak](const Engine::Ads::Reward& reward) {
            if (auto a = weak.lock()) a->UserEarnedRewardCallback(reward);
        });
        return stream;
    }
    // The request is not queued: the caller is told AdNotReady now, and the load started here
    // serves a later request.
    InitRewardedInterstitialAd();
    return OneStatusStream<RewardedInterstitialAdStatus::AdNotReady>();
}

void RewardedInterstitialAd::UserEarnedRewardCallback(const Engine::Ads::Reward& reward) {
    OnRewardEarned(*this, reward, &RewardedInterstitialAd::InitRewardedInterstitialAd);
}

// ---- AppOpenAd -----------------------------------------------------------------------------------------

std::shared_ptr<AppOpenAd> AppOpenAd::Create(std::shared_ptr<AdsContext> context) {
    std::shared_ptr<AppOpenAd> ad(new AppOpenAd(std::move(context), "AppOpen", ""));
    ad->InitAppOpenAd();
    return ad;
}

std::shared_ptr<FullScreenAd> AppOpenAd::CurrentAd() const {
    std::lock_guard lock(_adMutex);
    return _ad;
}

void AppOpenAd::ClearAd() {
    std::lock_guard lock(_adMutex);
    _ad = nullptr;
}

void AppOpenAd::ReloadAfterFailedShow() {
    // The failed ad is dropped before the reload. Otherwise IsAdAvailable could go on offering it
    // until the new ad arrived or its four hours ran out.
    ClearAd();
    InitAppOpenAd();
}

bool AppOpenAd::IsAdAvailable() const {
    std::lock_guard lock(_adMutex);
    // An ad loaded at 10:00 is available at 13:59 but not at 14:00, since exactly four hours is no
    // longer less than VALIDITY. The ad and its time are read under one lock so that they belong
    // together.
    return _ad && _context->UtcNow() - _loadTime < VALIDITY;
}

void AppOpenAd::InitAppOpenAd() {
    PublishLoading<AdLoadingStatus::AdLoading>();
    using Self = AppOpenAd;
    std::weak_ptr<Self> weak = WeakSelf<Self>();
    Network().LoadAppOpenAd(AdsKitSettings::AdMobAndroidAppOpenAdUnitId(), Engine::Ads::ScreenOrientation::Portrait,
                            Network().BuildRequest(),
                            [weak](std::shared_ptr<FullScreenAd> ad, std::optional<LoadError> loadError) {
                                // The strong reference keeps the wrapper, and with it the mutex,
                                // alive for the rest of this callback.
                                auto a = weak.lock();
                                if (!a) return;
                                if (loadError || !ad) {
                                    AdError error = AdError::FromLoadError(loadError.value_or(LoadError{}));
                                    Post<Self>(weak, [error](Self& s) {
                                        s.PublishLoading<AdLoadingStatus::AdFailedToLoad>(error);
                                    });
                                    return;
                                }
                                {
                                    // The ad and its load time change under the same lock, so
                                    // IsAdAvailable cannot pair a new ad with an old time. The
                                    // validity counts from the ad's arrival, not from the request.
                                    std::lock_guard lock(a->_adMutex);
                                    a->_ad = std::move(ad);
                                    a->_loadTime = a->_context->UtcNow();
                                }
                                Post<Self>(weak, [](Self& s) { s.PublishLoading<AdLoadingStatus::AdLoaded>(); });
                            });
}

AppOpenAd::Stream AppOpenAd::ShowAppOpenAd() {
    // An expired ad is treated like a missing one: a new load starts and the caller gets
    // AdNotReady. The old ad stays in the field until the load callback replaces it, but the age
    // test keeps it from being shown.
    if (!IsAdAvailable()) {
        InitAppOpenAd();
        return OneStatusStream<AppOpenAdStatus::AdNotReady>();
    }
    if (ShowRunning()) return OneStatusStream<AppOpenAdStatus::AdAlreadyRunning>();
    using Self = AppOpenAd;
    std::weak_ptr<Self> weak = WeakSelf<Self>();
    // The load callback only stores the ad, so its handlers are attached here, at each show. A
    // failed show goes through ReloadAfterFailedShow, which also drops the ad.
    FullScreenAd::Handlers h = ShowHandlers<Self>(&Self::ReloadAfterFailedShow);
    h.Closed = [weak] {
        // AdClosed is published before the stream completes, and the used ad is cleared before the
        // next load starts, so it cannot be offered again while that load runs.
        Post<Self>(weak, [](Self& a) {
            a.Publish<AppOpenAdStatus::AdClosed>();
            a.ClearAd();
            a.CompleteShow();
            a.InitAppOpenAd();
        });
    };
    // A load finishing since the check above may have swapped in a newer ad, but it cannot have
    // emptied the field, because the callback stores only non-null ads.
    std::shared_ptr<FullScreenAd> ad = CurrentAd();
    ad->SetHandlers(std::move(h));
    // The stream is made before Show, so a status raised during that call already belongs to this
    // show.
    Stream stream = NewShowStream();
    ad->Show();
    return stream;
}

} // namespace NuvraGameKit::Ads
