// Field-by-field readers of the settings records over the checked JSON field reader.
#include "game/settings/SettingsLoader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/storage/FileRead.h"

#include "platform/storage/JsonFields.h"

using Engine::Storage::JsonFields;
using Engine::Storage::JsonKindName;

namespace {

// A colour is written [r, g, b, a], each from 0 to 1.
void ReadColor(JsonFields& fields, std::string_view field, Engine::Color& out) {
    const nlohmann::json* value = fields.Take(field);
    // An absent colour is no error: `out` keeps the value it came with, which is the record's
    // default.
    if (value == nullptr) return;
    const std::string expected = "expected a colour of 4 numbers from 0 to 1 [r, g, b, a], got ";
    if (!value->is_array()) {
        fields.Error(field, expected + JsonKindName(*value));
        return;
    }
    if (value->size() != 4) {
        fields.Error(field, expected + std::to_string(value->size()) + " values");
        return;
    }
    // The parts are collected here first, so `out` changes only when all four have passed.
    float parts[4];
    for (size_t i = 0; i < 4; ++i) {
        const nlohmann::json& part = (*value)[i];
        if (!part.is_number()) {
            fields.Error(field, expected + JsonKindName(part) + " at position " + std::to_string(i));
            return;
        }
        double number = part.get<double>();
        // Checked as a double, before narrowing: 1.00000001 would round to exactly 1 as a float
        // and slip through.
        if (number < 0 || number > 1) {
            fields.Error(field, expected + JsonFields::Format(number) + " at position " + std::to_string(i));
            return;
        }
        parts[i] = static_cast<float>(number);
    }
    out = Engine::Color(parts[0], parts[1], parts[2], parts[3]);
}

// A block kind by its name; an unknown name suggests the nearest known one.
bool ReadBlockType(JsonFields& fields, std::string_view field, const nlohmann::json& value, BlockType& out) {
    if (!value.is_string()) {
        fields.Error(field, "expected a block kind name, got " + JsonKindName(value));
        return false;
    }
    const std::string name = value.get<std::string>();
    // On a known name `out` is set; on every failing path it stays untouched and an error is
    // added, so callers may rely on either the return value or the error list.
    if (auto type = ParseBlockType(name)) {
        out = *type;
        return true;
    }
    std::string problem = "unknown block kind " + Engine::Storage::Quoted(name);
    std::string_view best;
    // Starting at 4 with a strict comparison limits suggestions to names at most 3 edits away, and
    // the first of several equally near names wins. With distances 5, 3, 3 the second name is
    // suggested; with 5, 4, 6 there is no suggestion.
    size_t bestDistance = 4;
    for (std::string_view known : BLOCK_TYPE_NAMES) {
        size_t distance = Engine::Storage::EditDistance(name, known);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = known;
        }
    }
    if (!best.empty()) problem += " (did you mean " + std::string(best) + "?)";
    fields.Error(field, problem);
    return false;
}

// One rule: {"Blocks": [kind, kind], "Result": kind}, both members required.
bool ReadMergeRule(const std::string& file, const nlohmann::json& item, const std::string& place,
                   std::vector<std::string>& errors, Merge& out) {
    if (!item.is_object()) {
        errors.push_back(file + ": " + place + ": expected an object with Blocks and Result, got " +
                         JsonKindName(item));
        return false;
    }
    // The error list is shared with the rest of the file, so this rule is judged by growth: 2
    // errors before and 3 after means that this rule failed, whatever came earlier.
    const size_t before = errors.size();
    JsonFields fields(file, item, errors, place);
    Merge rule;

    const nlohmann::json* blocks = fields.Take("Blocks");
    if (blocks == nullptr) {
        fields.Error("Blocks", "missing; a rule needs the two kinds that combine");
    } else if (!blocks->is_array()) {
        fields.Error("Blocks", "expected an array of two block kinds, got " + JsonKindName(*blocks));
    } else {
        // Remembers a kind that failed to read, so that the pair check below stays quiet. Without
        // it, one misspelt kind out of two would also be reported as a rule with only 1 kind.
        bool kindsOk = true;
        // The loop goes on after a bad kind, so that both misspelt names of a pair are reported in
        // one load.
        for (size_t i = 0; i < blocks->size(); ++i) {
            BlockType type{};
            if (ReadBlockType(fields, "Blocks[" + std::to_string(i) + "]", (*blocks)[i], type)) {
                rule.Blocks.push_back(type);
            } else {
                kindsOk = false;
            }
        }
        // A rule can only ever match a pair of two different kinds; anything else is dead data.
        if (kindsOk && (rule.Blocks.size() != 2 || rule.Blocks[0] == rule.Blocks[1])) {
            // Three kinds give "got 3"; the same kind twice gives "got 2 of the same kind".
            fields.Error("Blocks", "a rule needs exactly two different block kinds, got " +
                                       std::to_string(rule.Blocks.size()) +
                                       (rule.Blocks.size() == 2 ? " of the same kind" : ""));
        }
    }

    const nlohmann::json* result = fields.Take("Result");
    if (result == nullptr) {
        fields.Error("Result", "missing; a rule needs the kind the pair becomes");
    } else {
        // The returned flag can be ignored: a failed read has added an error, and the count
        // comparison below rejects the rule.
        ReadBlockType(fields, "Result", *result, rule.Result);
    }
    // Comes before the comparison so that any error it adds also counts against this rule.
    fields.Finish();
    if (errors.size() != before) return false;
    out = std::move(rule);
    return true;
}

void ReadMergeTable(JsonFields& fields, std::vector<std::string>& errors, std::vector<Merge>& out) {
    const nlohmann::json* table = fields.Take("Merge");
    if (table == nullptr) return;
    if (!table->is_array()) {
        fields.Error("Merge", "expected an array of rules, got " + JsonKindName(*table));
        return;
    }
    std::vector<Merge> rules;
    // Rules are kept in file order, which matters because the first matching rule wins. A bad rule
    // is skipped and the reading goes on, so one load reports the faults of the whole table.
    for (size_t i = 0; i < table->size(); ++i) {
        Merge rule;
        if (ReadMergeRule(fields.File(), (*table)[i], "Merge[" + std::to_string(i) + "]", errors, rule)) {
            rules.push_back(std::move(rule));
        }
    }
    // The table is handed over even when some rules were dropped. Such a partial table goes no
    // further, because ParseSettings discards the record as soon as there is an error.
    out = std::move(rules);
}

// A period must be longer than zero, or the routine that waits for it would run every frame.
bool ReadPeriod(JsonFields& fields, std::string_view field, float& out) {
    double value = 0;
    if (!fields.Double(field, value)) return false;
    if (value <= 0) {
        fields.Error(field, "a period must be longer than 0 seconds, got " + JsonFields::Format(value));
        return false;
    }
    // Tested while still a double, because converting a number such as 1e300 to float is
    // undefined.
    if (value > std::numeric_limits<float>::max()) {
        fields.Error(field, "the number is out of range");
        return false;
    }
    out = static_cast<float>(value);
    return true;
}

// Tuning values are held to the range in which the game still plays: a swipe threshold above 1
// makes every swipe impossible, a huge duration freezes a block, a huge vibrato builds an
// enormous shake path. A value outside gives "<field>: must be from A to B, got X" and the
// record keeps nothing of the file.
void PeriodIn(JsonFields& f, std::string_view field, float least, float most, float& out) {
    // The local value keeps `out` unchanged until both checks pass. ReadPeriod goes first, so zero
    // and negative numbers get the message about periods and only positive ones reach the range
    // check.
    float value = 0;
    if (ReadPeriod(f, field, value) && f.InRange(field, value, least, most)) out = value;
}

// The highest frame rate a target may ask for.
constexpr int32_t MAX_FRAME_RATE = 1000;

// The ReadRecord overloads share one signature so that ParseSettings can call them by record type
// alone; the error list goes unnamed where only the field reader reports. The quoted names are the
// keys in the settings files, so renaming one here changes what those files must contain.
void ReadRecord(JsonFields& f, std::vector<std::string>&, GameSettings& s) {
    f.FloatIn("InputSwipeMinimumDistance", 0.01f, 10, s.InputSwipeMinimumDistance);
    f.DurationIn("InputSwipeMaximumTime", 0.05f, 10, s.InputSwipeMaximumTime);
    // Above 1 no swipe can pass; below 1/sqrt(2) a diagonal would pass for two axes.
    f.FloatIn("InputDirectionThreshold", 0.71f, 0.99f, s.InputDirectionThreshold);
    f.FloatIn("InputBlockTouchAreaPercent", 0.1f, 2, s.InputBlockTouchAreaPercent);
    f.DurationIn("BlockMoveDuration", 0.01f, 5, s.BlockMoveDuration);
    f.DurationIn("BlockShakeDuration", 0, 5, s.BlockShakeDuration);
    f.FloatIn("BlockShakeStrength", 0, 5, s.BlockShakeStrength);
    f.Int32In("BlockShakeVibrato", 0, 100, s.BlockShakeVibrato);
    f.FloatIn("BlockShakeRandomness", 0, 180, s.BlockShakeRandomness);
    f.FloatIn("TutorialArrowBounceDistance", 0, 5, s.TutorialArrowBounceDistance);
    f.DurationIn("TutorialArrowBounceDuration", 0.05f, 10, s.TutorialArrowBounceDuration);
    f.StringUpTo("LevelTextPrefix", 64, s.LevelTextPrefix);
    f.FloatIn("CameraBorderOffset", 0, 20, s.CameraBorderOffset);
    // Unlike the border offset, this one may be negative.
    f.FloatIn("CameraTargetOffset", -20, 20, s.CameraTargetOffset);
    f.FloatIn("CameraToolbarHeighPercent", 0, 0.5f, s.CameraToolbarHeighPercent);
    f.DurationIn("LoadingFadeDuration", 0, 10, s.LoadingFadeDuration);
    f.Bool("AutoSave", s.AutoSave);
    // With these limits 0 fails as a period, 0.05 passes that test but fails the range, and 0.1 is
    // the shortest wait accepted.
    PeriodIn(f, "AutoSaveSeconds", 0.1f, 3600, s.AutoSaveSeconds);
    f.Int32In("TargetFrameRate", 1, MAX_FRAME_RATE, s.TargetFrameRate);
    f.Int32In("HintCoinCost", 0, 1000000, s.HintCoinCost);
    f.Int32In("RewardedVideoCoins", 0, 1000000, s.RewardedVideoCoins);
}

void ReadRecord(JsonFields& f, std::vector<std::string>&, DebugSettings& s) {
    f.Bool("DebugSettingsMenu", s.DebugSettingsMenu);
    f.Bool("ShowFps", s.ShowFps);
    f.Int32In("CustomFrameRate", 1, MAX_FRAME_RATE, s.CustomFrameRate);
    f.Bool("DisableCursor", s.DisableCursor);
}

void ReadRecord(JsonFields& f, std::vector<std::string>&, LevelSettings& s) {
    // Duplicates and numbers below 1 need no handling here: LevelManager::GetLevelName drops the
    // former and skips the latter when it picks a replay.
    f.Int32List("ExcludedLevelsFromReplay", s.ExcludedLevelsFromReplay);
}

void ReadRecord(JsonFields& f, std::vector<std::string>&, SceneSettings& s) {
    f.Bool("Disabled", s.Disabled);
    f.Bool("UseDebugLevel", s.UseDebugLevel);
    f.StringUpTo("DebugLevelName", 64, s.DebugLevelName);
}

void ReadRecord(JsonFields& f, std::vector<std::string>&, ColorSettings& s) {
    ReadColor(f, "GameTileColorPrimary", s.GameTileColorPrimary);
    ReadColor(f, "GameTileColorSecondary", s.GameTileColorSecondary);
    ReadColor(f, "GameTileBottomColor", s.GameTileBottomColor);
    ReadColor(f, "TargetTileColorPrimary", s.TargetTileColorPrimary);
    ReadColor(f, "TargetTileColorSecondary", s.TargetTileColorSecondary);
    ReadColor(f, "TargetTileBottomColor", s.TargetTileBottomColor);
}

// The one overload that uses the error list itself: each merge rule opens its own field reader,
// which must report into the same list as the file's reader.
void ReadRecord(JsonFields& f, std::vector<std::string>& errors, MergeSettings& s) {
    ReadMergeTable(f, errors, s.Merge);
}

void ReadRecord(JsonFields& f, std::vector<std::string>&, PerformanceSettings& s) {
    f.DurationIn("LowPerformanceTimeThreshold", 0.5f, 3600, s.LowPerformanceTimeThreshold);
    f.FloatIn("LowPerformanceFPSThreshold", 0, MAX_FRAME_RATE, s.LowPerformanceFPSThreshold);
}

} // namespace


// All or nothing: Value is set only when the text parsed, its top level is an object and no field
// raised an error. Otherwise Value stays empty and Errors says why.
template <class T>
SettingsLoad<T> ParseSettings(std::string_view text, const std::string& fileName) {
    SettingsLoad<T> load;
    nlohmann::json data;
    std::string error;
    if (!Engine::Storage::ParseJsonText(text, fileName, data, error)) {
        load.Errors.push_back(error);
        return load;
    }
    if (!data.is_object()) {
        load.Errors.push_back(fileName + ": expected an object of " + std::string(SettingsName<T>()) +
                              " fields, got " + JsonKindName(data));
        return load;
    }

    // Starts with the defaults from the struct, so a field left out of the file keeps its default.
    T record;
    // The reader reports straight into load.Errors, which is how the test below learns of bad
    // fields although ReadRecord returns nothing.
    JsonFields fields(fileName, data, load.Errors);
    ReadRecord(fields, load.Errors, record);
    // Has to precede the test for errors, or anything it reports would come too late to hold the
    // record back.
    fields.Finish();
    if (load.Errors.empty()) load.Value = std::move(record);
    return load;
}

template <class T>
SettingsLoad<T> LoadSettings(const std::filesystem::path& file) {
    std::string text, error;
    if (!Engine::Storage::ReadRegularFile(file, Engine::Storage::MAX_CONTENT_BYTES, text, error)) {
        SettingsLoad<T> load;
        std::string name = Engine::Storage::Printable(file.string());
        // Cuts the leading "<name>: " off the reader's message, since the name is put in front
        // again below. For a name of 6 characters, 8 are cut: the name, the colon and the space.
        // The `min` matters because `substr` throws when the start lies past the end of a shorter
        // message.
        std::string why = error.substr(std::min(error.size(), name.size() + 2));
        // The reader hands back only text, so a missing file is recognised by its exact wording.
        // If that wording changes in the reader, a missing file is still reported, but with the
        // reason in brackets.
        const bool missing = why == "cannot open: " + std::string(std::strerror(ENOENT));
        load.Errors.push_back(name + ": cannot open the settings file" + (missing ? "" : " (" + why + ")"));
        return load;
    }
    return ParseSettings<T>(text, file.string());
}

// The template bodies live in this .cpp, so other source files can link only against the types
// instantiated here. A new settings record needs a line in this group and one in the LoadSettings
// group, besides its ReadRecord overload.
template SettingsLoad<GameSettings> ParseSettings<GameSettings>(std::string_view, const std::string&);
template SettingsLoad<DebugSettings> ParseSettings<DebugSettings>(std::string_view, const std::string&);
template SettingsLoad<LevelSettings> ParseSettings<LevelSettings>(std::string_view, const std::string&);
template SettingsLoad<SceneSettings> ParseSettings<SceneSettings>(std::string_view, const std::string&);
template SettingsLoad<ColorSettings> ParseSettings<ColorSettings>(std::string_view, const std::string&);
template SettingsLoad<MergeSettings> ParseSettings<MergeSettings>(std::string_view, const std::string&);
template SettingsLoad<PerformanceSettings> ParseSettings<PerformanceSettings>(std::string_view, const std::string&);
template SettingsLoad<GameSettings> LoadSettings<GameSettings>(const std::filesystem::path&);
template SettingsLoad<DebugSettings> LoadSettings<DebugSettings>(const std::filesystem::path&);
template SettingsLoad<LevelSettings> LoadSettings<LevelSettings>(const std::filesystem::path&);
template SettingsLoad<SceneSettings> LoadSettings<SceneSettings>(const std::filesystem::path&);
template SettingsLoad<ColorSettings> LoadSettings<ColorSettings>(const std::filesystem::path&);
template SettingsLoad<MergeSettings> LoadSettings<MergeSettings>(const std::filesystem::path&);
template SettingsLoad<PerformanceSettings> LoadSettings<PerformanceSettings>(const std::filesystem::path&);

// Goes through all the files even after one has failed, so that a single run lists the errors of
// every file. The combined settings are returned only if each file loaded; one bad file withholds
// the others too.
SettingsLoad<AllSettings> LoadAllSettings(const std::filesystem::path& contentFolder) {
    SettingsLoad<AllSettings> load;
    AllSettings all;
    // The type of the member passed in selects both the file and the reader; the decay strips the
    // reference so that the templates see the plain record type.
    auto take = [&](auto& out) {
        using T = std::decay_t<decltype(out)>;
        SettingsLoad<T> one = LoadSettings<T>(SettingsFile<T>(contentFolder));
        if (one.Value) {
            out = std::move(*one.Value);
        } else {
            // The member keeps its defaults here, but they are not used: the added errors stop the
            // whole set from being returned.
            load.Errors.insert(load.Errors.end(), one.Errors.begin(), one.Errors.end());
        }
    };
    // The order of these calls is the order in which the files' errors are listed.
    take(all.Game);
    take(all.Debug);
    take(all.Level);
    take(all.Scene);
    take(all.Color);
    take(all.Merge);
    take(all.Performance);
    if (load.Errors.empty()) load.Value = std::move(all);
    return load;
}
