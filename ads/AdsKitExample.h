// The ads module's demonstration screen: one button per ad action and a label that collects one
// line per status the kit reports, showing how game code awaits, calls and follows a wrapper.
#pragma once

#include <memory>
#include <string>

#include "ads/AdsKit.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Task.h"
#include "platform/engine/UI.h"

namespace NuvraGameKit::Examples {

class AdsKitExample : public Engine::Component {
public:
    static constexpr const char* REWARDED_VIDEO_TEST_AD_UNIT = "Test";

    template <class Family>
    using ObserverPtr = std::shared_ptr<Core::Observer<Ads::StatusPtr<Family>>>;

    Engine::Ref<Engine::Button> ShowBannerAdButton;
    Engine::Ref<Engine::Button> HideBannerAdButton;
    Engine::Ref<Engine::Button> InterstitialAdButton;
    Engine::Ref<Engine::Button> MultipleInterstitialAdButton;
    Engine::Ref<Engine::Button> RewardedAdButton;
    Engine::Ref<Engine::Button> RewardedInterstitialAdButton;
    Engine::Ref<Engine::Button> AppOpenAdButton;
    Engine::Ref<Engine::Text> Log;

    ObserverPtr<Ads::BannerAdStatus> BannerStatusObserver;
    ObserverPtr<Ads::RewardedAdStatus> RewardedVideoStatusObserver;
    ObserverPtr<Ads::InterstitialAdStatus> InterstitialStatusObserver;
    ObserverPtr<Ads::InterstitialAdStatus> MultipleInterstitialStatusObserver;
    ObserverPtr<Ads::RewardedInterstitialAdStatus> RewardedInterstitialStatusObserver;

    void Start() override;
    void OnDestroy() override;

    // The label's old text, a line break and `line`; an empty line still adds the break.
    void AppendLine(const std::string& line);
    void LogLoadingStatus(const std::string& prefix, const Ads::AdLoadingStatus& status);

private:
    using Self = Engine::Ref<AdsKitExample>;
    static Engine::Task<void> ShowBannerAd(Self self);
    static Engine::Task<void> HideBannerAd(Self self);
    static Engine::Task<void> ShowInterstitialAd(Self self);
    static Engine::Task<void> ShowMultipleInterstitialAd(Self self);
    static Engine::Task<void> ShowRewardedAd(Self self);
    static Engine::Task<void> ShowRewardedInterstitialAd(Self self);
    static Engine::Task<void> ShowAppOpenAd(Self self);
    static Engine::Task<void> FollowLoading(Self self);
};

} // namespace NuvraGameKit::Examples
