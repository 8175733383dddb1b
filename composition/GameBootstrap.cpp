// Game start-up: data folders, clients, content and scene builders.
#include "composition/GameBootstrap.h"

#include "board/level/LevelLessons.h"

#include <algorithm>
#include <map>
#include <span>
#include <memory>

#include "composition/ExampleScenes.h"
#include "composition/GameSceneBuilder.h"
#include "composition/LevelSceneBuilder.h"
#include "board/level/LevelFile.h"
#include "board/level/TemplateFile.h"
#include "game/DailyOrder.h"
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

// The analytics client of this run, pumped the same way when it completes on the frame loop.
void InstallAnalytics(Engine::Runtime& runtime, const Engine::Analytics::Config& config, const std::filesystem::path& data) {
    Engine::Analytics::Client::InstallShared(std::make_unique<Engine::Analytics::Client>(config, data));
    if (config.DeliveredOn != Engine::Analytics::Delivery::FrameLoop) return;
    Engine::Runtime* r = &runtime;
    runtime.AddFrameHook(Engine::FrameStage::Input, [r] { Engine::Analytics::Client::Shared().Pump(r->unscaledTime); });
}

// The build's level files, each parsed when first wanted: a level's lesson follows from the
// levels before it in play order (the order of their paths), so a level is parsed after those.
class LevelCatalog {
public:
    LevelCatalog(std::filesystem::path content, const std::vector<std::string>& buildScenes, BlockTemplates templates,
                 std::span<const Merge> merges)
        : _content(std::move(content)), _templates(std::move(templates)), _lessons(merges) {
        for (const std::string& path : buildScenes) {
            if (std::filesystem::path(path).stem() != MAIN_SCENE_NAME) _paths.push_back(path);
        }
        std::sort(_paths.begin(), _paths.end());
        _paths.erase(std::unique(_paths.begin(), _paths.end()), _paths.end());
    }

    // The level at this path of the build, parsed now if need be with every level before it;
    // null when the path is no level of the build (`error` empty) or its file is broken
    // (`error` names the file and what is wrong).
    const Level* Find(const std::string& path, std::string& error) {
        auto at = std::lower_bound(_paths.begin(), _paths.end(), path);
        if (at == _paths.end() || *at != path) return nullptr;
        size_t index = static_cast<size_t>(at - _paths.begin());
        while (_parsed <= index) ParseNext();
        if (auto found = _levels.find(path); found != _levels.end()) return &found->second;
        error = _errors[path];
        return nullptr;
    }

    // Parses every level not parsed yet; the broken ones' errors, in play order.
    std::vector<std::string> ParseAll() {
        while (_parsed < _paths.size()) ParseNext();
        std::vector<std::string> errors;
        for (const std::string& path : _paths) {
            if (auto e = _errors.find(path); e != _errors.end()) errors.push_back(e->second);
        }
        return errors;
    }

    const BlockTemplates& Templates() const { return _templates; }

private:
    void ParseNext() {
        const std::string& path = _paths[_parsed++];
        auto level = LoadLevelFile(_content / path, _templates);
        if (!level) {
            _errors.emplace(path, level.Error);
            return;
        }
        Level& parsed = _levels.emplace(path, std::move(*level.Value)).first->second;
        _lessons.Next(parsed);
    }

    std::filesystem::path _content;
    BlockTemplates _templates;
    LessonsInOrder _lessons;
    std::vector<std::string> _paths;  // in play order
    size_t _parsed = 0;               // how many of them are parsed
    std::map<std::string, Level> _levels;
    std::map<std::string, std::string> _errors;
};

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
    // Every level of the build is checked now (unless the front-end leaves each for when it
    // loads: a page that must show its first frame soon): a broken one is reported by name at
    // start (the headless runner stops on it as bad content) and, when the game reaches it, on
    // screen with a way on instead of a loading screen that never ends.
    std::vector<std::string> buildScenes = Engine::Runtime::ScanBuildScenes(content.string());
    std::shared_ptr<LevelCatalog> levels;
    if (templates) {
        std::span<const Merge> merges;
        if (settings.Ok()) merges = settings.Value->Merge.Merge;
        levels = std::make_shared<LevelCatalog>(content, buildScenes, *templates.Value, merges);
        if (config.checkLevelsAtStart) result.levelErrors = levels->ParseAll();
    }
    // The kit's settings are read by name when first asked for; a file that is there must load.
    std::filesystem::path kitSettings = content / "settings" / "NuvraGameKitSettings.json";
    std::string kitError;
    if (Engine::Storage::PathPresent(kitSettings) && !NuvraGameKit::NuvraGameKitSettings::Load(kitSettings, kitError))
        result.errors.push_back(kitError);
    if (!result.Ok()) return result;
    // Without worker threads, what would answer from one answers on the frame loop.
    runtime.app.workerThreads = config.workerThreads;
    if (config.deterministicServices) {
        analyticsConfig->DeliveredOn = Engine::Analytics::Delivery::Immediate;
    } else if (!config.workerThreads && analyticsConfig->DeliveredOn == Engine::Analytics::Delivery::WorkerThread) {
        analyticsConfig->DeliveredOn = Engine::Analytics::Delivery::FrameLoop;
    }
    if (config.deterministicServices || !config.workerThreads) adsConfig->DeliveredOn = Engine::Ads::Delivery::FrameLoop;
    NuvraGameKit::NuvraGameKitSettings::instance = nullptr;
    runtime.app.contentPath = content.string();
    // Headless runs are reachable until their script says otherwise; the window watches the
    // machine's own interfaces; a front-end that knows better (a page) sets the value itself.
    Engine::Network::Reachability::Reset();
    if (config.networkFromFrontEnd) {
        Engine::Network::Reachability::FollowFrontEnd(Engine::Network::NetworkReachability::ReachableViaLocalAreaNetwork);
    } else if (!config.deterministicServices) {
        Engine::Network::Reachability::WatchInterfaces(std::chrono::milliseconds(500), config.workerThreads);
    }

    if (!config.dataDir.empty()) Engine::Storage::SetPersistentDataPath(config.dataDir);
    std::filesystem::path data = Engine::Storage::PersistentDataPath();
    runtime.app.persistentDataPath = data.string();
    runtime.app.isDevelopmentBuild = config.developmentBuild;
    Engine::Prefs::Store::ResetShared();
    InstallAnalytics(runtime, *analyticsConfig, data);
    Engine::Progress::Reporter::InstallShared(std::make_unique<Engine::Progress::Reporter>(data));
    Engine::Haptics::Library::Shared().Configure(*hapticsConfig);
    InstallAdNetwork(runtime, *adsConfig, data);
    NuvraGameKit::Ads::AdsKitSettings::SetResourceFolder(content);
    Engine::Haptics::Library::Shared().ClearCalls();

    // The level count is taken once per run of the game.
    SceneUtils::TOTAL_LEVELS = 0;
    for (std::string& path : ExampleScenePaths()) buildScenes.push_back(std::move(path));
    // The daily order's scene is drawn on the device; its name is no level scene's.
    buildScenes.push_back(DailyOrder::SCENE_PATH);
    runtime.SetBuildScenes(std::move(buildScenes));

    auto shared = std::make_shared<GameContent>();
    shared->settings = std::make_shared<const AllSettings>(*settings.Value);
    shared->templates = std::move(*templates.Value);
    shared->mainScene = std::move(mainScene);
    shared->contentDir = content;
    DailyOrder::SetContent(shared->templates, settings.Value->Merge.Merge);
    DailyOrder::SetToday(config.daily);
    if (config.daily) DailyOrder::Open(*config.daily);
    runtime.SetSceneBuilder([shared, levels](Engine::Runtime& r, const Engine::Scene& scene) {
        if (scene.name == MAIN_SCENE_NAME) {
            BuildGameScene(r, *shared);
            return true;
        }
        if (scene.name == DailyOrder::SCENE_NAME) {
            const Level* daily = DailyOrder::Current();
            if (!daily) return false;
            BuildLevelScene(r, *daily, shared->templates);
            return true;
        }
        if (const ExampleScreen* example = FindExampleByScene(scene.name)) {
            BuildExampleScene(r, *example, *shared);
            return true;
        }
        std::string error;
        if (const Level* checked = levels->Find(scene.path, error)) {
            BuildLevelScene(r, *checked, shared->templates);
            return true;
        }
        auto level = error.empty() ? LoadLevelFile(shared->contentDir / scene.path, shared->templates)
                                   : LoadResult<Level>::Fail(error);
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
