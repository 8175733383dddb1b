// The banner wrapper: replacement on every show, sizes and positions, hide, and its streams.
#include "AdsFixture.h"

namespace AdsTesting {
namespace {

// Showing again does not reuse the view: the wrapper completes the old stream, destroys the old
// view and loads a new one.
TEST_F(AdsTest, ASecondShowReplacesTheBanner) {
    StartReady();
    auto banner = kit->BannerAd();
    Recorder<BannerAdStatus> first, second;
    first.Follow(banner->ShowBanner(AdSize::BANNER, AdPosition::Bottom, 0));
    // Kept here because View() returns the new view after the second show.
    auto firstView = banner->View();
    Seconds(0.5);
    second.Follow(banner->ShowBanner(AdSize::BANNER, AdPosition::Bottom, 0));
    // No frame has run since the second show, so the old stream was completed within that call.
    // The first banner loaded in the half second before, yet its load left no status on this
    // stream.
    EXPECT_EQ(first.seen, std::vector<std::string>{"complete"});
    EXPECT_TRUE(firstView->IsDestroyed());
    EXPECT_NE(banner->View(), firstView);
    EXPECT_TRUE(second.seen.empty()) << "the second stream stays open";
    Seconds(0.5);
    // The network is left with the new banner alone; the old one does not linger beneath it.
    ASSERT_EQ(sdk->Banners().size(), 1u);
    EXPECT_EQ(sdk->Banners()[0].ViewId, banner->View()->Id());
}

// A click on the banner opens its landing page and the player's return closes it, as a phone's
// banner reports them. Before, the network never raised either, so these paths never ran.
TEST_F(AdsTest, AClickOpensTheBannerAndComingBackClosesIt) {
    StartReady();
    EXPECT_FALSE(sdk->ClickBanner()) << "no banner is shown yet";
    auto banner = kit->BannerAd();
    Recorder<BannerAdStatus> statuses;
    statuses.Follow(banner->ShowBanner(AdSize::BANNER, AdPosition::Bottom, 0));
    Seconds(0.5);
    ASSERT_EQ(sdk->Banners().size(), 1u);
    ASSERT_TRUE(sdk->ClickBanner());
    EXPECT_FALSE(sdk->ClickBanner()) << "its page is open already";
    // The open page is known by the id of the view that was clicked, and the value is empty again
    // once the player has returned.
    EXPECT_EQ(sdk->LandingPage(), banner->View()->Id());
    Seconds(0.2);
    EXPECT_TRUE(statuses.Saw("AdOpening"));
    EXPECT_FALSE(statuses.Saw("AdClosed")) << "the player is still on the page";
    ASSERT_TRUE(sdk->ReturnFromLandingPage());
    EXPECT_FALSE(sdk->LandingPage());
    Seconds(0.2);
    // Guards the iterator arithmetic below, and asks for the opening as well as the final pair.
    ASSERT_GE(statuses.seen.size(), 3u);
    // Only the tail is compared, because other statuses may come before it.
    EXPECT_EQ(std::vector<std::string>(statuses.seen.end() - 2, statuses.seen.end()),
              (std::vector<std::string>{"AdClosed", "complete"}));
    EXPECT_LT(statuses.TimeOf("AdOpening"), statuses.TimeOf("AdClosed"));
    EXPECT_EQ(CountRecords("call", "click", "Banner"), 1);
}

TEST_F(AdsTest, HideThenShowDestroysTheHiddenView) {
    StartReady();
    auto banner = kit->BannerAd();
    Recorder<BannerAdStatus> first;
    first.Follow(banner->ShowBanner(AdSize::BANNER, AdPosition::Top, 0));
    Seconds(0.5);
    // Hiding takes the banner off the network and completes its stream at once, but the wrapper
    // keeps hold of the view.
    banner->HideBanner();
    EXPECT_TRUE(sdk->Banners().empty());
    EXPECT_EQ(first.seen, std::vector<std::string>{"complete"});
    // The view is still reachable after the hide; it is the next show that must destroy it.
    auto hidden = banner->View();
    banner->ShowBanner(AdSize::BANNER, AdPosition::Top, 0);
    EXPECT_TRUE(hidden->IsDestroyed());
}

// One requested size with its padding and the size the network should be given for it.
struct SizeCase {
    const char* name;
    AdSize size;
    int padding;
    Engine::Ads::BannerSize expected;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class BannerSizeTest : public ::testing::TestWithParam<SizeCase> {};

// The screen width is passed in, so the conversion needs neither a runtime nor a screen.
TEST_P(BannerSizeTest, NetworkSizeFor1080PixelsWide) {
    EXPECT_EQ(NetworkBannerSize(GetParam().size, GetParam().padding, 1080), GetParam().expected);
}

using K = Engine::Ads::BannerSizeKind;
// The adaptive sizes take the padding off the width, 1080 - 40 = 1040 and 1080 - 80 = 1000. The
// fixed sizes carry no width, so padding does not touch them, and a value outside the enum falls
// back to the standard banner.
INSTANTIATE_TEST_SUITE_P(
    Sizes, BannerSizeTest,
    ::testing::Values(SizeCase{"AdaptivePortraitLessPadding", AdSize::ADAPTIVE_PORTRAIT, 40, {K::AnchoredAdaptivePortrait, 1040}},
                      SizeCase{"AdaptiveCurrentLessPadding", AdSize::ADAPTIVE_CURRENT_ORIENTATION, 80, {K::AnchoredAdaptiveCurrent, 1000}},
                      SizeCase{"StandardIgnoresPadding", AdSize::BANNER, 40, {K::Standard}},
                      SizeCase{"LeaderboardIgnoresPadding", AdSize::LEADERBOARDS, 40, {K::Leaderboard}},
                      SizeCase{"UnknownValueIsStandard", static_cast<AdSize>(42), 40, {K::Standard}}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers a value past the end and a negative one, so a position kept as a number elsewhere cannot
// reach the network out of range.
TEST(BannerPositionTest, ValuesOutsideTheRangeAreTheBottom) {
    EXPECT_EQ(NetworkBannerPosition(static_cast<AdPosition>(9)), Engine::Ads::BannerPosition::Bottom);
    EXPECT_EQ(NetworkBannerPosition(static_cast<AdPosition>(-1)), Engine::Ads::BannerPosition::Bottom);
    EXPECT_EQ(NetworkBannerPosition(AdPosition::TopRight), Engine::Ads::BannerPosition::TopRight);
}

TEST(BannerPixelSizeTest, StandardBannerByScreenDensity) {
    // A phone of 1080 pixels across is 360 units wide; a tablet of 1536 is 768 units.
    EXPECT_EQ(Engine::Ads::BannerPixelSize({K::Standard}, 1080, 2400).Height, 150);
    // At 1080 / 360 = 3 pixels a unit, the 320 by 50 unit banner is 960 by 150 pixels. The tablet
    // has 1536 / 768 = 2 pixels a unit, which makes it 100 high.
    EXPECT_EQ(Engine::Ads::BannerPixelSize({K::Standard}, 1080, 2400).Width, 960);
    EXPECT_EQ(Engine::Ads::BannerPixelSize({K::Standard}, 1536, 2048).Height, 100);
    // A custom size is already in pixels, so 70 stays 70 and is not multiplied by 3.
    EXPECT_EQ(Engine::Ads::BannerPixelSize({K::Custom, 500, 70}, 1080, 2400).Height, 70);
}

TEST_F(AdsTest, CustomSizePublishesNoLoadingAndEmptyUnitIsLoggedYetLoaded) {
    AdsKitSettings::OverridePlatform(AdsPlatform::Android);  // the asset has no banner id
    std::vector<std::string> lines;
    int sink = Engine::Log::AddSink([&](Engine::LogLevel, std::string_view t) { lines.emplace_back(t); });
    StartReady();
    auto banner = kit->BannerAd();
    std::vector<std::string> loading;
    // Subscribed before the show, so an AdLoading would be caught if a custom size published one.
    auto observer = banner->LoadingStatus().Subscribe([&](const StatusPtr<AdLoadingStatus>& s) { loading.push_back(Describe(*s).Status); });
    banner->ShowBanner(400, 60, AdPosition::Center);
    Seconds(0.5);
    Engine::Log::RemoveSink(sink);
    EXPECT_EQ(loading, std::vector<std::string>{"AdLoaded"});
    // The empty id is reported but does not stop the load: the banner below is on the network at
    // the width asked for.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Missing Banner Placement Id!"), lines.end());
    ASSERT_EQ(sdk->Banners().size(), 1u);
    EXPECT_EQ(sdk->Banners()[0].Pixels.Width, 400);
    // The observer writes to a local vector, so it is detached before that vector goes away.
    observer->Dispose();
}

} // namespace
} // namespace AdsTesting
