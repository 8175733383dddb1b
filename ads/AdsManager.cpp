// The banner, interstitial and rewarded-video policy.
#include "ads/AdsManager.h"

#include "ads/AdsKit.h"
#include "platform/ads_sdk/AdsTypes.h"
#include "platform/engine/Runtime.h"

using namespace NuvraGameKit::Ads;

// The event is raised before the kit is looked up, so listeners hear "requested" even when no kit
// exists and no banner appears. The work itself runs in ShowBannerAsync, whose task is not awaited
// here.
void AdsManager::ShowBanner() {
    OnRequest.Invoke("banner", "requested");
    ShowBannerAsync();
}

void AdsManager::HideBanner() { HideBannerAsync(); }

Engine::Task<void> AdsManager::ShowBannerAsync() {
    AdsKit* kit = AdsKit::Instance();
    if (!kit) co_return;
    // The kit may go away while the coroutine waits for the banner, so it is held through a Ref
    // and tested again after the co_await. The raw pointer is used only before the wait.
    Engine::Ref<AdsKit> kitRef(kit);
    std::shared_ptr<BannerAd> banner = co_await kit->GetBannerAdAsync();
    if (kitRef && banner) banner->ShowBanner(AdSize::BANNER, AdPosition::Bottom, 0);
}

Engine::Task<void> AdsManager::HideBannerAsync() {
    AdsKit* kit = AdsKit::Instance();
    if (!kit) co_return;
    Engine::Ref<AdsKit> kitRef(kit);
    std::shared_ptr<BannerAd> banner = co_await kit->GetBannerAdAsync();
    // Hiding before any banner was shown does nothing, because BannerAd::HideBanner returns early
    // when it has no view.
    if (kitRef && banner) banner->HideBanner();
}

int AdsManager::BannerStripHeight(int screenWidth, int screenHeight) {
    // The size must be the one ShowBannerAsync asks for, or the strip would not match the banner
    // on screen. For AdSize::BANNER the padding and width passed here do not affect the size
    // chosen; the screen dimensions matter only in the conversion to pixels.
    Engine::Ads::BannerSize size = NetworkBannerSize(AdSize::BANNER, 0, screenWidth);
    return Engine::Ads::BannerPixelSize(size, screenWidth, screenHeight).Height;
}

void AdsManager::ShowInterstitial(const std::string&, bool ignoreCooldown, std::function<void()> closeOrFailCallback) {
    float now = Engine::Time::time();
    // The start value of -30 lets the first request through: at time 0 the difference is 30, which
    // is not less than 30. After a request at 100, one at 120 is refused (20 < 30) and one at 130
    // passes. This test comes before the check for a running show, so an early second request is
    // answered "cooldown" and its callback is not run.
    if (now - _timeLastInterstitialWasClosed < _interstitialCooldownSeconds && !ignoreCooldown) {
        OnRequest.Invoke("interstitial", "cooldown");
        return;
    }
    if (_interstitialIsShowing) {
        OnRequest.Invoke("interstitial", "showing");
        if (closeOrFailCallback) closeOrFailCallback();
        return;
    }
    AdsKit* kit = AdsKit::Instance();
    std::shared_ptr<InterstitialAd> interstitial = kit ? kit->InterstitialAd() : nullptr;
    if (!interstitial) {
        OnRequest.Invoke("interstitial", "kit not ready");
        // A request that finds no kit still restarts the cooldown, so an ordinary request in the
        // next 30 seconds is refused.
        _timeLastInterstitialWasClosed = now;
        if (closeOrFailCallback) closeOrFailCallback();
        return;
    }
    auto stream = interstitial->ShowInterstitial();
    // Despite the field's name, this is the time of the request, not of the close. A show that
    // turns out to have no loaded ad uses up the cooldown too.
    _timeLastInterstitialWasClosed = now;
    // This must be set before Subscribe: the handler can run during that call and clear the flag,
    // and setting it afterwards would leave it true with no show running.
    _interstitialIsShowing = true;
    Engine::Ref<AdsManager> self(this);
    // The wrapper answers at once when it has no loaded ad or its ad is already on screen; what
    // it answered while the handler subscribes is the request's outcome.
    auto outcome = std::make_shared<const char*>(nullptr);
    // The flag is shared on the heap because the handler outlives this function. Once it is false,
    // later statuses can still end the show but no longer change the outcome reported for the
    // request.
    auto subscribing = std::make_shared<bool>(true);
    _interstitialAdStatusObserver = stream->Subscribe([self, closeOrFailCallback, outcome, subscribing](const InterstitialStatus& status) {
        const InterstitialAdStatus* s = status.get();
        if (*subscribing && !*outcome) {
            if (dynamic_cast<const InterstitialAdStatus::AdNotReady*>(s)) *outcome = "not loaded";
            if (dynamic_cast<const InterstitialAdStatus::AdAlreadyRunning*>(s)) *outcome = "showing";
        }
        bool ended = dynamic_cast<const InterstitialAdStatus::AdClosed*>(s) ||
                     dynamic_cast<const InterstitialAdStatus::AdNotReady*>(s) ||
                     dynamic_cast<const InterstitialAdStatus::AdFailedToShow*>(s);
        if (!ended) return;
        if (AdsManager* manager = self.Get()) manager->_interstitialIsShowing = false;
        if (closeOrFailCallback) closeOrFailCallback();
    });
    *subscribing = false;
    // When no ad is loaded, AdNotReady arrives inside Subscribe, so the caller's callback has
    // already run by the time "not loaded" is raised here.
    OnRequest.Invoke("interstitial", *outcome ? *outcome : "shown");
}

bool AdsManager::CanShowRewardedVideo() const {
    if (_rewardedIsShowing) return false;
    AdsKit* kit = AdsKit::Instance();
    auto units = kit ? kit->RewardedAds() : nullptr;
    if (!units) return false;
    auto it = units->find(COINS_REWARDED_UNIT);
    // A unit that is listed but has a null wrapper counts as not loaded.
    return it != units->end() && it->second && it->second->IsRewardLoaded();
}

void AdsManager::ShowRewardedVideo(std::function<void(bool rewarded)> ended) {
    if (!CanShowRewardedVideo()) {
        OnRequest.Invoke("rewarded", "not loaded");
        if (ended) ended(false);
        return;
    }
    // The pointers and the key need no tests here, because CanShowRewardedVideo has just found the
    // kit, the map and a non-null entry for this unit.
    std::shared_ptr<RewardedAd> ad = AdsKit::Instance()->RewardedAds()->at(COINS_REWARDED_UNIT);
    OnRequest.Invoke("rewarded", "shown");
    auto stream = ad->ShowRewardedVideo();
    _rewardedIsShowing = true;
    Engine::Ref<AdsManager> self(this);
    auto done = std::make_shared<bool>(false);
    _rewardedAdStatusObserver = stream->Subscribe([self, ended, done](const RewardedStatus& status) {
        const RewardedAdStatus* s = status.get();
        bool rewarded = false;
        if (auto* closed = dynamic_cast<const RewardedAdStatus::AdClosed*>(s)) {
            // Only the status carried inside AdClosed tells whether the reward was earned; the
            // other ends leave `rewarded` false.
            rewarded = dynamic_cast<const RewardedAdClosedStatus::ClosedWithReward*>(closed->Status.get()) != nullptr;
        } else if (!dynamic_cast<const RewardedAdStatus::AdNotReady*>(s) &&
                   !dynamic_cast<const RewardedAdStatus::AdAlreadyRunning*>(s) &&
                   !dynamic_cast<const RewardedAdStatus::AdFailedToShow*>(s)) {
            return;
        }
        // More than one ending status may arrive for a show. The first one decides the result and
        // the rest are dropped, which keeps `ended` to a single call.
        if (*done) return;
        *done = true;
        if (AdsManager* manager = self.Get()) manager->_rewardedIsShowing = false;
        if (ended) ended(rewarded);
    });
}

void AdsManager::OnDestroy() {
    // Either observer can still be null, since each is set only when a show of its kind starts.
    if (_interstitialAdStatusObserver) _interstitialAdStatusObserver->Dispose();
    _interstitialAdStatusObserver = nullptr;
    if (_rewardedAdStatusObserver) _rewardedAdStatusObserver->Dispose();
    _rewardedAdStatusObserver = nullptr;
}
