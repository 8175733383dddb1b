// The game's ad policy over the kit's facade: one standard banner at the bottom, refreshed by the
// game once a minute; interstitials between levels, at most one every 30 seconds of game time;
// and the rewarded video that the coin offers show.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ads/AdStatus.h"
#include "core/SingletonComponent.h"
#include "core/Subject.h"
#include "platform/engine/Event.h"
#include "platform/engine/Task.h"

class AdsManager : public NuvraGameKit::Core::SingletonComponent<AdsManager> {
public:
    // The rewarded unit whose video earns coins.
    static constexpr const char* COINS_REWARDED_UNIT = "Coins";

    virtual ~AdsManager() = default;
    // Starts an asynchronous request for a new banner and returns at once.
    virtual void ShowBanner();
    // Shows the primary interstitial unless the last request was less than the cooldown ago
    // (counted from the request, and skipped with ignoreCooldown). The callback runs when the
    // show ends (closed, not ready, failed), or at once when a show is running or the kit is not
    // ready; a request refused for the cooldown is silent.
    virtual void ShowInterstitial(const std::string& placementId, bool ignoreCooldown,
                                  std::function<void()> closeOrFailCallback);

    // True while the coins' rewarded video is loaded and no rewarded show is running.
    bool CanShowRewardedVideo() const;
    // Shows the coins' rewarded video; `ended` runs once with true only when the show ended
    // with a reward (ClosedWithReward), with false for every other end.
    void ShowRewardedVideo(std::function<void(bool rewarded)> ended);

    // The height in pixels of the banner strip this policy keeps at the bottom of the screen.
    static int BannerStripHeight(int screenWidth, int screenHeight);

    bool InterstitialIsShowing() const { return _interstitialIsShowing; }

    // Raised for every request the policy gets, with what it did: "banner" ("requested"),
    // "interstitial" ("shown", "cooldown", "showing", "kit not ready", "not loaded": the wrapper
    // had no loaded ad and starts a new load), "rewarded" ("shown", "not loaded"). The playtest
    // trace follows it.
    static inline Engine::Event<const std::string&, const std::string&> OnRequest;
    void OnDestroy() override;

private:
    using InterstitialStatus = NuvraGameKit::Ads::StatusPtr<NuvraGameKit::Ads::InterstitialAdStatus>;
    using RewardedStatus = NuvraGameKit::Ads::StatusPtr<NuvraGameKit::Ads::RewardedAdStatus>;

    Engine::Task<void> ShowBannerAsync();
    Engine::Task<void> HideBannerAsync();
    void HideBanner();

    std::shared_ptr<NuvraGameKit::Core::Observer<InterstitialStatus>> _interstitialAdStatusObserver;
    bool _interstitialIsShowing = false;
    float _interstitialCooldownSeconds = 30.0f;
    float _timeLastInterstitialWasClosed = -30.0f;
    std::shared_ptr<NuvraGameKit::Core::Observer<RewardedStatus>> _rewardedAdStatusObserver;
    bool _rewardedIsShowing = false;
};
