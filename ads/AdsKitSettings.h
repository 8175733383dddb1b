// The ads kit's settings asset: the ad unit ids per platform and format, the named rewarded
// units, and the ad network's public sample ids, which every platform other than Android and
// iOS gets, so a desktop build never asks for real ads.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace NuvraGameKit::Ads {

enum class AdsPlatform { Android, IOS, Other };

// One named rewarded video unit (a value: copied, not shared).
struct AdsKitAdUnit {
    AdsKitAdUnit() = default;
    AdsKitAdUnit(std::optional<std::string> id, std::optional<std::string> androidAdUnitId,
                 std::optional<std::string> iosAdUnitId)
        : Id(std::move(id)), AndroidAdUnitId(std::move(androidAdUnitId)), IOSAdUnitId(std::move(iosAdUnitId)) {}
    std::optional<std::string> Id;
    std::optional<std::string> AndroidAdUnitId;
    std::optional<std::string> IOSAdUnitId;
};

// Contract: Instance() loads "settings/AdsKitSettings.json" from the resource folder when it holds
// no settings, and keeps what loaded. A missing file gives none without a log line, a damaged
// one (a wrong member, a link to nothing, a loop of links) none with an error line naming the
// file and the place. A miss is remembered only while the file stays as it was: once it appears
// or changes, the next Instance() reads it again, so the look costs one stat per call. The
// unit-id properties read and write the fields of Instance(); with no asset they read empty and
// a write is dropped with an error line naming the property.
class AdsKitSettings {
public:
    static constexpr const char* AdsKitSettingsFile = "AdsKitSettings";

    std::string adMobAndroidBannerAdUnitId;
    std::string adMobIOSBannerAdUnitId;
    std::string adMobAndroidInterstitialAdUnitId;
    std::string adMobIOSInterstitialAdUnitId;
    std::vector<AdsKitAdUnit> RewardedVideoUnits;
    std::string adMobAndroidRewardedInterstitialAdUnitId;
    std::string adMobIOSRewardedInterstitialAdUnitId;
    std::string adMobAndroidAppOpenAdUnitId;
    std::string adMobIOSAppOpenAdUnitId;

    static AdsKitSettings* Instance();
    // What the last look of Instance() found.
    enum class Lookup { Loaded, Absent, Damaged };
    static Lookup LastLookup();
    // The errors of the settings file in `folder` when it is there and does not load (start-up
    // checks it with the other settings); empty when it loads or is absent.
    static std::vector<std::string> Check(const std::filesystem::path& folder);
    // Where Instance() looks (the content folder); forgets the held asset.
    static void SetResourceFolder(const std::filesystem::path& folder);
    // Holds this asset instead of the file's (tests, tools).
    static void SetInstance(std::unique_ptr<AdsKitSettings> settings);

    // The platform this build runs on, decided when it was compiled.
    static AdsPlatform Platform();
    // Tests only: answer as another platform would (none: the build's own).
    static void OverridePlatform(std::optional<AdsPlatform> platform);

    static std::string BannerTestAdUnit() { return "ca-app-pub-3940256099942544/6300978111"; }
    static std::string InterstitialTestAdUnit() { return "ca-app-pub-3940256099942544/1033173712"; }
    static std::string RewardedVideoTestAdUnit() { return "ca-app-pub-3940256099942544/5224354917"; }
    static std::string RewardedInterstitialTestAdUnit() { return "ca-app-pub-1357924681357924/1928374655"; }
    static std::string AppOpenTestAdUnitAndroid() { return "ca-app-pub-3940256099942544/3419835294"; }
    static std::string AppOpenTestAdUnitIOS() { return "ca-app-pub-3940256099942544/5662855259"; }

    // Per-platform fields of Instance().
    static std::string AdMobAndroidBannerAdUnitId() { return Read(&AdsKitSettings::adMobAndroidBannerAdUnitId); }
    static void SetAdMobAndroidBannerAdUnitId(std::string v) { Write(&AdsKitSettings::adMobAndroidBannerAdUnitId, "AdMobAndroidBannerAdUnitId", std::move(v)); }
    static std::string AdMobIOSBannerAdUnitId() { return Read(&AdsKitSettings::adMobIOSBannerAdUnitId); }
    static void SetAdMobIOSBannerAdUnitId(std::string v) { Write(&AdsKitSettings::adMobIOSBannerAdUnitId, "AdMobIOSBannerAdUnitId", std::move(v)); }
    static std::string AdMobAndroidInterstitialAdUnitId() { return Read(&AdsKitSettings::adMobAndroidInterstitialAdUnitId); }
    static void SetAdMobAndroidInterstitialAdUnitId(std::string v) { Write(&AdsKitSettings::adMobAndroidInterstitialAdUnitId, "AdMobAndroidInterstitialAdUnitId", std::move(v)); }
    static std::string AdMobIOSInterstitialAdUnitId() { return Read(&AdsKitSettings::adMobIOSInterstitialAdUnitId); }
    static void SetAdMobIOSInterstitialAdUnitId(std::string v) { Write(&AdsKitSettings::adMobIOSInterstitialAdUnitId, "AdMobIOSInterstitialAdUnitId", std::move(v)); }
    static std::string AdMobAndroidRewardedInterstitialAdUnitId() { return Read(&AdsKitSettings::adMobAndroidRewardedInterstitialAdUnitId); }
    static void SetAdMobAndroidRewardedInterstitialAdUnitId(std::string v) { Write(&AdsKitSettings::adMobAndroidRewardedInterstitialAdUnitId, "AdMobAndroidRewardedInterstitialAdUnitId", std::move(v)); }
    static std::string AdMobIOSRewardedInterstitialAdUnitId() { return Read(&AdsKitSettings::adMobIOSRewardedInterstitialAdUnitId); }
    static void SetAdMobIOSRewardedInterstitialAdUnitId(std::string v) { Write(&AdsKitSettings::adMobIOSRewardedInterstitialAdUnitId, "AdMobIOSRewardedInterstitialAdUnitId", std::move(v)); }
    static std::string AdMobAndroidAppOpenAdUnitId() { return Read(&AdsKitSettings::adMobAndroidAppOpenAdUnitId); }
    static void SetAdMobAndroidAppOpenAdUnitId(std::string v) { Write(&AdsKitSettings::adMobAndroidAppOpenAdUnitId, "AdMobAndroidAppOpenAdUnitId", std::move(v)); }
    static std::string AdMobIOSAppOpenAdUnitId() { return Read(&AdsKitSettings::adMobIOSAppOpenAdUnitId); }
    static void SetAdMobIOSAppOpenAdUnitId(std::string v) { Write(&AdsKitSettings::adMobIOSAppOpenAdUnitId, "AdMobIOSAppOpenAdUnitId", std::move(v)); }

    // The platform's field, or the sample id on other platforms (without touching Instance()).
    static std::string AdMobBannerAdUnitId();
    static std::string AdMobInterstitialAdUnitId();
    static std::string AdMobRewardedInterstitialAdUnitId();
    static std::string AdMobAppOpenAdUnitId();

    // The unit of the first entry whose Id equals `id` (none when no entry matches) on Android
    // and iOS; the sample id elsewhere, matched or not.
    std::optional<std::string> AdMobRewardedVideoAdUnitId(const std::optional<std::string>& id) const;

    // Does nothing in a running application.
    void WriteSettingsToFile() const {}

private:
    static std::string Read(std::string AdsKitSettings::*field);
    static void Write(std::string AdsKitSettings::*field, const char* property, std::string value);
    static std::string Choose(std::string AdsKitSettings::*ios, std::string AdsKitSettings::*android,
                              std::string sample);
};

} // namespace NuvraGameKit::Ads
