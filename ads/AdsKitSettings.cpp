// Loading the ads kit's settings asset and choosing unit ids by platform.
#include "ads/AdsKitSettings.h"

#include <mutex>

#include "platform/engine/Log.h"
#include "platform/storage/JsonFields.h"
#include "platform/storage/Storage.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace NuvraGameKit::Ads {

namespace {

std::filesystem::path g_folder = SUSHI_CONTENT_DIR;
std::unique_ptr<AdsKitSettings> g_instance;
bool g_loaded = false;
std::optional<AdsPlatform> g_platformOverride;

constexpr AdsPlatform BUILD_PLATFORM =
#if defined(__ANDROID__)
    AdsPlatform::Android;
#elif defined(__APPLE__) && TARGET_OS_IPHONE
    AdsPlatform::IOS;
#else
    AdsPlatform::Other;
#endif

std::unique_ptr<AdsKitSettings> LoadFile(const std::filesystem::path& file) {
    if (!std::filesystem::exists(file)) return nullptr;
    auto json = Engine::Storage::ReadJsonObject(file);
    if (!json) {
        Engine::Log::Error(json.Error());
        return nullptr;
    }
    auto settings = std::make_unique<AdsKitSettings>();
    std::vector<std::string> errors;
    Engine::Storage::JsonFields fields(file.string(), json.Value(), errors);
    for (auto [name, field] : {std::pair{"adMobAndroidBannerAdUnitId", &AdsKitSettings::adMobAndroidBannerAdUnitId},
                               {"adMobIOSBannerAdUnitId", &AdsKitSettings::adMobIOSBannerAdUnitId},
                               {"adMobAndroidInterstitialAdUnitId", &AdsKitSettings::adMobAndroidInterstitialAdUnitId},
                               {"adMobIOSInterstitialAdUnitId", &AdsKitSettings::adMobIOSInterstitialAdUnitId},
                               {"adMobAndroidRewardedInterstitialAdUnitId",
                                &AdsKitSettings::adMobAndroidRewardedInterstitialAdUnitId},
                               {"adMobIOSRewardedInterstitialAdUnitId", &AdsKitSettings::adMobIOSRewardedInterstitialAdUnitId},
                               {"adMobAndroidAppOpenAdUnitId", &AdsKitSettings::adMobAndroidAppOpenAdUnitId},
                               {"adMobIOSAppOpenAdUnitId", &AdsKitSettings::adMobIOSAppOpenAdUnitId}}) {
        fields.String(name, (*settings).*field);
    }
    if (const nlohmann::json* units = fields.Take("RewardedVideoUnits")) {
        if (!units->is_array()) fields.Error("RewardedVideoUnits", "expected an array");
        for (size_t i = 0; units->is_array() && i < units->size(); ++i) {
            std::string place = "RewardedVideoUnits[" + std::to_string(i) + "]";
            if (!(*units)[i].is_object()) {
                errors.push_back(file.string() + ": " + place + ": expected an object");
                continue;
            }
            Engine::Storage::JsonFields unitFields(file.string(), (*units)[i], errors, place);
            AdsKitAdUnit unit;
            std::string text;
            if (unitFields.String("Id", text)) unit.Id = text;
            if (unitFields.String("AndroidAdUnitId", text)) unit.AndroidAdUnitId = text;
            if (unitFields.String("IOSAdUnitId", text)) unit.IOSAdUnitId = text;
            unitFields.Finish();
            settings->RewardedVideoUnits.push_back(std::move(unit));
        }
    }
    fields.Finish();
    for (const std::string& e : errors) Engine::Log::Error(e);
    return errors.empty() ? std::move(settings) : nullptr;
}

} // namespace

AdsKitSettings* AdsKitSettings::Instance() {
    if (!g_loaded) {
        g_loaded = true;
        g_instance = LoadFile(g_folder / "settings" / (std::string(AdsKitSettingsFile) + ".json"));
    }
    return g_instance.get();
}

void AdsKitSettings::SetResourceFolder(const std::filesystem::path& folder) {
    g_folder = folder;
    g_instance.reset();
    g_loaded = false;
}

void AdsKitSettings::SetInstance(std::unique_ptr<AdsKitSettings> settings) {
    g_instance = std::move(settings);
    g_loaded = true;
}

AdsPlatform AdsKitSettings::Platform() { return g_platformOverride.value_or(BUILD_PLATFORM); }

void AdsKitSettings::OverridePlatform(std::optional<AdsPlatform> platform) { g_platformOverride = platform; }

std::string AdsKitSettings::Read(std::string AdsKitSettings::*field) {
    AdsKitSettings* s = Instance();
    return s ? s->*field : std::string();
}

void AdsKitSettings::Write(std::string AdsKitSettings::*field, std::string value) {
    if (AdsKitSettings* s = Instance()) s->*field = std::move(value);
}

std::string AdsKitSettings::Choose(std::string AdsKitSettings::*ios, std::string AdsKitSettings::*android,
                                   std::string sample) {
    switch (Platform()) {
        case AdsPlatform::IOS: return Read(ios);
        case AdsPlatform::Android: return Read(android);
        case AdsPlatform::Other: break;
    }
    return sample;
}

std::string AdsKitSettings::AdMobBannerAdUnitId() {
    return Choose(&AdsKitSettings::adMobIOSBannerAdUnitId, &AdsKitSettings::adMobAndroidBannerAdUnitId,
                  BannerTestAdUnit());
}

std::string AdsKitSettings::AdMobInterstitialAdUnitId() {
    return Choose(&AdsKitSettings::adMobIOSInterstitialAdUnitId, &AdsKitSettings::adMobAndroidInterstitialAdUnitId,
                  InterstitialTestAdUnit());
}

std::string AdsKitSettings::AdMobRewardedInterstitialAdUnitId() {
    return Choose(&AdsKitSettings::adMobIOSRewardedInterstitialAdUnitId,
                  &AdsKitSettings::adMobAndroidRewardedInterstitialAdUnitId, RewardedInterstitialTestAdUnit());
}

std::string AdsKitSettings::AdMobAppOpenAdUnitId() {
    return Choose(&AdsKitSettings::adMobIOSAppOpenAdUnitId, &AdsKitSettings::adMobAndroidAppOpenAdUnitId,
                  AppOpenTestAdUnitAndroid());
}

std::optional<std::string> AdsKitSettings::AdMobRewardedVideoAdUnitId(const std::optional<std::string>& id) const {
    AdsKitAdUnit unit;
    for (const AdsKitAdUnit& u : RewardedVideoUnits) {
        if (u.Id == id) {
            unit = u;
            break;
        }
    }
    switch (Platform()) {
        case AdsPlatform::IOS: return unit.IOSAdUnitId;
        case AdsPlatform::Android: return unit.AndroidAdUnitId;
        case AdsPlatform::Other: break;
    }
    return RewardedVideoTestAdUnit();
}

} // namespace NuvraGameKit::Ads
