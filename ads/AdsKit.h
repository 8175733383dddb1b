// The single entry point of the kit's ads module: starts the ad network once and, when it is
// ready, creates one wrapper per placement, which game code awaits through the getters.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "ads/BannerAd.h"
#include "ads/FullScreenAds.h"
#include "core/SingletonComponent.h"
#include "platform/engine/Task.h"

namespace NuvraGameKit::Ads {

using RewardedAdMap = std::map<std::string, std::shared_ptr<RewardedAd>>;

// Contract: every property is none until the network has reported ready, then set once, on the
// main thread; the getters finish at once when theirs is set and otherwise yield to the main
// loop each frame until it is, without a time limit. The wrappers live as long as the facade.
class AdsKit : public Core::SingletonComponent<AdsKit> {
public:
    std::shared_ptr<Ads::BannerAd> BannerAd() const { return _bannerAd; }
    std::shared_ptr<Ads::InterstitialAd> InterstitialAd() const { return _interstitialAd; }
    std::shared_ptr<Ads::InterstitialAd> InterstitialAdSecondary() const { return _interstitialAdSecondary; }
    std::shared_ptr<const RewardedAdMap> RewardedAds() const { return _rewardedAds; }
    std::shared_ptr<Ads::RewardedInterstitialAd> RewardedInterstitialAd() const { return _rewardedInterstitialAd; }
    std::shared_ptr<Ads::AppOpenAd> AppOpenAd() const { return _appOpenAd; }

    void InitAds();

    Engine::Task<std::shared_ptr<Ads::BannerAd>> GetBannerAdAsync();
    Engine::Task<std::shared_ptr<Ads::InterstitialAd>> GetInterstitialAdAsync();
    Engine::Task<std::shared_ptr<Ads::InterstitialAd>> GetInterstitialAdSecondaryAsync();
    Engine::Task<std::shared_ptr<const RewardedAdMap>> GetRewardedAdAsync();
    Engine::Task<std::shared_ptr<Ads::RewardedInterstitialAd>> GetRewardedInterstitialAdAsync();
    Engine::Task<std::shared_ptr<Ads::AppOpenAd>> GetAppOpenAdAsync();

    // Tests: the clock of the app-open ad's age (UTC).
    void SetUtcClock(std::function<std::chrono::system_clock::time_point()> clock);

    void Start() override;

private:
    void OnInitialized(const Engine::Ads::InitializationStatus& status);
    template <class T>
    Engine::Task<T> WaitFor(T AdsKit::*field);

    std::shared_ptr<AdsContext> _context;
    std::shared_ptr<Ads::BannerAd> _bannerAd;
    std::shared_ptr<Ads::InterstitialAd> _interstitialAd;
    std::shared_ptr<Ads::InterstitialAd> _interstitialAdSecondary;
    std::shared_ptr<const RewardedAdMap> _rewardedAds;
    std::shared_ptr<Ads::RewardedInterstitialAd> _rewardedInterstitialAd;
    std::shared_ptr<Ads::AppOpenAd> _appOpenAd;
    bool _started = false;
};

} // namespace NuvraGameKit::Ads
