// Loading of the kit's settings asset and the version rules.
#include "services/kit/NuvraGameKitSettings.h"

#include <algorithm>
#include <cctype>

#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/storage/JsonFields.h"
#include "platform/storage/Storage.h"

namespace NuvraGameKit {

// Reads the settings file into a shared object and serves the version from it. Load does the
// parsing and reports failure through a null result and the error text. Instance caches the first
// successful load, and Version and SetVersion both go through it, so a version set in memory is
// what later reads return.
std::shared_ptr<NuvraGameKitSettings> NuvraGameKitSettings::Load(const std::filesystem::path& file,
                                                                 std::string& error) {
    auto loaded = Engine::Storage::LoadFieldsFile<NuvraGameKitSettings>(
        file, [](Engine::Storage::JsonFields& fields, std::vector<std::string>&, NuvraGameKitSettings& settings) {
            fields.StringUpTo("version", MAX_VERSION_BYTES, settings.version);
        });
    if (!loaded) {
        error = loaded.Error();
        return nullptr;
    }
    return std::make_shared<NuvraGameKitSettings>(std::move(loaded.Value()));
}

std::shared_ptr<NuvraGameKitSettings> NuvraGameKitSettings::Instance() {
    if (instance) return instance;
    Engine::Runtime* runtime = Engine::Runtime::Current();
    // Nothing is cached on this early exit, so a call made once a runtime with a content path
    // exists can still load the file.
    if (!runtime || runtime->app.contentPath.empty()) return nullptr;
    std::filesystem::path file =
        std::filesystem::path(runtime->app.contentPath) / "settings" / (std::string(SETTINGS_NAME) + ".json");
    // A link to nothing or a loop of links is there and fails to load with its reason.
    if (!Engine::Storage::PathPresent(file)) return nullptr;
    std::string error;
    // A failed load leaves the cache null, so the next call reads the file and logs again.
    instance = Load(file, error);
    if (!instance) Engine::Log::Error(error);
    return instance;
}

std::string NuvraGameKitSettings::Version() {
    auto settings = Instance();
    if (!settings) return DefaultVersion();
    const std::string& v = settings->version;
    // An empty string counts as blank because all_of is true on an empty range. The unsigned char
    // parameter matters: isspace is undefined for negative char values.
    bool blank = std::all_of(v.begin(), v.end(), [](unsigned char c) { return std::isspace(c) != 0; });
    return blank ? DefaultVersion() : v;
}

void NuvraGameKitSettings::SetVersion(const std::string& value) {
    // Without a loaded asset the value is dropped and Version keeps giving the default.
    if (auto settings = Instance()) settings->version = value;
}

} // namespace NuvraGameKit
