// Loading the ads kit's settings asset and choosing unit ids by platform.
#include "ads/AdsKitSettings.h"

#include <cerrno>

#include <sys/stat.h>

#include "platform/engine/Log.h"
#include "platform/storage/JsonFields.h"
#include "platform/storage/Storage.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace NuvraGameKit::Ads {

namespace {

// Finds, loads and holds the one settings asset, and picks ad unit ids from it by platform.
// Instance() is the centre: it returns the held asset, or reads the JSON file through LoadFile and
// records in the globals below whether that worked. Read, Write and Choose reach the fields
// through it with member pointers, so the per-format getters only name their fields.
// SetResourceFolder and SetInstance reset the shared state together, and a change to one of these
// globals usually needs the others to follow.
std::filesystem::path g_folder = SUSHI_CONTENT_DIR;
std::unique_ptr<AdsKitSettings> g_instance;
// What the last look found when it held no settings, and the file as it was then: the next
// look reads the file again only when it has changed (appeared, gone, rewritten, relinked).
struct FileStamp {
    // Both error codes are kept because lstat looks at a link itself and stat at its target. An
    // absent file fails both, while a link to nothing fails only stat, so the two cases compare as
    // different.
    int lstatError = 0, statError = 0;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    // The nanoseconds let a rewrite of equal size within the same second still count as a change,
    // as far as the file system records them.
    long long modifiedSeconds = 0, modifiedNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};
// Empty while no miss is remembered, which makes the next look read the file.
std::optional<FileStamp> g_missStamp;
AdsKitSettings::Lookup g_lookup = AdsKitSettings::Lookup::Absent;
bool g_held = false;  // SetInstance holds an asset (or none) that no look replaces
std::optional<AdsPlatform> g_platformOverride;

// A Mac desktop build also defines __APPLE__, but there TARGET_OS_IPHONE is 0, so it counts as
// Other and gets the sample ids.
constexpr AdsPlatform BUILD_PLATFORM =
#if defined(__ANDROID__)
    AdsPlatform::Android;
#elif defined(__APPLE__) && TARGET_OS_IPHONE
    AdsPlatform::IOS;
#else
    AdsPlatform::Other;
#endif

// Shared by Instance() and Check(), so both look at the same place: the folder "content" gives
// "content/settings/AdsKitSettings.json".
std::filesystem::path SettingsFile(const std::filesystem::path& folder) {
    return folder / "settings" / (std::string(AdsKitSettings::AdsKitSettingsFile) + ".json");
}

FileStamp StampOf(const std::filesystem::path& file) {
    FileStamp stamp;
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) stamp.lstatError = errno;
    // On failure the remaining members stay zero, so two failures with the same error codes
    // compare equal and the miss still counts as unchanged.
    if (::stat(file.c_str(), &info) != 0) {
        stamp.statError = errno;
        return stamp;
    }
    stamp.device = info.st_dev, stamp.inode = info.st_ino, stamp.size = info.st_size;
    stamp.modifiedSeconds = info.st_mtim.tv_sec, stamp.modifiedNanoseconds = info.st_mtim.tv_nsec;
    return stamp;
}

// Three outcomes: settings set means loaded, errors present means damaged, and neither means the
// file is absent.
struct Loaded {
    std::unique_ptr<AdsKitSettings> settings;
    std::vector<std::string> errors;  // a file that is there and does not load
};

// Reads the file as every content file is read: a link to nothing, a loop of links, a folder or
// an oversized file is an error naming the file, not an absent asset.
Loaded LoadFile(const std::filesystem::path& file) {
    Loaded out;
    // Tested first so that an absent file returns without an error; after this point a failed read
    // counts as damage.
    if (!Engine::Storage::PathPresent(file)) return out;
    auto json = Engine::Storage::ReadJsonObject(file);
    if (!json) {
        out.errors.push_back(json.Error());
        return out;
    }
    auto settings = std::make_unique<AdsKitSettings>();
    std::vector<std::string>& errors = out.errors;
    Engine::Storage::JsonFields fields(file.string(), json.Value(), errors);
    // Pairs each JSON name with the member it fills. A new unit-id field needs a row here, or it
    // is never read from the file.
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
        // The array test is repeated in the condition because a JSON object also has a size and
        // would otherwise be indexed by number.
        for (size_t i = 0; units->is_array() && i < units->size(); ++i) {
            std::string place = "RewardedVideoUnits[" + std::to_string(i) + "]";
            if (!(*units)[i].is_object()) {
                errors.push_back(file.string() + ": " + place + ": expected an object");
                // Goes on to the next entry, so one load reports the mistakes of all entries. A
                // bad second entry is named "RewardedVideoUnits[1]".
                continue;
            }
            Engine::Storage::JsonFields unitFields(file.string(), (*units)[i], errors, place);
            AdsKitAdUnit unit;
            std::string text;
            // Assigned only when String succeeds, which keeps a missing member as none instead of
            // an empty string; the lookup by Id tells the two apart.
            if (unitFields.String("Id", text)) unit.Id = text;
            if (unitFields.String("AndroidAdUnitId", text)) unit.AndroidAdUnitId = text;
            if (unitFields.String("IOSAdUnitId", text)) unit.IOSAdUnitId = text;
            unitFields.Finish();
            settings->RewardedVideoUnits.push_back(std::move(unit));
        }
    }
    fields.Finish();
    // All or nothing: a single error anywhere withholds the whole asset, including the fields that
    // were read well.
    if (errors.empty()) out.settings = std::move(settings);
    return out;
}

} // namespace

AdsKitSettings* AdsKitSettings::Instance() {
    // After SetInstance(nullptr) this returns null without looking at the disk.
    if (g_instance || g_held) return g_instance.get();
    std::filesystem::path file = SettingsFile(g_folder);
    // Taken before the file is read. If the file changes during a failed read, the stored stamp is
    // the older one and the next call reads again.
    FileStamp stamp = StampOf(file);
    if (g_missStamp && *g_missStamp == stamp) return nullptr;  // unchanged since the last miss
    Loaded loaded = LoadFile(file);
    // Logged only when the file is really read, so repeated calls on an unchanged damaged file do
    // not repeat the errors.
    for (const std::string& e : loaded.errors) Engine::Log::Error(e);
    if (loaded.settings) {
        // From here on the file is no longer looked at; later edits to it count only after
        // SetResourceFolder.
        g_instance = std::move(loaded.settings);
        g_missStamp.reset();
        g_lookup = Lookup::Loaded;
    } else {
        g_missStamp = stamp;
        g_lookup = loaded.errors.empty() ? Lookup::Absent : Lookup::Damaged;
    }
    return g_instance.get();
}

std::vector<std::string> AdsKitSettings::Check(const std::filesystem::path& folder) {
    // Works on its own result: it neither logs nor changes the held asset or the remembered miss.
    return LoadFile(SettingsFile(folder)).errors;
}

// Does not look by itself; before the first call of Instance() it answers Absent.
AdsKitSettings::Lookup AdsKitSettings::LastLookup() { return g_instance ? Lookup::Loaded : g_lookup; }

void AdsKitSettings::SetResourceFolder(const std::filesystem::path& folder) {
    g_folder = folder;
    // Destroys the held asset, so pointers obtained from Instance() earlier must not be used any
    // more. The stamp goes too, since it does not say which path it belongs to.
    g_instance.reset();
    g_missStamp.reset();
    g_lookup = Lookup::Absent;
    g_held = false;
}

void AdsKitSettings::SetInstance(std::unique_ptr<AdsKitSettings> settings) {
    // Frees the asset held before, which ends the life of pointers to it. A null argument is held
    // as well and means "no settings" until the folder is set again.
    g_instance = std::move(settings);
    g_missStamp.reset();
    g_lookup = g_instance ? Lookup::Loaded : Lookup::Absent;
    g_held = true;
}

AdsPlatform AdsKitSettings::Platform() { return g_platformOverride.value_or(BUILD_PLATFORM); }

void AdsKitSettings::OverridePlatform(std::optional<AdsPlatform> platform) { g_platformOverride = platform; }

std::string AdsKitSettings::Read(std::string AdsKitSettings::*field) {
    AdsKitSettings* s = Instance();
    // Returns a copy, so the caller's text does not depend on how long the asset lives.
    return s ? s->*field : std::string();
}

void AdsKitSettings::Write(std::string AdsKitSettings::*field, const char* property, std::string value) {
    if (AdsKitSettings* s = Instance()) {
        // Changes only the asset in memory; the file keeps its old value.
        s->*field = std::move(value);
        return;
    }
    Engine::Log::Error(std::string("AdsKitSettings: no settings asset named '") + AdsKitSettingsFile + "' is there, so " +
                       property + " is not set");
}

std::string AdsKitSettings::Choose(std::string AdsKitSettings::*ios, std::string AdsKitSettings::*android,
                                   std::string sample) {
    // On Android and iOS the field is returned even when it is empty; the sample does not stand in
    // for it. Callers pass the iOS field first, and as both have the same type, the compiler does
    // not notice a swap.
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
        // None equals only none, so an entry without an Id is not found by an empty string. With
        // no match, unit keeps its default and the phone platforms return none.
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
