// The ads example screen writes the kit's statuses as its own lines, at once when a show is refused.
#include "ads/AdsKitExample.h"

#include "tests/ads/AdsFixture.h"

namespace AdsTesting {

using NuvraGameKit::Examples::AdsKitExample;

TEST_F(AdsTest, ExampleScreenLogsARefusedInterstitialAtOnceAndTheBannerFailureLine) {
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

    example->InterstitialAdButton->onClick.Invoke();
    EXPECT_NE(example->Log->text.find("\nInterstitial Ad Not Ready"), std::string::npos)
        << example->Log->text;

    example->ShowBannerAdButton->onClick.Invoke();
    Seconds(1.0);
    EXPECT_NE(example->Log->text.find("\nBanner Failed ToLoad"), std::string::npos)
        << example->Log->text;
}

} // namespace AdsTesting
