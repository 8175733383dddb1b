// How the simulated network's ads appear on screen: the banner strip at its position with its
// real pixel size, and a full-screen ad drawn over everything as a plainly labelled sample card
// with the format's name, a countdown, a close button that appears after a few seconds and a
// click-through that only records the click. While a full-screen ad shows, the game is paused as
// a phone pauses an app that an ad covers (the pause notification runs, game time stops) and it
// resumes when the ad closes. It also tells the network whether the device is online, so loads
// fail while it is not, in the window and headless alike.
#pragma once

#include <functional>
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
// The banner strip (a click opens the banner's landing page) and the page's way back.
inline constexpr const char* BUTTON_AD_BANNER = "ad_banner";
inline constexpr const char* BUTTON_AD_BACK = "ad_back";

class AdOverlay : public NuvraGameKit::Core::SingletonComponent<AdOverlay> {
public:
    bool IsCoveringGame() const { return _showingAd.has_value(); }
    // When the full-screen ad may come up soon, so that its looks are prepared then (always,
    // unless told). Holds for every overlay, made before or after.
    static void PrepareAdWhile(std::function<bool()> mayShowSoon);

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void BuildBannerLayer();
    void BuildAdLayer();
    void BuildLandingLayer();
    void SyncLandingPage();
    void SyncBanners();
    void SyncFullScreenAd();
    void Cover(const Engine::Ads::ShowingAd& ad);
    void Uncover();

    Engine::Ref<Engine::GameObject> _bannerLayer, _bannerStrip, _bannerBadge, _bannerLabel, _adLayer, _closeButton, _landingLayer;
    Engine::Ref<Engine::Text> _bannerText, _adTitle, _countdown, _clickLabel;
    std::optional<Engine::Ads::ShowingAd> _showingAd;
    // The banners shown, kept from frame to frame so the sync reuses their entries.
    std::vector<Engine::Ads::ShownBanner> _shownBanners;
    int _labelledWidth = -1, _labelledHeight = -1;
    bool _clicked = false;
    static std::function<bool()>& AdMayShowSoon();
    int _reachability = 0;
};
