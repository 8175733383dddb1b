// Assembles the main scene from data: the registry, the flow, saving, levels, input, particles,
// the camera rig, and the global services that survive scene loads.
#pragma once

#include <filesystem>
#include <memory>

#include "board/level/TemplateFile.h"
#include "composition/KitServicesBuilder.h"
#include "game/settings/SettingsLoader.h"
#include "presentation/particles/ParticleManager.h"
#include "platform/engine/Engine.h"

inline constexpr const char* MAIN_SCENE_NAME = "GameScene";

// The values of the main scene file (scenes/GameScene.scene):
//   {"Particles": [{"Type": "MERGE", "Template": "particles/merge.json", "Amount": 4}, ...],
//    "GameEnvironment": {"ChopstickCenterOffset": 0.5, "ChopsticScaleFactor": 1.0},
//    "OfflineKit": {"OfflinePopupTemplate": "templates/OfflinePopUp.json", "AutoClose": true}}
struct MainSceneData {
    std::vector<ParticleData> particles;
    float chopstickCenterOffset = 0.5f;
    float chopsticScaleFactor = 1.0f;
    OfflineKitData offlineKit;
};

// Reads and checks the main scene file and the particle effects it names; one error line per
// problem, naming the file and the field.
std::vector<std::string> LoadMainScene(const std::filesystem::path& contentDir, MainSceneData& out);
// The same from the text of `fileName` (used in error lines); never throws.
std::vector<std::string> ParseMainScene(std::string_view text, const std::string& fileName,
                                        const std::filesystem::path& contentDir, MainSceneData& out);

// What every scene builder of one run shares, loaded once at start-up.
struct GameContent {
    std::shared_ptr<const AllSettings> settings;
    BlockTemplates templates;
    MainSceneData mainScene;
    std::filesystem::path contentDir;
};

void BuildGameScene(Engine::Runtime& runtime, const GameContent& content);
// Global services: each scene load brings a copy, and every copy after the first removes itself.
void BuildGlobalServices(Engine::Runtime& runtime);
