// The heads-up display of the main scene: five full-screen layers that follow the game state
// (loading, game, level completed, level failed, coins), the fades between loading and play,
// the coin counter, the next-level and restart buttons, and the development build's frame-rate
// read-out and level menu.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/Subject.h"
#include "game/GameState.h"
#include "platform/engine/Engine.h"
#include "platform/engine/UI.h"
#include "platform/engine/UIEvents.h"
#include "platform/engine/UILayout.h"
#include "presentation/ui/DebugMenu.h"

class CoinGain;

class UI : public Engine::Component {
public:
    // The layers and controls, as the main scene's builder made them.
    struct Wiring {
        Engine::GameObject* loading = nullptr;
        Engine::GameObject* game = nullptr;
        Engine::GameObject* levelCompleted = nullptr;
        Engine::GameObject* levelFailed = nullptr;
        Engine::GameObject* coins = nullptr;
        Engine::GameObject* fps = nullptr;
        Engine::Button* nextLevelButton = nullptr;
        Engine::Button* restartLevelButton = nullptr;
        Engine::Text* coinsText = nullptr;
        Engine::CanvasGroup* loadingGroup = nullptr;
        Engine::CanvasGroup* gameGroup = nullptr;
        Engine::CanvasGroup* coinsGroup = nullptr;
        Engine::RectTransform* toolbar = nullptr;
        Engine::GameObject* settings = nullptr;
        SettingsMenu* settingsMenu = nullptr;
        Engine::Button* settingsOpenButton = nullptr;
        Engine::Button* settingsCloseButton = nullptr;
        CoinGain* coinGain = nullptr;  // the amount that flies into the counter when coins change
    };
    void Wire(const Wiring& w);

    void BindGameState(GameState gameState);
    void UpdateCanvasGroupsVisibility(const std::vector<Engine::GameObject*>& toShow);
    // Fades the loading cover in, then reloads the main scene for the same level. Works once:
    // like the next and restart buttons, it does nothing once a reload has been started.
    void Retry();
    // The toolbar's world position lowered by half the toolbar rectangle's height.
    Engine::Vector3 ToolbarHeight() const;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Raised when a layer is shown or hidden (the playtest trace follows it).
    Engine::Event<const std::string&, bool> OnLayerChanged;

private:
    void SetShown(Engine::GameObject* layer, bool shown);
    void Reveal();
    // True for the first request of a reload; every later one (a second press during the
    // fade) is refused, so the fade does not start over and no second interstitial is asked.
    bool BeginReload();
    void FadeOutAndRetry();
    // Coins changed in play or on a level's end screen: the amount flies into the counter, which
    // shows for the while even where the state hides it.
    void CoinsChanged(int delta);

    Engine::Ref<Engine::GameObject> Loading, Game, LevelCompleted, LevelFailed, Coins, Fps, Settings;
    Engine::Ref<Engine::Button> _nextLevelButton, _restartLevelButton, _settingsOpenButton, _settingsCloseButton;
    Engine::Ref<Engine::Text> _coinsText;
    Engine::Ref<Engine::CanvasGroup> _loadingGroup, _gameGroup, _coinsGroup;
    Engine::Ref<Engine::RectTransform> _toolbar;
    Engine::Ref<SettingsMenu> _settingsMenu;
    std::vector<Engine::GameObject*> _canvasList;
    std::shared_ptr<NuvraGameKit::Core::Observer<GameState>> _gameStateObserver;
    std::shared_ptr<NuvraGameKit::Core::Observer<int>> _coinObserver;
    bool _reloadStarted = false;
    Engine::Ref<CoinGain> _coinGain;
    std::optional<int> _shownCoins;
    bool _coinsUpForGain = false;
};

// Keeps a single UI event dispatcher: created once before the first scene loads, it removes
// the surplus dispatchers that scenes bring along after every scene load.
class SingleEventSystem : public Engine::Component {
public:
    static inline Engine::Ref<SingleEventSystem> instance;
    static void Init(Engine::Runtime& runtime);

    void OnEnable() override;
    void OnDisable() override;

private:
    void HandleSceneLoaded(const Engine::Scene& scene, Engine::LoadSceneMode mode);
    static bool IsInPersistentScene(const Engine::EventSystem& dispatcher);
    int _handler = 0;
};
