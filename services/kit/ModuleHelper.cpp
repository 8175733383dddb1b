// The module table: display names and folders, and the check for installed module folders.
#include "services/kit/Module.h"

#include <array>
#include <optional>
#include <string_view>

#include "platform/engine/Log.h"

namespace NuvraGameKit {

namespace {

// Answers questions about modules from one constant table. Find turns an enumeration value into a
// table index, and GetName and GetPath turn its entry, or its absence, into a string.
// GetInstalledModules walks the same table and tests each path on disk. Because the value is the
// index, a new module must be added at the matching position and the array's size raised with it.
struct ModuleEntry {
    Module module;
    std::string_view name;
    std::string_view folder;
};

// In enumeration order; the enumeration's AppTrackingTrasparency lives in a folder spelt right.
constexpr std::array<ModuleEntry, 11> MODULES = {{
    {Module::Core, "Core", "Core"},
    {Module::AppTrackingTrasparency, "App Tracking Transparency", "AppTrackingTransparency"},
    {Module::Ads, "Ads", "Ads"},
    {Module::FirebaseAnalytics, "Firebase Analytics", "Firebase"},
    {Module::FacebookAnalytics, "Facebook Analytics", "Facebook"},
    {Module::RemoteConfig, "Remote Config", "Firebase/RemoteConfig"},
    {Module::Messaging, "Messaging", "Firebase/Messaging"},
    {Module::Crashlytics, "Crashlytics", "Firebase/Crashlytics"},
    {Module::Rating, "Rating", "Rating"},
    {Module::Offline, "Offline", "Offline"},
    {Module::UI, "UI", "UI"},
}};

std::optional<ModuleEntry> Find(Module module) {
    // A negative value becomes a huge unsigned number here, so the single upper-bound check below
    // rejects it too.
    auto index = static_cast<size_t>(static_cast<int32_t>(module));
    if (index >= MODULES.size()) {
        Engine::Log::Error("Handled module case!");
        return std::nullopt;
    }
    return MODULES[index];
}

} // namespace

std::string ModuleHelper::GetName(Module module) {
    auto entry = Find(module);
    return entry ? std::string(entry->name) : std::string();
}

std::string ModuleHelper::GetPath(Module module) {
    auto entry = Find(module);
    return entry ? std::string(KIT_FOLDER) + std::string(entry->folder) : std::string();
}

std::vector<Module> ModuleHelper::GetInstalledModules(const std::filesystem::path& projectRoot) {
    std::vector<Module> installed;
    for (const ModuleEntry& entry : MODULES) {
        std::error_code ec;
        // The error code overload keeps a missing or unreadable folder from throwing; it just
        // counts as not installed. Firebase/Messaging lies inside Firebase, so finding Messaging
        // normally means Firebase Analytics is listed as well.
        if (std::filesystem::is_directory(projectRoot / GetPath(entry.module), ec)) installed.push_back(entry.module);
    }
    return installed;
}

} // namespace NuvraGameKit
