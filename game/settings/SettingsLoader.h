// Loads the settings records from their data files, checking every field.
//
// Each record lives in <content>/settings/<RecordName>.json as a JSON object whose members are
// the record's fields; a field left out keeps the record's default. A load succeeds as a whole
// or not at all: malformed JSON, a wrong type, an unknown field, an unknown block kind, a colour
// that is not four numbers from 0 to 1 or a negative duration each add one error line
// "<file>: <field>: <problem>", and no record is returned.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/settings/ColorSettings.h"
#include "game/settings/DebugSettings.h"
#include "game/settings/GameSettings.h"
#include "game/settings/LevelSettings.h"
#include "game/settings/MergeSettings.h"
#include "game/settings/PerformanceSettings.h"
#include "game/settings/SceneSettings.h"

// A loaded record, or the error lines that stopped it.
template <class T>
struct SettingsLoad {
    std::optional<T> Value;
    std::vector<std::string> Errors;
    bool Ok() const { return Value.has_value(); }
};

// Every record the game reads from content/settings/.
struct AllSettings {
    GameSettings Game;
    DebugSettings Debug;
    LevelSettings Level;
    SceneSettings Scene;
    ColorSettings Color;
    MergeSettings Merge;
    PerformanceSettings Performance;
};

// The record's name, which is also its file name without ".json": "GameSettings", ...
template <class T>
constexpr std::string_view SettingsName() = delete;
template <> constexpr std::string_view SettingsName<GameSettings>() { return "GameSettings"; }
template <> constexpr std::string_view SettingsName<DebugSettings>() { return "DebugSettings"; }
template <> constexpr std::string_view SettingsName<LevelSettings>() { return "LevelSettings"; }
template <> constexpr std::string_view SettingsName<SceneSettings>() { return "SceneSettings"; }
template <> constexpr std::string_view SettingsName<ColorSettings>() { return "ColorSettings"; }
template <> constexpr std::string_view SettingsName<MergeSettings>() { return "MergeSettings"; }
template <> constexpr std::string_view SettingsName<PerformanceSettings>() { return "PerformanceSettings"; }

// <contentFolder>/settings/<name>.json
template <class T>
std::filesystem::path SettingsFile(const std::filesystem::path& contentFolder) {
    return contentFolder / "settings" / (std::string(SettingsName<T>()) + ".json");
}

// Loads one record from a file. Implemented for the seven records above.
template <class T>
SettingsLoad<T> LoadSettings(const std::filesystem::path& file);

// The same from text that came from `fileName` (used in error lines only); never throws.
template <class T>
SettingsLoad<T> ParseSettings(std::string_view text, const std::string& fileName);

// Loads every record from <contentFolder>/settings/; all of them, or the errors of all files.
SettingsLoad<AllSettings> LoadAllSettings(const std::filesystem::path& contentFolder);

// The content folder of the source tree, for tools and tests.
#ifdef SUSHI_CONTENT_DIR
inline std::filesystem::path DefaultContentFolder() { return SUSHI_CONTENT_DIR; }
#endif
