// What the simulated ad network says and is told: formats, errors, values, rewards, adapter
// states, requests, banner sizes and positions, and the network's configuration.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/storage/Result.h"

namespace Engine::Ads {

enum class Format { Banner, Interstitial, Rewarded, RewardedInterstitial, AppOpen };
inline constexpr std::array<Format, 5> ALL_FORMATS = {Format::Banner, Format::Interstitial, Format::Rewarded,
                                                      Format::RewardedInterstitial, Format::AppOpen};
// "Banner", "Interstitial", "Rewarded", "RewardedInterstitial", "AppOpen".
std::string_view FormatName(Format format);
// Also accepts the lower-case forms with underscores ("rewarded_interstitial").
std::optional<Format> ParseFormat(std::string_view name);

// Which ad response a failed load belongs to.
struct ResponseInfo {
    std::string ResponseId;
    std::string MediationAdapterClassName;
};

struct LoadError {
    int Code = 3;
    std::string Domain = "com.google.android.gms.ads";
    std::string Message = "No fill.";
    ResponseInfo Response;
};

struct ShowError {
    int Code = 1;
    std::string Domain = "com.google.android.gms.ads";
    std::string Message = "The ad failed to show.";
};

// The revenue of one paid event. PrecisionCode: 0 unknown, 1 estimated, 2 publisher provided,
// 3 precise; the network may report other codes.
struct AdValue {
    int PrecisionCode = 0;
    int64_t Value = 0;  // micros of the currency
    std::string CurrencyCode = "USD";
};

struct Reward {
    std::string Type = "coins";
    double Amount = 1;
};

enum class AdapterState { NotReady = 0, Ready = 1 };

struct AdapterStatus {
    AdapterState InitializationState = AdapterState::Ready;
    std::string Description;
};

// The adapters in the order the network lists them.
struct InitializationStatus {
    std::vector<std::pair<std::string, AdapterStatus>> AdapterStatusMap;
};

// A request without targeting.
struct AdRequest {};

enum class ScreenOrientation { Portrait, Landscape };

enum class BannerSizeKind {
    Standard,                    // 320 x 50 density-independent pixels
    MediumRectangle,             // 300 x 250
    Leaderboard,                 // 728 x 90
    SmartBanner,                 // the screen's width, 50 or 90 high by the screen's height
    AnchoredAdaptivePortrait,    // the given width in pixels, a height the network picks
    AnchoredAdaptiveLandscape,
    AnchoredAdaptiveCurrent,
    Custom,                      // the given width and height in pixels
};

struct BannerSize {
    BannerSizeKind Kind = BannerSizeKind::Standard;
    int Width = 0;   // pixels; adaptive and custom sizes only
    int Height = 0;  // pixels; custom sizes only
    bool operator==(const BannerSize&) const = default;
};

enum class BannerPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
std::string_view BannerPositionName(BannerPosition position);

struct PixelSize {
    int Width = 0;
    int Height = 0;
};

// The banner's size on a screen of this many pixels, as a phone of that size would lay it out:
// density-independent sizes are scaled by the screen's density (a phone's short side is about
// 360 units, a tablet's about 768).
PixelSize BannerPixelSize(const BannerSize& size, int screenWidth, int screenHeight);
float ScreenDensity(int screenWidth, int screenHeight);

// ---- Configuration --------------------------------------------------------------------------------

enum class RewardTiming {
    BeforeClose,  // after AfterSeconds of watching; a close before that earns nothing
    AfterClose,   // DelaySeconds after the close
    Never,
};

struct RewardConfig {
    RewardTiming When = RewardTiming::BeforeClose;
    double AfterSeconds = 3.0;
    double DelaySeconds = 0.2;
    Reward Value;
};

struct FormatConfig {
    double FillRate = 0.9;             // share of loads that fill
    double LoadLatencySeconds = 0.6;   // from the load to its answer
    std::vector<LoadError> LoadErrors; // answers of loads that don't fill, taken in turn
    double ShowFailRate = 0.0;         // share of shows that fail to present
    ShowError ShowFailure;
    RewardConfig RewardSettings;       // rewarded formats only
    std::vector<AdValue> PaidEvents;   // reported by every show (banners: every load)
};

enum class Delivery {
    FrameLoop,     // answers come on the thread that pumps the network, on the clock it is given
    WorkerThread,  // answers come on a worker thread after real delays
};

struct Config {
    uint32_t Seed = 1;
    Delivery DeliveredOn = Delivery::WorkerThread;
    double InitDelaySeconds = 0.3;
    // A showing full-screen ad closes itself after this long on the frame loop (0: never), as a
    // viewer of a headless run would close it; in a window the viewer closes it.
    double AutoCloseSeconds = 5.0;
    // How long the close button of the sample ad stays hidden.
    double CloseButtonSeconds = 3.0;
    std::vector<std::pair<std::string, AdapterStatus>> Adapters = {
        {"com.google.android.gms.ads.MobileAds", {AdapterState::Ready, "Ready"}}};
    std::array<FormatConfig, 5> Formats{};
    // The answer of every load while the device is offline: a phone's ad network can't be reached.
    LoadError NetworkError{2, "com.google.android.gms.ads", "Network error.", {}};

    FormatConfig& For(Format f) { return Formats[static_cast<size_t>(f)]; }
    const FormatConfig& For(Format f) const { return Formats[static_cast<size_t>(f)]; }
};

// Reads a network data file such as content/platform/ads.json. Every member is optional; an
// unknown member or a bad value is an error naming the file and the member.
Storage::Result<Config> LoadConfig(const std::filesystem::path& file);

} // namespace Engine::Ads
