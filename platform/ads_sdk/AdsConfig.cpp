// Names, banner sizes and the reading of the network's data file.
#include "platform/ads_sdk/AdsTypes.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Math.h"
#include "platform/storage/JsonFields.h"
#include "platform/storage/Storage.h"

namespace Engine::Ads {

namespace {

// Turns the network's JSON data file into a Config, and maps formats, banner positions and banner
// sizes to names and pixels. LoadConfig passes ReadConfig to the storage loader; ReadConfig goes
// down through ReadObject, ReadList and ReadFormat, which add their problems to one shared error
// list and carry on, so a single load can report several mistakes. The name tables tie the text to
// the enums by position: an entry's index is the number of its enumerator, so table and enum have
// to change together.
constexpr std::array<std::string_view, 5> FORMAT_NAMES = {"Banner", "Interstitial", "Rewarded",
                                                          "RewardedInterstitial", "AppOpen"};
// The second spelling of each format, in the same order as FORMAT_NAMES. ParseFormat accepts it,
// but FormatName does not return it and the data file's "Formats" members are not looked up by it.
constexpr std::array<std::string_view, 5> FORMAT_SCRIPT_NAMES = {"banner", "interstitial", "rewarded",
                                                                 "rewarded_interstitial", "app_open"};
constexpr std::array<std::string_view, 7> POSITION_NAMES = {"Top",        "Bottom",      "TopLeft", "TopRight",
                                                            "BottomLeft", "BottomRight", "Center"};
constexpr std::array<std::string_view, 3> TIMING_NAMES = {"BeforeClose", "AfterClose", "Never"};
constexpr std::array<std::string_view, 2> DELIVERY_NAMES = {"FrameLoop", "WorkerThread"};
constexpr std::array<std::string_view, 2> ADAPTER_STATE_NAMES = {"NotReady", "Ready"};

// Returns the position of an exact, case-sensitive match, which callers cast straight to the enum.
template <size_t N>
std::optional<size_t> IndexOf(const std::array<std::string_view, N>& names, std::string_view name) {
    for (size_t i = 0; i < N; ++i) {
        if (names[i] == name) return i;
    }
    return std::nullopt;
}

// Reads a name from `names` into `out`. An absent field or an unknown name leaves `out` as it was;
// an unknown name also adds an error that lists the accepted spellings, for example "NotReady,
// Ready".
template <class Enum, size_t N>
void ReadEnum(Storage::JsonFields& fields, std::string_view field, const std::array<std::string_view, N>& names,
              Enum& out) {
    std::string text;
    if (!fields.String(field, text)) return;
    if (auto i = IndexOf(names, text)) {
        out = static_cast<Enum>(*i);
        return;
    }
    std::string list;
    for (std::string_view n : names) list += (list.empty() ? "" : ", ") + std::string(n);
    fields.Error(field, "unknown value " + Storage::Quoted(text) + " (expected one of " + list + ")");
}

// A number within [low, high]; `what` names it in the error ("a share", "a number of seconds").
void ReadRange(Storage::JsonFields& fields, std::string_view field, double low, double high, const char* what,
               double& out) {
    // The number goes into a local first, so a value outside the range is reported without
    // reaching `out`. Both ends are allowed: a share of 0 or 1 passes, 1.5 is an error.
    double value = out;
    if (!fields.Double(field, value)) return;
    if (value < low || value > high) {
        fields.Error(field, std::string("expected ") + what + " from " + Storage::JsonFields::Format(low) + " to " +
                                Storage::JsonFields::Format(high) + ", got " + Storage::JsonFields::Format(value));
        return;
    }
    out = value;
}

void ReadShare(Storage::JsonFields& fields, std::string_view field, double& out) {
    ReadRange(fields, field, 0, 1, "a share", out);
}

// Durations run from 0 to 3600, so a negative delay cannot reach the scheduler from the data file.
void ReadSeconds(Storage::JsonFields& fields, std::string_view field, double& out) {
    ReadRange(fields, field, 0, 3600, "a number of seconds", out);
}

// Calls read(fields) for the object in `field`, with names prefixed by the field's place.
template <class Read>
void ReadObject(Storage::JsonFields& parent, std::string_view field, const std::string& place,
                std::vector<std::string>& errors, Read read) {
    // An absent object is no error: `read` is not called, and whatever it would have filled keeps
    // its value.
    const nlohmann::json* value = parent.Take(field);
    if (!value) return;
    if (!value->is_object()) {
        parent.Error(field, "expected an object, got " + Storage::JsonKindName(*value));
        return;
    }
    Storage::JsonFields fields(parent.File(), *value, errors, place);
    read(fields);
    // Finish() has to come after `read`, once the known fields have been taken.
    fields.Finish();
}

// Calls read(fields) once for each object in the array, in file order. An item that is not an
// object gets an error and is skipped, and the loop goes on, so mistakes in later items are still
// reported.
template <class Read>
void ReadList(Storage::JsonFields& parent, std::string_view field, const std::string& place,
              std::vector<std::string>& errors, Read read) {
    const nlohmann::json* value = parent.Take(field);
    if (!value) return;
    if (!value->is_array()) {
        parent.Error(field, "expected an array, got " + Storage::JsonKindName(*value));
        return;
    }
    for (size_t i = 0; i < value->size(); ++i) {
        // The index counts from 0: the third load error of the banner format is placed at
        // "Formats.Banner.LoadErrors[2]".
        std::string itemPlace = place + "[" + std::to_string(i) + "]";
        if (!(*value)[i].is_object()) {
            errors.push_back(parent.File() + ": " + itemPlace + ": expected an object");
            continue;
        }
        Storage::JsonFields fields(parent.File(), (*value)[i], errors, itemPlace);
        read(fields);
        fields.Finish();
    }
}

// Reads one format's settings over the values `out` already holds. `place` is the path of `f`
// inside the file and is used only to build the places of nested objects in error lines.
void ReadFormat(Storage::JsonFields& f, const std::string& place, std::vector<std::string>& errors,
                FormatConfig& out) {
    ReadShare(f, "FillRate", out.FillRate);
    ReadSeconds(f, "LoadLatencySeconds", out.LoadLatencySeconds);
    std::vector<LoadError> loadErrors;
    // Tells an absent list from an empty one, which ReadList alone does not. An absent list keeps
    // the entries in `out`, while "LoadErrors": [] clears them.
    bool listed = f.Take("LoadErrors") != nullptr;
    ReadList(f, "LoadErrors", place + ".LoadErrors", errors, [&](Storage::JsonFields& e) {
        LoadError error;
        e.Int32("Code", error.Code);
        e.String("Domain", error.Domain);
        e.String("Message", error.Message);
        e.String("ResponseId", error.Response.ResponseId);
        e.String("AdapterClassName", error.Response.MediationAdapterClassName);
        loadErrors.push_back(std::move(error));
    });
    // The listed entries replace the old ones as a whole; they are not appended to the defaults.
    if (listed) out.LoadErrors = std::move(loadErrors);
    ReadShare(f, "ShowFailRate", out.ShowFailRate);
    // Unlike the list items, which start from a fresh value, the members of ShowError and Reward
    // are read directly into the settings in `out`.
    ReadObject(f, "ShowError", place + ".ShowError", errors, [&](Storage::JsonFields& e) {
        e.Int32("Code", out.ShowFailure.Code);
        e.String("Domain", out.ShowFailure.Domain);
        e.String("Message", out.ShowFailure.Message);
    });
    ReadObject(f, "Reward", place + ".Reward", errors, [&](Storage::JsonFields& r) {
        ReadEnum(r, "When", TIMING_NAMES, out.RewardSettings.When);
        ReadSeconds(r, "AfterSeconds", out.RewardSettings.AfterSeconds);
        ReadSeconds(r, "DelaySeconds", out.RewardSettings.DelaySeconds);
        r.String("Type", out.RewardSettings.Value.Type);
        r.Double("Amount", out.RewardSettings.Value.Amount);
    });
    std::vector<AdValue> paid;
    bool paidListed = f.Take("PaidEvents") != nullptr;
    ReadList(f, "PaidEvents", place + ".PaidEvents", errors, [&](Storage::JsonFields& p) {
        AdValue value;
        p.Int32("Precision", value.PrecisionCode);
        p.Int64("Value", value.Value);
        p.String("CurrencyCode", value.CurrencyCode);
        paid.push_back(std::move(value));
    });
    if (paidListed) out.PaidEvents = std::move(paid);
}

} // namespace

// at() throws std::out_of_range if the enum holds a number beyond the table.
std::string_view FormatName(Format format) { return FORMAT_NAMES.at(static_cast<size_t>(format)); }

// Tries the data file's spelling first, then the script's: "AppOpen" and "app_open" both give
// Format::AppOpen. Anything else, including another letter case, gives nullopt.
std::optional<Format> ParseFormat(std::string_view name) {
    if (auto i = IndexOf(FORMAT_NAMES, name)) return static_cast<Format>(*i);
    if (auto i = IndexOf(FORMAT_SCRIPT_NAMES, name)) return static_cast<Format>(*i);
    return std::nullopt;
}

std::string_view BannerPositionName(BannerPosition position) {
    return POSITION_NAMES.at(static_cast<size_t>(position));
}

float ScreenDensity(int screenWidth, int screenHeight) { return ScreenDensityOfSize(screenWidth, screenHeight); }

// Converts a banner size to screen pixels. The fixed sizes are in density-independent units and
// are multiplied by the density, whereas the Width and Height stored in `size` are already pixels
// and are only kept from going below 0.
PixelSize BannerPixelSize(const BannerSize& size, int screenWidth, int screenHeight) {
    float d = ScreenDensity(screenWidth, screenHeight);
    auto px = [d](float units) { return static_cast<int>(std::lround(units * d)); };
    // The height is 15% of the width, computed in units, held between 50 and `maxUnits`, then
    // turned back into pixels. At density 2, a width of 800 px is 400 units, giving 60 units or
    // 120 px; a width of 400 px gives 30, raised to 50 units or 100 px.
    auto adaptiveHeight = [&](int widthPx, float maxUnits) {
        float widthUnits = static_cast<float>(std::max(0, widthPx)) / d;
        return px(std::clamp(std::round(widthUnits * 0.15f), 50.0f, maxUnits));
    };
    switch (size.Kind) {
        case BannerSizeKind::Standard: return {px(320), px(50)};
        case BannerSizeKind::MediumRectangle: return {px(300), px(250)};
        case BannerSizeKind::Leaderboard: return {px(728), px(90)};
        case BannerSizeKind::SmartBanner:
            // The height limit is in units and exclusive: at density 2, a screen 1600 px high is
            // 800 units and gets the 90-unit banner, while one of 1440 px is exactly 720 and gets
            // 50.
            return {screenWidth, px(static_cast<float>(screenHeight) / d > 720 ? 90.0f : 50.0f)};
        case BannerSizeKind::AnchoredAdaptivePortrait:
        case BannerSizeKind::AnchoredAdaptiveCurrent: return {std::max(0, size.Width), adaptiveHeight(size.Width, 90)};
        case BannerSizeKind::AnchoredAdaptiveLandscape: return {std::max(0, size.Width), adaptiveHeight(size.Width, 60)};
        case BannerSizeKind::Custom: return {std::max(0, size.Width), std::max(0, size.Height)};
    }
    // Reached only when Kind holds a number that matches none of the enumerators; the standard
    // size is the fallback.
    return {px(320), px(50)};
}

namespace {

void ReadConfig(Storage::JsonFields& fields, std::vector<std::string>& errors, Config& config) {
    // Read as 64 bits so that the range can be checked before narrowing. Cast directly, 4294967296
    // would wrap round to 0 and pass for a valid seed.
    int64_t seed = config.Seed;
    if (fields.Int64("Seed", seed)) {
        if (seed < 0 || seed > 0xFFFFFFFFLL)
            fields.Error("Seed", "expected a whole number from 0 to 4294967295");
        else
            config.Seed = static_cast<uint32_t>(seed);
    }
    ReadEnum(fields, "Delivery", DELIVERY_NAMES, config.DeliveredOn);
    ReadSeconds(fields, "InitDelaySeconds", config.InitDelaySeconds);
    ReadSeconds(fields, "AutoCloseSeconds", config.AutoCloseSeconds);
    ReadSeconds(fields, "CloseButtonSeconds", config.CloseButtonSeconds);
    std::vector<std::pair<std::string, AdapterStatus>> adapters;
    // The same rule as for the lists in ReadFormat: an absent "Adapters" keeps the current ones,
    // an empty array removes them.
    bool adaptersListed = fields.Take("Adapters") != nullptr;
    ReadList(fields, "Adapters", "Adapters", errors, [&](Storage::JsonFields& a) {
        std::string name;
        AdapterStatus status;
        // The name is what identifies an adapter, so a missing or empty one is an error and not a
        // default.
        if (!a.String("ClassName", name) || name.empty()) a.Error("ClassName", "expected the adapter's class name");
        ReadEnum(a, "State", ADAPTER_STATE_NAMES, status.InitializationState);
        a.String("Description", status.Description);
        adapters.emplace_back(std::move(name), std::move(status));
    });
    if (adaptersListed) config.Adapters = std::move(adapters);
    ReadObject(fields, "NetworkError", "NetworkError", errors, [&](Storage::JsonFields& e) {
        e.Int32("Code", config.NetworkError.Code);
        e.String("Domain", config.NetworkError.Domain);
        e.String("Message", config.NetworkError.Message);
        e.String("ResponseId", config.NetworkError.Response.ResponseId);
        e.String("AdapterClassName", config.NetworkError.Response.MediationAdapterClassName);
    });
    ReadObject(fields, "Formats", "Formats", errors, [&](Storage::JsonFields& formats) {
        // Each format is looked up under its FormatName, so a format the file leaves out keeps its
        // settings.
        for (Format format : ALL_FORMATS) {
            std::string name(FormatName(format));
            ReadObject(formats, name, "Formats." + name, errors, [&](Storage::JsonFields& f) {
                ReadFormat(f, "Formats." + name, errors, config.For(format));
            });
        }
    });
}

} // namespace

Storage::Result<Config> LoadConfig(const std::filesystem::path& file) {
    return Storage::LoadFieldsFile<Config>(file, ReadConfig);
}

} // namespace Engine::Ads
