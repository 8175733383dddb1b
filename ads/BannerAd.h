// The banner wrapper: every show puts a new banner view of the network in place of the last one,
// which is how the game refreshes its banner.
#pragma once

#include <cstdint>
#include <memory>

#include "ads/AdWrapperCore.h"

namespace NuvraGameKit::Ads {

enum class AdSize : int32_t {
    BANNER = 0,
    MEDIUM_RECTANGLE = 1,
    LEADERBOARDS = 2,
    SMART_BANNER = 3,
    ADAPTIVE_PORTRAIT = 4,
    ADAPTIVE_LANDSCAPE = 5,
    ADAPTIVE_CURRENT_ORIENTATION = 6,
};

enum class AdPosition : int32_t { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

// The network's size for `adSize` (any other value: the standard banner); the adaptive sizes are
// the screen's width less `padding` wide.
Engine::Ads::BannerSize NetworkBannerSize(AdSize adSize, int32_t padding, int screenWidth);
// Values outside 0 to 6 are the bottom.
Engine::Ads::BannerPosition NetworkBannerPosition(AdPosition position);

// Contract: called on the main thread; the view's notifications reach the streams there.
class BannerAd final : public Detail::DisplayCore<BannerAdStatus> {
public:
    static std::shared_ptr<BannerAd> Create(std::shared_ptr<AdsContext> context);

    Stream ShowBanner(AdSize adSize, AdPosition position, int32_t padding);
    Stream ShowBanner(int32_t width, int32_t height, AdPosition position);
    void HideBanner();
    void DestroyBanner();

    // The current view, for the front-end and tests; none before the first show.
    std::shared_ptr<Engine::Ads::BannerView> View() const { return _ad; }

private:
    using DisplayCore::DisplayCore;
    Stream Show(Engine::Ads::BannerSize size, AdPosition position, bool publishLoading);

    std::shared_ptr<Engine::Ads::BannerView> _ad;
};

} // namespace NuvraGameKit::Ads
