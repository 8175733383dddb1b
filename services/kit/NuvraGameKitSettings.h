// The kit's settings asset: the kit's version string, read once from the app's resources.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace NuvraGameKit {

class NuvraGameKitSettings {
public:
    // Where project tooling keeps the asset; the running game reads the resource by name.
    static constexpr const char* SETTINGS_FOLDER = "Assets/NuvraGameKit/Core/Resources/";
    static constexpr const char* SETTINGS_NAME = "NuvraGameKitSettings";
    static constexpr const char* SETTINGS_EXTENSION = ".asset";

    // The cached asset; empty until Instance() first finds the resource.
    static inline std::shared_ptr<NuvraGameKitSettings> instance;

    // Loads settings/NuvraGameKitSettings.json from the app's resources when nothing is cached.
    // Stays empty (with an error line naming the file) when the resource is missing or bad.
    static std::shared_ptr<NuvraGameKitSettings> Instance();
    // Reads one settings file; the error names the file and the member.
    static std::shared_ptr<NuvraGameKitSettings> Load(const std::filesystem::path& file, std::string& error);

    // Longer versions are refused: the version is shown on screen and written in crash records.
    static constexpr size_t MAX_VERSION_BYTES = 64;

    static std::string DefaultVersion() { return "unknown"; }
    // The stored version unchanged, or DefaultVersion() when it is empty, only white space, or
    // there is no asset.
    static std::string Version();
    // Kept in memory only: the running game never writes its settings.
    static void SetVersion(const std::string& value);
    static void WriteSettingsToFile() {}

    std::string version;
};

} // namespace NuvraGameKit
