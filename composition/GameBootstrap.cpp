// Game start-up: data folders, clients, content and scene builders.
#include "composition/GameBootstrap.h"

#include <map>
#include <memory>

#include "composition/ExampleScenes.h"
#include "composition/GameSceneBuilder.h"
#include "composition/LevelSceneBuilder.h"
#include "board/level/LevelFile.h"
#include "board/level/TemplateFile.h"
#include "game/LevelManager.h"
#include "game/SceneUtils.h"
#include "presentation/ui/GameUI.h"
#include "game/settings/SettingsLoader.h"
#include "ads/AdsKitSettings.h"
#include "platform/ads_sdk/AdsSdk.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/engine/Log.h"
#include "platform/haptics/HapticsLibrary.h"
#include "platform/network/Reachability.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/progress/ProgressReporter.h"
#include "platform/storage/Storage.h"
#include "services/kit/NuvraGameKitSettings.h"
#include "platform/storage/EchoText.h"

std::filesystem::path ShippedContentDir() { return SUSHI_CONTENT_DIR; }

namespace {

// A platform stand-in's data file is optional: without one the defaults serve. A file that is
// there must load, or its error joins the others.
template <class Config, class Loader>
std::optional<Config> LoadOptionalConfig(const std::filesystem::path& file, Loader load,
                                         std::vector<std::string>& errors) {
    if (!Engine::Storage::PathPresent(file)) return Config{};
    auto loaded = load(file);
    if (!loaded) {
        errors.push_back(loaded.Error());
        return std::nullopt;
    }
    return loaded.Value();
}

// The ad network of this run; one that answers on the frame loop is pumped by the runtime's clock
// at the start of every frame.
void InstallAdNetwork(Engine::Runtime& runtime, const Engine::Ads::Config& config, const std::filesystem::path& data) {
    Engine::Ads::Sdk::InstallShared(Engine::Ads::Sdk::Create(config, data));
    if (config.DeliveredOn != Engine::Ads::Delivery::FrameLoop) return;
    Engine::Runtime* r = &runtime;
    runtime.AddFrameHook(Engine::FrameStage::Input, [r] { Engine::Ads::Sdk::Shared()->Pump(r->unscaledTime); });
}

} // namespace

BootResult BootGame(Engine::Runtime& runtime, const GameConfig& config) {
    BootResult result;
    std::filesystem::path content = config.contentDir.empty() ? ShippedContentDir() : config.contentDir;

    auto settings = LoadAllSettings(content);
    if (!settings.Ok()) result.errors = settings.Errors;
    auto templates = LoadBlockTemplates(content / BLOCK_TEMPLATES_FILE);
    if (!templates) result.errors.push_back(templates.Error);
    MainSceneData mainScene;
    for (auto& e : LoadMainScene(content, mainScene)) result.errors.push_back(std::move(e));

    std::filesystem::path platformDir = content / "platform";
    auto analyticsConfig = LoadOptionalConfig<Engine::Analytics::Config>(
        platformDir / "analytics.json", Engine::Analytics::LoadConfig, result.errors);
    auto hapticsConfig = LoadOptionalConfig<Engine::Haptics::Config>(platformDir / "haptics.json",
                                                                      Engine::Haptics::LoadConfig, result.errors);
    auto adsConfig = LoadOptionalConfig<Engine::Ads::Config>(platformDir / "ads.json", Engine::Ads::LoadConfig, result.errors);
    // The ad unit settings are read by name when the ads kit starts; a file that is there must load.
    for (std::string& e : NuvraGameKit::Ads::AdsKitSettings::Check(content)) result.errors.push_back(std::move(e));
    // Every level of the build is checked now: a broken one is reported by name at start (the
    // headless runner stops on it as bad content) and, when the game reaches it, on screen with a
    // way on instead of a loading screen that never ends.
    std::vector<std::string> buildScenes = Engine::Runtime::ScanBuildScenes(content.string());
    auto levels = std::make_shared<std::map<std::string, Level>>();
    if (templates) {
        for (const std::string& path : buildScenes) {
            if (std::filesystem::path(path).stem() == MAIN_SCENE_NAME) continue;
            auto level = LoadLevelFile(content / path, *templates.Value);
            if (level) {
                levels->emplace(path, std::move(*level.Value));
            } else {
                result.levelErrors.push_back(level.Error);
            }
        }
    }
    // The kit's settings are read by name when first asked for; a file that is there must load.
    std::filesystem::path kitSettings = content / "settings" / "NuvraGameKitSettings.json";
    std::string kitError;
    if (Engine::Storage::PathPresent(kitSettings) && !NuvraGameKit::NuvraGameKitSettings::Load(kitSettings, kitError))
        result.errors.push_back(kitError);
    if (!result.Ok()) return result;
    if (config.deterministicServices) analyticsConfig->DeliveredOn = Engine::Analytics::Delivery::Immediate;
    if (config.deterministicServices) adsConfig->DeliveredOn = Engine::Ads::Delivery::FrameLoop;
    NuvraGameKit::NuvraGameKitSettings::instance = nullptr;
    runtime.app.contentPath = content.string();
    // Headless runs are reachable until their script says otherwise; the window watches the
    // machine's own interfaces.
    Engine::Network::Reachability::Reset();
    if (!config.deterministicServices) Engine::Network::Reachability::WatchInterfaces();

    if (!config.dataDir.empty()) Engine::Storage::SetPersistentDataPath(config.dataDir);
    std::filesystem::path data = Engine::Storage::PersistentDataPath();
    runtime.app.persistentDataPath = data.string();
    runtime.app.isDevelopmentBuild = config.developmentBuild;
    Engine::Prefs::Store::ResetShared();
    Engine::Analytics::Client::InstallShared(std::make_unique<Engine::Analytics::Client>(*analyticsConfig, data));
    Engine::Progress::Reporter::InstallShared(std::make_unique<Engine::Progress::Reporter>(data));
    Engine::Haptics::Library::Shared().Configure(*hapticsConfig);
    InstallAdNetwork(runtime, *adsConfig, data);
    NuvraGameKit::Ads::AdsKitSettings::SetResourceFolder(content);
    Engine::Haptics::Library::Shared().ClearCalls();

    // The level count is taken once per run of the game.
    SceneUtils::TOTAL_LEVELS = 0;
    for (std::string& path : ExampleScenePaths()) buildScenes.push_back(std::move(path));
    runtime.SetBuildScenes(std::move(buildScenes));

    auto shared = std::make_shared<GameContent>();
    shared->settings = std::make_shared<const AllSettings>(*settings.Value);
    shared->templates = std::move(*templates.Value);
    shared->mainScene = std::move(mainScene);
    shared->contentDir = content;
    runtime.SetSceneBuilder([shared, levels](Engine::Runtime& r, const Engine::Scene& scene) {
        if (scene.name == MAIN_SCENE_NAME) {
            BuildGameScene(r, *shared);
            return true;
        }
        if (const ExampleScreen* example = FindExampleByScene(scene.name)) {
            BuildExampleScene(r, *example, *shared);
            return true;
        }
        if (auto checked = levels->find(scene.path); checked != levels->end()) {
            BuildLevelScene(r, checked->second, shared->templates);
            return true;
        }
        auto level = LoadLevelFile(shared->contentDir / scene.path, shared->templates);
        if (!level) {
            Engine::Log::Error(level.Error);
            // On screen the file is named from the content folder, which is all a player can report.
            std::string why = level.Error;
            std::string full = (shared->contentDir / scene.path).string();
            if (why.rfind(full, 0) == 0) why = scene.path + why.substr(full.size());
            LevelManager::ReportUnservable(scene.name, why);
            return false;
        }
        BuildLevelScene(r, *level.Value, shared->templates);
        return true;
    });
    // One UI event dispatcher for the whole run, before the first scene loads.
    if (!SingleEventSystem::instance) SingleEventSystem::Init(runtime);
    const ExampleScreen* example = config.example.empty() ? nullptr : FindExampleByOption(config.example);
    if (!config.example.empty() && !example) {
        result.errors.push_back("--example: unknown example screen " + Engine::Storage::Quoted(config.example, '\'') + " (" + ExampleOptionList() + ")");
        return result;
    }
    runtime.LoadScene(example ? example->scene : std::string(MAIN_SCENE_NAME));
    return result;
}
