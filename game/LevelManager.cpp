// Level loading and the replay pick after the last level.
#include "game/LevelManager.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "game/DailyOrder.h"
#include "game/Dependencies.h"
#include "game/GameManager.h"
#include "game/SaveData.h"
#include "game/SceneUtils.h"
#include "presentation/ui/NoticeBar.h"

namespace {

bool InBuild(const std::string& name) {
    for (int i = 0; i < Engine::SceneManager::sceneCountInBuildSettings(); ++i) {
        if (std::filesystem::path(Engine::SceneManager::GetScenePathByBuildIndex(i)).stem() == name) return true;
    }
    return false;
}

} // namespace

void LevelManager::ReportUnservable(const std::string& name, const std::string& why) {
    NoticeBar::Post("Order " + name + " can't be served: " + why, "Next order", [] {
        if (!Dependencies::Instance()) return;
        GameManager& game = Dependencies::GameManager();
        // A replay that cannot be served goes back to the frontier rather than moving it.
        if (game.IsReplay())
            game.PlayFrontier();
        else
            game.DebugLevel(NextLevelIndex(game.CurrentLevelIndex().Value()));
    });
}

void LevelManager::LoadLevel(int level) {
    if (DailyOrder::Active()) {
        StartCoroutine(LoadDailyOrder());
        return;
    }
    std::string name = GetLevelName(level);
    if (!InBuild(name)) ReportUnservable(name, "the game has no scene of that name");
    if (_sceneLoadedHandler) Engine::SceneManager::sceneLoaded().Remove(_sceneLoadedHandler);
    _sceneLoadedHandler = Engine::SceneManager::sceneLoaded().Add(
        [this](const Engine::Scene& scene, Engine::LoadSceneMode mode) { SceneLoaded(scene, mode); });
    Engine::SceneManager::LoadSceneAsync(name, Engine::LoadSceneMode::Additive);
}

void LevelManager::OnDestroy() {
    if (_sceneLoadedHandler) Engine::SceneManager::sceneLoaded().Remove(_sceneLoadedHandler);
    _sceneLoadedHandler = 0;
}

void LevelManager::SceneLoaded(const Engine::Scene&, Engine::LoadSceneMode) {
    Engine::SceneManager::sceneLoaded().Remove(_sceneLoadedHandler);
    _sceneLoadedHandler = 0;
    OnLevelSceneLoaded.Invoke();
    StartCoroutine(OnLevelLoadedAsync());
}

// The daily order's level is drawn on a worker thread while the loading cover shows; its scene
// loads once it is there.
Engine::Routine LevelManager::LoadDailyOrder() {
    DailyOrder::StartDrawing(runtime().app.workerThreads);
    while (!DailyOrder::Drawn()) co_await Engine::NextFrame();
    if (!DailyOrder::Current()) {
        const std::string date = DateText(DailyOrder::Date());
        DailyOrder::Leave();
        NoticeBar::Post("The daily order of " + date + " can't be drawn", "Back to the orders", [] {
            if (Dependencies::Instance()) Dependencies::GameManager().NextLevel();
        });
        co_return;
    }
    if (_sceneLoadedHandler) Engine::SceneManager::sceneLoaded().Remove(_sceneLoadedHandler);
    _sceneLoadedHandler = Engine::SceneManager::sceneLoaded().Add(
        [this](const Engine::Scene& scene, Engine::LoadSceneMode mode) { SceneLoaded(scene, mode); });
    Engine::SceneManager::LoadSceneAsync(DailyOrder::SCENE_NAME, Engine::LoadSceneMode::Additive);
}

Engine::Routine LevelManager::OnLevelLoadedAsync() {
    co_await Engine::WaitForSeconds(1.0);
    OnLevelLoaded.Invoke();
}

std::string LevelManager::GetLevelName(int level) {
    const SceneSettings& sceneSettings = Dependencies::SceneSettings();
    if (Engine::Application::isDevelopmentBuild() && sceneSettings.UseDebugLevel) return sceneSettings.DebugLevelName;

    int total = SceneUtils::GetTotalLevelCount();
    if (level >= total) {
        std::vector<int> excluded;
        for (int e : Dependencies::LevelSettings().ExcludedLevelsFromReplay) {
            if (std::find(excluded.begin(), excluded.end(), e) == excluded.end()) excluded.push_back(e);
        }
        std::vector<int> candidates;
        for (int i = 0; i < total; ++i) candidates.push_back(i);
        if (excluded.size() < static_cast<size_t>(total)) {
            // Numbers below 1 name no level (and e - 1 must not overflow on the smallest one).
            for (int e : excluded) {
                if (e > 0) std::erase(candidates, e - 1);
            }
        }
        if (candidates.empty()) {
            // No level scene in the build: nothing to replay. The load that follows reports the
            // missing scene by name.
            Engine::Log::Error("No level scenes in the build; cannot pick a level for index " + std::to_string(level));
            return SceneUtils::GetLevelName(level + 1);
        }
        Engine::Random::InitState(static_cast<uint32_t>(level));
        level = candidates[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(candidates.size())))];
        // Reseed from the system's random source, so what follows the pick is not the same each time.
        Engine::Random::InitState(Engine::Random::FreshSeed());
    }
    return SceneUtils::GetLevelName(level + 1);
}
