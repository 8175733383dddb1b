// Turns the level index into a level scene, loads it on top of the main scene, and announces
// one second after loading that the level is ready (and, for what must be in place before the
// level is first drawn, at once that its scene is in).
#pragma once

#include <string>

#include "platform/engine/Engine.h"

class LevelManager : public Engine::Component {
public:
    // Raised once per level load, one second after the level scene has loaded.
    Engine::Event<> OnLevelLoaded;
    // Raised once per level load on the frame the level scene is in, before it is first drawn:
    // for what sizes the level's looks (the camera's framing), so that they are made once.
    Engine::Event<> OnLevelSceneLoaded;

    void LoadLevel(int level);
    // The scene name for a zero-based level index, with the replay pick past the last level.
    std::string GetLevelName(int level);

    void OnDestroy() override;

    // Tells the player on screen that the level scene `name` cannot be served and why, with a
    // way on: a button that moves on to the next level. The loading screen never waits for good.
    static void ReportUnservable(const std::string& name, const std::string& why);

private:
    void SceneLoaded(const Engine::Scene& scene, Engine::LoadSceneMode mode);
    Engine::Routine OnLevelLoadedAsync();
    Engine::Routine LoadDailyOrder();

    int _sceneLoadedHandler = 0;
};

// A listener on a level manager's OnLevelLoaded (or another of its events) that removes itself
// when reset or destroyed, also when the level manager went first (both die with the main scene).
class LevelLoadedSubscription {
public:
    LevelLoadedSubscription() = default;
    LevelLoadedSubscription(const LevelLoadedSubscription&) = delete;
    LevelLoadedSubscription& operator=(const LevelLoadedSubscription&) = delete;
    ~LevelLoadedSubscription() { Reset(); }

    void Subscribe(LevelManager& levelManager, std::function<void()> listener,
                   Engine::Event<> LevelManager::*event = &LevelManager::OnLevelLoaded) {
        Reset();
        _levelManager = &levelManager;
        _event = event;
        _id = (levelManager.*event).Add(std::move(listener));
    }
    void Reset() {
        if (LevelManager* lm = _levelManager.Get()) (lm->*_event).Remove(_id);
        _levelManager.Reset();
        _id = 0;
    }

private:
    Engine::Ref<LevelManager> _levelManager;
    Engine::Event<> LevelManager::*_event = &LevelManager::OnLevelLoaded;
    int _id = 0;
};

