// The ads example screen writes the kit's statuses as its own lines, at once when a show is refused.
#include "ads/AdsKitExample.h"

#include "tests/ads/AdsFixture.h"

namespace AdsTesting {

using NuvraGameKit::Examples::AdsKitExample;

// The interstitial is pressed while its load is still under way and the banner has no fill, so the
// screen meets one refusal that comes at once and one failure that comes later.
TEST_F(AdsTest, ExampleScreenLogsARefusedInterstitialAtOnceAndTheBannerFailureLine) {
    // The network is ready at 0.1 s, but with a 30 s load the interstitial is still loading when
    // its button is pressed at 0.3 s.
    config.For(Engine::Ads::Format::Interstitial).LoadLatencySeconds = 30;
    config.For(Engine::Ads::Format::Banner).FillRate = 0;
    Start();
    Engine::GameObject* screen = runtime.CreateObject("Screen");
    auto* example = screen->AddComponent<AdsKitExample>();
    example->Log = screen->AddComponent<Engine::Text>();
    Engine::GameObject* buttons = runtime.CreateObject("Buttons", screen);
    example->InterstitialAdButton = buttons->AddComponent<Engine::Button>();
    example->ShowBannerAdButton = runtime.CreateObject("Banner", screen)->AddComponent<Engine::Button>();
    Seconds(0.3);
    ASSERT_NE(kit->InterstitialAd(), nullptr);

    // No frame runs between the press and the check, so the line has to be written within the
    // click itself.
    example->InterstitialAdButton->onClick.Invoke();
    EXPECT_NE(example->Log->text.find("\nInterstitial Ad Not Ready"), std::string::npos)
        << example->Log->text;

    example->ShowBannerAdButton->onClick.Invoke();
    // The no-fill answer arrives on the frame loop after the 0.2 s latency, so the clock must run
    // before the line can appear.
    Seconds(1.0);
    EXPECT_NE(example->Log->text.find("\nBanner Failed ToLoad"), std::string::npos)
        << example->Log->text;
}

TEST_F(AdsTest, ExampleScreenLogsTheBannersOpeningAndClose) {
    config.For(Engine::Ads::Format::Banner).PaidEvents.clear();
    Start();
    Engine::GameObject* screen = runtime.CreateObject("Screen");
    auto* example = screen->AddComponent<AdsKitExample>();
    example->Log = screen->AddComponent<Engine::Text>();
    example->ShowBannerAdButton = runtime.CreateObject("Banner", screen)->AddComponent<Engine::Button>();
    Seconds(0.3);
    example->ShowBannerAdButton->onClick.Invoke();
    Seconds(0.5);
    // The click needs a loaded banner on screen; the half second before it covers the 0.2 s load.
    ASSERT_TRUE(sdk->ClickBanner());
    Seconds(0.2);
    ASSERT_TRUE(sdk->ReturnFromLandingPage());
    Seconds(0.2);
    const std::string& log = example->Log->text;
    // A missing line gives npos, the largest size_t, so the chain of less-than checks also proves
    // the first three lines exist: with "Banner Ad Closed" absent, npos < complete fails. Only the
    // last position needs its own check.
    size_t loaded = log.find("\nBanner Loaded"), opening = log.find("\nBanner Ad Opening"),
           closed = log.find("\nBanner Ad Closed"), complete = log.find("\nBanner Ad On Complete");
    ASSERT_NE(complete, std::string::npos) << log;
    EXPECT_LT(loaded, opening) << log;
    EXPECT_LT(opening, closed) << log;
    EXPECT_LT(closed, complete) << log;
}

} // namespace AdsTesting
