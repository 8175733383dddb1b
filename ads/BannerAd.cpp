// Banner views replaced on every show.
#include "ads/BannerAd.h"

#include "ads/AdsKitSettings.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"

namespace NuvraGameKit::Ads {

using Engine::Ads::BannerSizeKind;

// Only the adaptive sizes use the width: a 1080 wide screen with a padding of 80 asks for 1000.
// BANNER leaves the switch and shares the final return with values outside the enum.
Engine::Ads::BannerSize NetworkBannerSize(AdSize adSize, int32_t padding, int screenWidth) {
    int adaptiveWidth = screenWidth - padding;
    switch (adSize) {
        case AdSize::MEDIUM_RECTANGLE: return {BannerSizeKind::MediumRectangle};
        case AdSize::LEADERBOARDS: return {BannerSizeKind::Leaderboard};
        case AdSize::SMART_BANNER: return {BannerSizeKind::SmartBanner};
        case AdSize::ADAPTIVE_PORTRAIT: return {BannerSizeKind::AnchoredAdaptivePortrait, adaptiveWidth};
        case AdSize::ADAPTIVE_LANDSCAPE: return {BannerSizeKind::AnchoredAdaptiveLandscape, adaptiveWidth};
        case AdSize::ADAPTIVE_CURRENT_ORIENTATION: return {BannerSizeKind::AnchoredAdaptiveCurrent, adaptiveWidth};
        case AdSize::BANNER: break;
    }
    return {BannerSizeKind::Standard};
}

Engine::Ads::BannerPosition NetworkBannerPosition(AdPosition position) {
    auto value = static_cast<int32_t>(position);
    // The number is passed on unchanged, so AdPosition and the network's enum must keep the same
    // values. The range test comes before the cast: 6 goes through, while -1 and 7 become the
    // bottom.
    if (value < 0 || value > 6) return Engine::Ads::BannerPosition::Bottom;
    return static_cast<Engine::Ads::BannerPosition>(value);
}

std::shared_ptr<BannerAd> BannerAd::Create(std::shared_ptr<AdsContext> context) {
    // Nothing is loaded yet, unlike the full-screen wrappers; the first view is created by the
    // first show.
    return std::shared_ptr<BannerAd>(new BannerAd(std::move(context), "Banner", ""));
}

BannerAd::Stream BannerAd::ShowBanner(AdSize adSize, AdPosition position, int32_t padding) {
    Engine::Runtime* runtime = Engine::Runtime::Current();
    int screenWidth = runtime ? runtime->screenWidth : 0;
    return Show(NetworkBannerSize(adSize, padding, screenWidth), position, true);
}

BannerAd::Stream BannerAd::ShowBanner(int32_t width, int32_t height, AdPosition position) {
    // A custom size is passed as given, and this overload does not publish AdLoading at the start
    // of the show.
    return Show({BannerSizeKind::Custom, width, height}, position, false);
}

BannerAd::Stream BannerAd::Show(Engine::Ads::BannerSize size, AdPosition position, bool publishLoading) {
    // The old show must be finished before the new stream is made. DestroyBanner also calls
    // CompleteShow, so running it after NewShowStream would complete the stream about to be
    // returned.
    CompleteShow();
    DestroyBanner();
    Stream stream = NewShowStream();
    if (publishLoading) PublishLoading<AdLoadingStatus::AdLoading>();
    std::string unitId = AdsKitSettings::AdMobBannerAdUnitId();
    if (unitId.empty()) Engine::Log::Info("Missing Banner Placement Id!");
    _ad = Network().CreateBannerView(unitId, size, NetworkBannerPosition(position));
    using Self = BannerAd;
    // The handlers are stored in the view, which this object owns. Capturing a strong reference
    // would form a cycle that keeps both alive, so they hold a weak one.
    std::weak_ptr<Self> weak = WeakSelf<Self>();
    Engine::Ads::BannerView::Handlers h;
    h.Loaded = [weak] { Post<Self>(weak, [](Self& a) { a.PublishLoading<AdLoadingStatus::AdLoaded>(); }); };
    h.FailedToLoad = [weak](const Engine::Ads::LoadError& e) {
        // The error is converted before posting, so the posted work carries its own copy and not
        // the reference it was handed.
        AdError error = AdError::FromLoadError(e);
        Post<Self>(weak, [error](Self& a) { a.PublishLoading<AdLoadingStatus::AdFailedToLoad>(error); });
    };
    h.Opening = [weak] { Post<Self>(weak, [](Self& a) { a.Publish<BannerAdStatus::AdOpening>(); }); };
    h.Closed = [weak] {
        Post<Self>(weak, [](Self& a) {
            // The status goes out before the stream is completed, so subscribers still receive
            // AdClosed as the last word on the show.
            a.Publish<BannerAdStatus::AdClosed>();
            a.CompleteShow();
        });
    };
    h.Paid = [weak](const Engine::Ads::AdValue& v) {
        PrecisionType precision = PrecisionFromCode(v.PrecisionCode);
        Post<Self>(weak, [precision, v](Self& a) { a.Publish<BannerAdStatus::PaidEvent>(precision, v.Value, v.CurrencyCode); });
    };
    // Handlers go on before Load, so a notification raised during the load finds them in place.
    _ad->SetHandlers(std::move(h));
    _ad->Load(Network().BuildRequest());
    return stream;
}

void BannerAd::HideBanner() {
    if (!_ad) return;
    // The view is only hidden: _ad stays set and View still returns it until the next show or
    // DestroyBanner. The show's stream ends here all the same.
    _ad->Hide();
    CompleteShow();
}

void BannerAd::DestroyBanner() {
    if (!_ad) return;
    _ad->Destroy();
    _ad = nullptr;
    CompleteShow();
}

} // namespace NuvraGameKit::Ads
