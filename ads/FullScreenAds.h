// The full-screen ad wrappers: interstitial, rewarded video, rewarded interstitial and app-open.
// Each holds at most one ad of the network, loads the next one by itself after every close and
// failed show, publishes its loading on a stream that lives as long as it does, and gives each
// show a fresh stream of display statuses that completes when the show is over.
//
// Contract: create them with Create (they start loading at once) and call them on the main
// thread. Every status reaches its stream on the main thread, whatever thread the network
// notified on.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "ads/AdWrapperCore.h"

namespace NuvraGameKit::Ads {

class InterstitialAd final : public Detail::DisplayCore<InterstitialAdStatus> {
public:
    static std::shared_ptr<InterstitialAd> Create(std::shared_ptr<AdsContext> context, std::string placement = "");
    Stream ShowInterstitial();

private:
    using DisplayCore::DisplayCore;
    void InitInterstitialAd();
    bool IsIntersLoaded() const { return _ad && _ad->IsLoaded(); }
    std::shared_ptr<Engine::Ads::FullScreenAd> _ad;
};

class RewardedAd final : public Detail::DisplayCore<RewardedAdStatus>, public Detail::RewardHold {
public:
    static std::shared_ptr<RewardedAd> Create(std::shared_ptr<AdsContext> context,
                                              std::optional<std::string> unitId, std::string placement = "");
    Stream ShowRewardedVideo();
    bool IsRewardLoaded() const { return _ad && _ad->IsLoaded(); }
    const std::optional<std::string>& UnitId() const { return _unitId; }

private:
    RewardedAd(std::shared_ptr<AdsContext> context, std::optional<std::string> unitId, std::string placement)
        : DisplayCore(std::move(context), "Rewarded", std::move(placement)), _unitId(std::move(unitId)) {}
    void InitRewardedAd();

    std::optional<std::string> _unitId;
    std::shared_ptr<Engine::Ads::FullScreenAd> _ad;
};

class RewardedInterstitialAd final : public Detail::DisplayCore<RewardedInterstitialAdStatus>, public Detail::RewardHold {
public:
    static std::shared_ptr<RewardedInterstitialAd> Create(std::shared_ptr<AdsContext> context);
    Stream ShowRewardedInterstitial();

private:
    using DisplayCore::DisplayCore;
    void InitRewardedInterstitialAd();
    void AdLoadCallback(std::shared_ptr<Engine::Ads::FullScreenAd> ad, std::optional<Engine::Ads::LoadError> error);
    void UserEarnedRewardCallback(const Engine::Ads::Reward& reward);
    std::shared_ptr<Engine::Ads::FullScreenAd> CurrentAd() const;

    // Set by the load callback on the network's thread.
    mutable std::mutex _adMutex;
    std::shared_ptr<Engine::Ads::FullScreenAd> _ad;
};

class AppOpenAd final : public Detail::DisplayCore<AppOpenAdStatus> {
public:
    static constexpr std::chrono::hours VALIDITY{4};

    static std::shared_ptr<AppOpenAd> Create(std::shared_ptr<AdsContext> context);
    Stream ShowAppOpenAd();

private:
    using DisplayCore::DisplayCore;
    void InitAppOpenAd();
    void ReloadAfterFailedShow();
    bool IsAdAvailable() const;
    std::shared_ptr<Engine::Ads::FullScreenAd> CurrentAd() const;
    void ClearAd();

    // Set by the load callback on the network's thread.
    mutable std::mutex _adMutex;
    std::shared_ptr<Engine::Ads::FullScreenAd> _ad;
    std::chrono::system_clock::time_point _loadTime;
};

} // namespace NuvraGameKit::Ads
