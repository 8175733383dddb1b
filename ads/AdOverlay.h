// How the simulated network's ads appear on screen: the banner strip at its position with its
// real pixel size, and a full-screen ad drawn over everything as a plainly labelled sample card
// with the format's name, a countdown, a close button that appears after a few seconds and a
// click-through that only records the click. While a full-screen ad shows, the game is paused as
// a phone pauses an app that an ad covers (the pause notification runs, game time stops) and it
// resumes when the ad closes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/SingletonComponent.h"
#include "platform/ads_sdk/AdsSdk.h"
#include "platform/engine/Engine.h"
#include "platform/engine/UI.h"

// Names by which a playtest presses the sample ad's controls.
inline constexpr const char* BUTTON_AD_CLOSE = "ad_close";
inline constexpr const char* BUTTON_AD_CLICK = "ad_click";

class AdOverlay : public NuvraGameKit::Core::SingletonComponent<AdOverlay> {
public:
    bool IsCoveringGame() const { return _showingAd.has_value(); }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void BuildBannerLayer();
    void BuildAdLayer();
    void SyncBanners();
    void SyncFullScreenAd();
    void Cover(const Engine::Ads::ShowingAd& ad);
    void Uncover();

    Engine::Ref<Engine::GameObject> _bannerLayer, _bannerStrip, _bannerBadge, _bannerLabel, _adLayer, _closeButton;
    Engine::Ref<Engine::Text> _bannerText, _adTitle, _countdown, _clickLabel;
    std::optional<Engine::Ads::ShowingAd> _showingAd;
    // The banners shown, kept from frame to frame so the sync reuses their entries.
    std::vector<Engine::Ads::ShownBanner> _shownBanners;
    int _labelledWidth = -1, _labelledHeight = -1;
    bool _clicked = false;
};
