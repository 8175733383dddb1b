// The kit's services in the persistent part of the main scene: the connectivity watch with its
// pop-up template, crash reporting, the app-tracking front, and the development network key.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"

// The main scene file's "OfflineKit" entry:
//   {"OfflinePopupTemplate": "templates/OfflinePopUp.json", "AutoClose": true}
// Without "OfflinePopupTemplate" the kit has no template (it says so on its first frame).
struct OfflineKitData {
    Engine::ObjectTemplate popupTemplate;
    bool autoClose = false;
};

// Reads the entry; one error line per problem, naming the file and the field.
std::vector<std::string> ReadOfflineKitEntry(const nlohmann::json& entry, const std::filesystem::path& contentDir,
                                             const std::string& file, OfflineKitData& out);

// Each main scene brings a copy; every copy after the first removes itself.
void BuildKitServices(Engine::Runtime& runtime, const OfflineKitData& offline);
