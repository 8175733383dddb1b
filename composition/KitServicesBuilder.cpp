// The kit services' objects and the main scene file's entry for the connectivity watch.
#include "composition/KitServicesBuilder.h"

#include <algorithm>

#include "services/kit/CrashReporting.h"
#include "services/offline/NetworkKeyToggle.h"
#include "services/offline/OfflineKit.h"
#include "services/offline/OfflinePopUpTemplate.h"
#include "platform/storage/EchoText.h"
#include "services/tracking/AppTrackingTrasparencyKit.h"

// Goes on after a bad field, so one run reports every problem in the entry. A field that is
// missing or wrong leaves its member of `out` as it was: by default no template and no auto-close.
std::vector<std::string> ReadOfflineKitEntry(const nlohmann::json& entry, const std::filesystem::path& contentDir,
                                             const std::string& file, OfflineKitData& out) {
    std::vector<std::string> errors;
    std::string place = file + ": OfflineKit";
    if (!entry.is_object()) return {place + ": expected an object"};
    for (const auto& [key, value] : entry.items()) {
        // The match is exact, so a misspelling such as "Autoclose" is reported instead of being
        // silently ignored.
        if (key != "OfflinePopupTemplate" && key != "AutoClose") errors.push_back(place + "." + Engine::Storage::Printable(key) + ": unknown field");
    }
    if (auto it = entry.find("AutoClose"); it != entry.end()) {
        if (it->is_boolean())
            out.autoClose = it->get<bool>();
        else
            errors.push_back(place + ".AutoClose: expected true or false");
    }
    if (auto it = entry.find("OfflinePopupTemplate"); it != entry.end()) {
        // A value that is not a string becomes an empty path, which the next test refuses, so a
        // wrong type and a bad path share one message.
        std::filesystem::path path = it->is_string() ? std::filesystem::path(it->get<std::string>()) : "";
        // The same rule as for particle files: relative, not empty and without a ".." component.
        bool inside = !path.empty() && !path.is_absolute() &&
                      std::none_of(path.begin(), path.end(), [](const auto& part) { return part == ".."; });
        if (!inside) {
            errors.push_back(place + ".OfflinePopupTemplate: expected the path of a template file inside the content folder");
        } else {
            // Reading the string again cannot throw here, because only a string can have given the
            // non-empty path that passed the test.
            auto text = NuvraGameKit::Offline::LoadOfflinePopUpText(contentDir / it->get<std::string>());
            if (text)
                out.popupTemplate = NuvraGameKit::Offline::OfflinePopUpTemplate(text.Value());
            else
                errors.push_back(text.Error());
        }
    }
    return errors;
}

// The connectivity watch is the only one of these services that takes data from the scene file; it
// is configured right after it is added. The others are just created, each on its own object.
void BuildKitServices(Engine::Runtime& r, const OfflineKitData& offline) {
    Engine::GameObject* offlineObject = r.CreateObject("OfflineKit");
    offlineObject->AddComponent<NuvraGameKit::Offline::OfflineKit>()->Configure(offline.popupTemplate,
                                                                                offline.autoClose);
    // Sits on the same object as OfflineKit, and only in a development build, so other builds have
    // no such component at all.
    if (r.app.isDevelopmentBuild) offlineObject->AddComponent<NuvraGameKit::Offline::NetworkKeyToggle>();
    r.CreateObject("CrashReporting")->AddComponent<NuvraGameKit::CrashReporting>();
    r.CreateObject("AppTrackingTrasparencyKit")
        ->AddComponent<NuvraGameKit::AppTrackingTrasparency::AppTrackingTrasparencyKit>();
}
