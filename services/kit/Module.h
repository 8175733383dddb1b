// The kit's modules, their display names and folders, and which of them a project has installed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace NuvraGameKit {

enum class Module : int32_t {
    Core = 0,
    AppTrackingTrasparency = 1,
    Ads = 2,
    FirebaseAnalytics = 3,
    FacebookAnalytics = 4,
    RemoteConfig = 5,
    Messaging = 6,
    Crashlytics = 7,
    Rating = 8,
    Offline = 9,
    UI = 10,
};

class ModuleHelper {
public:
    // Every module folder lies below this one, relative to the project's root.
    static constexpr const char* KIT_FOLDER = "Assets/NuvraGameKit/";

    // The display name; a value outside the enumeration logs "Handled module case!" and gives "".
    static std::string GetName(Module module);
    // KIT_FOLDER followed by the module's folder; a value outside the enumeration logs the same
    // error line and gives "".
    static std::string GetPath(Module module);
    // The modules, in increasing order, whose folder exists below `projectRoot` (the working
    // folder when none is given).
    static std::vector<Module> GetInstalledModules(const std::filesystem::path& projectRoot = {});
};

} // namespace NuvraGameKit
