// The banner strip and the sample full-screen ad as screen layers.
#include "ads/AdOverlay.h"

#include <cmath>

#include "platform/engine/UILayout.h"
#include "platform/network/Reachability.h"
#include "presentation/ui/UiParts.h"

namespace {

using Engine::Color;
using Engine::GameObject;
using Engine::RectTransform;
using Engine::Vector2;

const Color PAPER{0.98f, 0.98f, 0.96f, 1};
const Color INK{0.13f, 0.13f, 0.16f, 1};
const Color BADGE{0.98f, 0.76f, 0.18f, 1};
const Color BLUE{0.16f, 0.42f, 0.86f, 1};

// Lower than AD_ORDER, so the full-screen ad and the landing page, which both take that order,
// sort above the banner strip.
constexpr int BANNER_ORDER = 35;
constexpr int AD_ORDER = 100;

std::string FormatTitle(Engine::Ads::Format format) {
    switch (format) {
        case Engine::Ads::Format::Interstitial: return "Interstitial ad";
        case Engine::Ads::Format::Rewarded: return "Rewarded video";
        case Engine::Ads::Format::RewardedInterstitial: return "Rewarded interstitial";
        case Engine::Ads::Format::AppOpen: return "App open ad";
        // Leaves the switch for the return below it, which also answers for a value that matches
        // no case. Without a default label, a compiler can warn here when a format is added.
        case Engine::Ads::Format::Banner: break;
    }
    return "Banner ad";
}

// A layer over everything with a cover of `color` that takes every touch below it.
GameObject* FullScreenLayer(Engine::Runtime& r, GameObject* parent, const std::string& name, Color color) {
    GameObject* layer = r.CreateObject(name, parent);
    auto* canvas = layer->AddComponent<Engine::Canvas>();
    canvas->sortingOrder = AD_ORDER;
    // The boxes on these layers are laid out in units of a 1080 x 2400 reference screen, such as
    // the 900 x 1500 ad card. The banner's canvas sets no reference, so its units differ and sizes
    // can't be moved between the two.
    canvas->referenceResolution = {1080, 2400};
    canvas->matchWidthOrHeight = 0.5f;
    GameObject* cover = r.CreateObject("Cover", layer);
    cover->AddComponent<RectTransform>();
    UiParts::Fill(cover, color)->raycastTarget = true;
    return layer;
}

} // namespace

void AdOverlay::Start() {
    // Each layer is built once and left hidden; from then on the Sync methods only fill, show and
    // hide what their handles point to.
    BuildBannerLayer();
    BuildAdLayer();
    BuildLandingLayer();
    // The network hears of the device going offline at once, so no load is answered in between.
    _reachability = Engine::Network::Reachability::Changed.Add([](Engine::Network::NetworkReachability value, const std::string&) {
        Engine::Ads::Sdk::Shared()->SetDeviceOnline(value != Engine::Network::NetworkReachability::NotReachable);
    });
}

void AdOverlay::OnDestroy() {
    // Zero means Start never subscribed, so there is nothing to remove.
    if (_reachability) Engine::Network::Reachability::Changed.Remove(_reachability);
    // Uncover releases the ad's time stop and sends the matching unpause, so an overlay destroyed
    // in the middle of an ad doesn't leave the game stopped by it.
    if (_showingAd) Uncover();
    runtime().ResumeTime(Engine::TimeStop::AdLandingPage);
}

void AdOverlay::BuildBannerLayer() {
    Engine::Runtime& r = runtime();
    GameObject* layer = r.CreateObject("AdBanner", &gameObject());
    layer->AddComponent<Engine::Canvas>()->sortingOrder = BANNER_ORDER;  // units are screen pixels
    GameObject* strip = r.CreateObject("Strip", layer);
    // A placeholder size: SyncBanners gives the strip the banner's own size and position before it
    // first shows the layer.
    strip->AddComponent<RectTransform>()->Place({0, 0}, {320, 50}, {}, {0, 0});
    UiParts::Fill(strip, PAPER)->raycastTarget = true;  // a tap on the banner is the banner's, not the board's
    GameObject* badge = UiParts::Box(r, strip, "Badge", {0, 0.5f}, {60, 36}, {40, 0});
    UiParts::Fill(badge, BADGE, "", 6);
    UiParts::Label(r, badge, "Ad", 24, INK);
    GameObject* label = r.CreateObject("Label", strip);
    label->AddComponent<RectTransform>()->Stretch(80, 0, 10, 0);
    _bannerText = UiParts::Label(r, label, "Sample banner ad", 32, INK, false);
    _bannerLayer = layer, _bannerStrip = strip, _bannerBadge = badge, _bannerLabel = label;
    // A click on the banner opens its landing page, as a phone's banner does.
    auto* click = strip->AddComponent<Engine::Button>();
    click->name = BUTTON_AD_BANNER;
    // Captures nothing: the network is looked up at the click, so this handler doesn't depend on
    // the overlay's lifetime.
    click->onClick.Add([] { Engine::Ads::Sdk::Shared()->ClickBanner(); });
    layer->SetActive(false);
}

void AdOverlay::BuildLandingLayer() {
    Engine::Runtime& r = runtime();
    GameObject* layer = FullScreenLayer(r, &gameObject(), "AdLandingPage", PAPER);  // the game is behind the page
    GameObject* title = UiParts::Box(r, layer, "Title", {0.5f, 0.7f}, {900, 140});
    UiParts::Label(r, title, "Sample landing page", 72, INK);
    GameObject* note = UiParts::Box(r, layer, "Note", {0.5f, 0.6f}, {900, 200});
    UiParts::Label(r, note, "The banner's click opened this page; a phone would show the advertiser's site.", 38,
                   {0.35f, 0.35f, 0.4f, 1});
    GameObject* back = UiParts::Box(r, layer, "Back", {0.5f, 0.35f}, {640, 150});
    UiParts::Fill(back, BLUE, "button")->raycastTarget = true;
    UiParts::Label(r, back, "Back to the game", 52, Color::White());
    auto* button = back->AddComponent<Engine::Button>();
    button->name = BUTTON_AD_BACK;
    // Only tells the network that the player is back. The page itself goes away when
    // SyncLandingPage finds LandingPage() empty.
    button->onClick.Add([] { Engine::Ads::Sdk::Shared()->ReturnFromLandingPage(); });
    _landingLayer = layer;
    layer->SetActive(false);
}

void AdOverlay::SyncLandingPage() {
    GameObject* layer = _landingLayer.Get();
    bool open = Engine::Ads::Sdk::Shared()->LandingPage().has_value();
    Engine::Runtime& r = runtime();
    // The engine's own AdLandingPage stop serves as the memory of the last state, so there is no
    // flag to keep in step. When a page opens, open is true while time isn't yet stopped, so the
    // code below runs; on the next frame both are true and it returns here. That way the pause
    // notification goes out once per opening and once per return, not on every frame.
    if (open == r.IsTimeStoppedBy(Engine::TimeStop::AdLandingPage)) return;
    // The player is away from the game on the page: the app pauses until they come back.
    if (open)
        r.StopTime(Engine::TimeStop::AdLandingPage);
    else
        r.ResumeTime(Engine::TimeStop::AdLandingPage);
    r.SendApplicationPause(open);
    if (layer) layer->SetActive(open);
}

void AdOverlay::BuildAdLayer() {
    Engine::Runtime& r = runtime();
    GameObject* layer = FullScreenLayer(r, &gameObject(), "AdFullScreen", {0.06f, 0.07f, 0.10f, 1});
    GameObject* card = UiParts::Box(r, layer, "Card", {0.5f, 0.5f}, {900, 1500});
    UiParts::Fill(card, PAPER, "panel");
    GameObject* badge = UiParts::Box(r, card, "Badge", {0, 1}, {110, 64}, {95, -70});
    UiParts::Fill(badge, BADGE, "", 10);
    UiParts::Label(r, badge, "Ad", 40, INK);
    GameObject* sample = UiParts::Box(r, card, "Sample", {0.5f, 1}, {760, 90}, {0, -175});
    UiParts::Label(r, sample, "Sample ad - not a real advertisement", 38, {0.45f, 0.45f, 0.5f, 1}, false);
    GameObject* title = UiParts::Box(r, card, "Title", {0.5f, 1}, {780, 140}, {0, -290});
    // The title is a placeholder that Cover overwrites with the format's name each time a new ad
    // comes up.
    _adTitle = UiParts::Label(r, title, "Interstitial ad", 84, INK);
    GameObject* art = UiParts::Box(r, card, "Art", {0.5f, 0.55f}, {520, 520});
    UiParts::Fill(art, Color::White(), "hossomaki_with_salmon")->preserveAspect = true;
    GameObject* countdown = UiParts::Box(r, card, "Countdown", {0.5f, 0}, {780, 90}, {0, 360});
    _countdown = UiParts::Label(r, countdown, "", 46, {0.35f, 0.35f, 0.4f, 1}, false);
    GameObject* click = UiParts::Box(r, card, "Click", {0.5f, 0}, {560, 150}, {0, 190});
    UiParts::Fill(click, BLUE, "button")->raycastTarget = true;
    auto* clickButton = click->AddComponent<Engine::Button>();
    clickButton->name = BUTTON_AD_CLICK;
    _clickLabel = UiParts::Label(r, click, "Learn more", 52, Color::White());
    GameObject* close = UiParts::Box(r, card, "Close", {1, 1}, {110, 110}, {-70, -70});
    UiParts::Fill(close, {0.25f, 0.25f, 0.3f, 1}, "button")->raycastTarget = true;
    GameObject* icon = UiParts::Box(r, close, "Icon", {0.5f, 0.5f}, {60, 60});
    UiParts::Fill(icon, Color::White(), "icon_close");
    auto* closeButton = close->AddComponent<Engine::Button>();
    closeButton->name = BUTTON_AD_CLOSE;
    // The click handler writes to a member, so it holds a checked reference instead of a bare this
    // and does nothing once the overlay is gone.
    Engine::Ref<AdOverlay> self(this);
    clickButton->onClick.Add([self] {
        if (!self) return;
        // The flag is set only if the network reports the click as taken; SyncFullScreenAd then
        // changes the button's label.
        if (Engine::Ads::Sdk::Shared()->ClickShowing()) self->_clicked = true;
    });
    // Doesn't hide the layer: the network ends the show, and SyncFullScreenAd uncovers the game
    // once Showing() is empty.
    closeButton->onClick.Add([] { Engine::Ads::Sdk::Shared()->CloseShowing(); });
    _adLayer = layer, _closeButton = close;
    // Shown as a level ends, over a frame that must not stall: its looks are made beforehand.
    layer->GetComponent<Engine::Canvas>()->prepareWhileHidden = true;
    // Without a predicate the answer is true. The predicate is looked up at each call, not
    // captured, so one given after this layer was built still counts.
    layer->GetComponent<Engine::Canvas>()->mayShowSoon = [] { return !AdMayShowSoon() || AdMayShowSoon()(); };
    layer->SetActive(false);
}

std::function<bool()>& AdOverlay::AdMayShowSoon() {
    // A function-local static is made on first use, so PrepareAdWhile can be called before an
    // overlay exists. Passing an empty function brings back the default answer.
    static std::function<bool()> when;
    return when;
}

void AdOverlay::PrepareAdWhile(std::function<bool()> mayShowSoon) { AdMayShowSoon() = std::move(mayShowSoon); }

void AdOverlay::Update() {
    Engine::Rect safe = Engine::Screen::safeArea();
    auto sdk = Engine::Ads::Sdk::Shared();
    // The last two arguments are the lower and upper edges of the safe area, not an edge and a
    // height: with y 100 and height 2200 they are 100 and 2300. The network gets the screen and
    // the online state before the syncs below read from it.
    sdk->SetScreen(Engine::Screen::width(), Engine::Screen::height(), safe.y, safe.y + safe.height);
    // Repeated every frame as well as on the Changed event, so the network also learns a state
    // that was already there before any change was reported.
    sdk->SetDeviceOnline(Engine::Network::Reachability::Current() != Engine::Network::NetworkReachability::NotReachable);
    SyncBanners();
    SyncFullScreenAd();
    SyncLandingPage();
}

void AdOverlay::SyncBanners() {
    GameObject* layer = _bannerLayer.Get();
    GameObject* strip = _bannerStrip.Get();
    if (!layer || !strip) return;
    std::vector<Engine::Ads::ShownBanner>& banners = _shownBanners;
    Engine::Ads::Sdk::Shared()->Banners(banners);
    if (banners.empty()) {
        if (layer->ActiveSelf()) layer->SetActive(false);
        return;
    }
    // One banner view at a time is what the game shows; the newest one is drawn.
    const Engine::Ads::ShownBanner& b = banners.back();
    Vector2 size{static_cast<float>(b.Pixels.Width), static_cast<float>(b.Pixels.Height)};
    strip->GetComponent<RectTransform>()->Place({0, 0}, size, {b.X, b.Y}, {0, 0});
    if (GameObject* badge = _bannerBadge.Get()) {
        // Everything inside the strip scales with its height. For a banner 50 pixels high the
        // badge is 45 x 27.5 with an offset of 30, its text is 16, the label's insets are 60 and
        // 10, and the label's text is 15.
        badge->GetComponent<RectTransform>()->Place({0, 0.5f}, {size.y * 0.9f, size.y * 0.55f}, {size.y * 0.6f, 0});
        if (auto* t = badge->GetComponentInChildren<Engine::Text>()) t->fontSize = size.y * 0.32f;
    }
    if (GameObject* label = _bannerLabel.Get()) label->GetComponent<RectTransform>()->Stretch(size.y * 1.2f, 0, size.y * 0.2f, 0);
    if (Engine::Text* t = _bannerText.Get()) {
        // The label is written only when the banner's size changes: a frame allocates nothing.
        if (b.Pixels.Width != _labelledWidth || b.Pixels.Height != _labelledHeight || t->text.empty()) {
            t->text = "Sample banner ad  " + std::to_string(b.Pixels.Width) + " x " + std::to_string(b.Pixels.Height);
            _labelledWidth = b.Pixels.Width, _labelledHeight = b.Pixels.Height;
        }
        t->fontSize = size.y * 0.3f;
    }
    // Shown last, when the strip already has its size and text.
    if (!layer->ActiveSelf()) layer->SetActive(true);
}

void AdOverlay::SyncFullScreenAd() {
    auto sdk = Engine::Ads::Sdk::Shared();
    std::optional<Engine::Ads::ShowingAd> showing = sdk->Showing();
    if (!showing) {
        // Uncover runs only if an ad was up, which keeps its unpause paired with the pause that
        // Cover sent.
        if (_showingAd) Uncover();
        return;
    }
    // The id tells a new ad from the one already drawn, so Cover runs once per ad even if one
    // follows another with no empty frame between them.
    if (!_showingAd || _showingAd->AdId != showing->AdId) Cover(*showing);
    _showingAd = showing;
    double now = sdk->Now();
    double left = showing->CloseButtonAt - now;
    if (GameObject* close = _closeButton.Get()) close->SetActive(left <= 0);
    if (Engine::Text* t = _countdown.Get()) {
        // Rounded up, so the text never reaches zero while the close button is still hidden: with
        // CloseButtonAt 105 and now 102.4, 2.6 seconds are left and it reads 3 s. Once the time
        // has passed, max holds the value at 0.
        int seconds = static_cast<int>(std::ceil(std::max(0.0, left)));
        if (showing->Rewarded && showing->RewardEarned)
            t->text = "Reward earned - you can close the ad";
        else if (seconds > 0)
            t->text = "You can close this ad in " + std::to_string(seconds) + " s";
        else
            t->text = showing->Rewarded ? "Close now and the reward may be lost" : "You can close this ad now";
    }
    if (Engine::Text* t = _clickLabel.Get()) t->text = _clicked ? "Opened (click recorded)" : "Learn more";
}

void AdOverlay::Cover(const Engine::Ads::ShowingAd& ad) {
    // An ad that replaces another finds the game already stopped. Stopping only for the first
    // keeps one stop and one pause for the single Uncover that ends them.
    if (!_showingAd) {
        Engine::Runtime& r = runtime();
        r.StopTime(Engine::TimeStop::FullScreenAd);
        r.SendApplicationPause(true);
    }
    // Cleared for each ad, or a click on the previous one would mark this one as opened.
    _clicked = false;
    _showingAd = ad;
    if (Engine::Text* t = _adTitle.Get()) t->text = FormatTitle(ad.AdFormat);
    if (GameObject* layer = _adLayer.Get()) layer->SetActive(true);
}

void AdOverlay::Uncover() {
    // Cleared before the calls below, so anything they run already sees IsCoveringGame() as false.
    _showingAd.reset();
    if (GameObject* layer = _adLayer.Get()) layer->SetActive(false);
    Engine::Runtime& r = runtime();
    // Only the ad's own stop: the offline card may still hold game time.
    r.ResumeTime(Engine::TimeStop::FullScreenAd);
    r.SendApplicationPause(false);
}
