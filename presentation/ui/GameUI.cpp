// Layers by game state, fades, coins, buttons and the single event dispatcher.
#include "presentation/ui/GameUI.h"

#include <algorithm>

#include "ads/AdsManager.h"
#include "game/Dependencies.h"
#include "game/GameManager.h"
#include "platform/engine/UIEvents.h"
#include "platform/tween/Tweens.h"
#include "presentation/ui/CoinFormat.h"
#include "presentation/ui/CoinGain.h"

// Shows the screen layers that fit the game state and keeps a single event dispatcher across scene
// loads. Wire has to run before Start, which hooks up the buttons and observes state and coins;
// from then on state changes go through BindGameState, and SetShown does the switching. Leaving
// the loading cover goes through a fade and then Reveal, while a retry fades the cover back in
// before the scene is loaded again. Callbacks that may outlive this component hold a Ref to it and
// check it first.
void UI::Wire(const Wiring& w) {
    Loading = w.loading, Game = w.game, LevelCompleted = w.levelCompleted, LevelFailed = w.levelFailed;
    Coins = w.coins, Fps = w.fps, Settings = w.settings;
    _nextLevelButton = w.nextLevelButton, _restartLevelButton = w.restartLevelButton;
    _settingsOpenButton = w.settingsOpenButton, _settingsCloseButton = w.settingsCloseButton;
    _coinsText = w.coinsText;
    _loadingGroup = w.loadingGroup, _gameGroup = w.gameGroup, _coinsGroup = w.coinsGroup;
    _toolbar = w.toolbar;
    _settingsMenu = w.settingsMenu;
    _coinGain = w.coinGain;
}

void UI::Start() {
    // Filled before the state is observed, because BindGameState can only show or hide layers in
    // this list. Fps and Settings are left out, so state changes do not touch them.
    _canvasList = {Loading.Get(), Game.Get(), LevelCompleted.Get(), LevelFailed.Get(), Coins.Get()};

    auto interstitial = [] {
        if (AdsManager* ads = AdsManager::Instance()) ads->ShowInterstitial("next_level", false, nullptr);
    };
    Engine::Ref<UI> self(this);
    if (auto* next = _nextLevelButton.Get()) {
        next->onClick.Add([self, interstitial] {
            // The reload is claimed before the interstitial is asked for, so a second press brings
            // neither another ad nor another level change.
            if (!self || !self->BeginReload()) return;
            interstitial();
            Dependencies::GameManager().NextLevel();
        });
    }
    if (auto* restart = _restartLevelButton.Get()) {
        restart->onClick.Add([self, interstitial] {
            if (!self || !self->BeginReload()) return;
            interstitial();
            self->FadeOutAndRetry();
        });
    }
    Engine::Ref<SettingsMenu> menu = _settingsMenu;
    if (auto* open = _settingsOpenButton.Get()) open->onClick.Add([menu] {
        if (menu) menu->gameObject().SetActive(true);
    });
    if (auto* close = _settingsCloseButton.Get()) close->onClick.Add([menu] {
        if (menu) menu->gameObject().SetActive(false);
    });

    GameManager& gm = Dependencies::GameManager();
    _gameStateObserver = gm.State().Subscribe([this](GameState s) { BindGameState(s); });
    _coinObserver = gm.Coins().Subscribe([this](int coins) {
        if (Engine::Text* text = _coinsText.Get()) text->text = FormatCoins(coins);
        // The saved coins arrive while the level loads: that is no change the player made.
        bool loading = Dependencies::GameManager().State().Value() == GameState::LOADING;
        // The first value seen is only recorded, since there is nothing to compare it with. After
        // that a change from 120 to 150 in play flies +30, and spending flies a negative amount.
        if (_shownCoins && *_shownCoins != coins && !loading) CoinsChanged(coins - *_shownCoins);
        _shownCoins = coins;
    });

    bool dev = Engine::Application::isDevelopmentBuild();
    const DebugSettings& debug = Dependencies::DebugSettings();
    if (Engine::GameObject* fps = Fps.Get()) fps->SetActive(dev && debug.ShowFps);
    // The menu stays away when the scene already forces a debug level, and its buttons are made
    // only if it is shown.
    bool showSettings = dev && debug.DebugSettingsMenu && !Dependencies::SceneSettings().UseDebugLevel;
    if (Engine::GameObject* settings = Settings.Get()) settings->SetActive(showSettings);
    if (showSettings) {
        if (SettingsMenu* m = _settingsMenu.Get()) m->Initialize();
    }
}

// The counter's text is already up to date here; this only adds the flight. If the state hides the
// counter, it is brought up for the flight with its alpha set to 1, as an earlier fade may have
// left it transparent, and the flag tells Update to put it away again.
void UI::CoinsChanged(int delta) {
    CoinGain* gain = _coinGain.Get();
    if (!gain) return;
    gain->Fly(delta);
    Engine::GameObject* coins = Coins.Get();
    if (coins && !coins->ActiveSelf()) {
        if (Engine::CanvasGroup* group = _coinsGroup.Get()) group->alpha = 1;
        SetShown(coins, true);
        _coinsUpForGain = true;
    }
}

void UI::Update() {
    if (!_coinsUpForGain) return;
    CoinGain* gain = _coinGain.Get();
    if (gain && gain->Busy()) return;
    // Cleared before the state is looked at: if play has resumed meanwhile, the counter belongs on
    // screen and simply stays.
    _coinsUpForGain = false;
    // Back to what the state shows: the completed screen has no counter of its own.
    if (Dependencies::GameManager().IsLevelCompleted()) SetShown(Coins.Get(), false);
}

void UI::OnDestroy() {
    if (_gameStateObserver) _gameStateObserver->Dispose();
    _gameStateObserver = nullptr;
    if (_coinObserver) _coinObserver->Dispose();
    _coinObserver = nullptr;
}

// A null layer or one already in the wanted state returns early, so OnLayerChanged reports real
// changes only.
void UI::SetShown(Engine::GameObject* layer, bool shown) {
    if (!layer || layer->ActiveSelf() == shown) return;
    layer->SetActive(shown);
    OnLayerChanged.Invoke(layer->Name(), shown);
}

void UI::UpdateCanvasGroupsVisibility(const std::vector<Engine::GameObject*>& toShow) {
    for (Engine::GameObject* layer : _canvasList) {
        // Layers not named in the list are hidden, so a caller passes the full set it wants to
        // see.
        SetShown(layer, std::find(toShow.begin(), toShow.end(), layer) != toShow.end());
    }
}

void UI::BindGameState(GameState gameState) {
    switch (gameState) {
        case GameState::LOADING: UpdateCanvasGroupsVisibility({Loading.Get()}); break;
        case GameState::WAITING_INPUT:
        case GameState::MOVING:
            // While the cover is up, the game layers wait for its fade to end. Later changes
            // between waiting and moving take the other branch, where nothing switches if both
            // layers are already shown.
            if (Loading && Loading->ActiveSelf()) {
                if (Engine::CanvasGroup* group = _loadingGroup.Get()) {
                    Engine::Ref<UI> self(this);
                    Engine::Tweens::Fade(*group, 0.0f, Dependencies::GameSettings().LoadingFadeDuration)
                        .OnComplete([self] {
                            // Each change of state while the cover fades starts a fade of its
                            // own; one that ends after a give-up or a win keeps that screen.
                            GameState now = Dependencies::GameManager().State().Value();
                            if (self && (now == GameState::WAITING_INPUT || now == GameState::MOVING)) self->Reveal();
                        });
                }
            } else {
                UpdateCanvasGroupsVisibility({Game.Get(), Coins.Get()});
            }
            break;
        case GameState::LEVEL_COMPLETED: UpdateCanvasGroupsVisibility({LevelCompleted.Get()}); break;
        case GameState::LEVEL_FAILED: UpdateCanvasGroupsVisibility({LevelFailed.Get(), Coins.Get()}); break;
    }
}

void UI::Reveal() {
    // A quick level can end while the cover still fades: the screen of the state reached wins.
    GameState now = Dependencies::GameManager().State().Value();
    if (now != GameState::WAITING_INPUT && now != GameState::MOVING) {
        BindGameState(now);
        return;
    }
    Engine::CanvasGroup* coins = _coinsGroup.Get();
    Engine::CanvasGroup* game = _gameGroup.Get();
    // Both groups go transparent before their layers are activated; otherwise they would flash at
    // full strength before fading in.
    if (coins) coins->alpha = 0;
    if (game) game->alpha = 0;
    UpdateCanvasGroupsVisibility({Game.Get(), Coins.Get()});
    float duration = Dependencies::GameSettings().LoadingFadeDuration;
    if (coins) Engine::Tweens::Fade(*coins, 1.0f, duration);
    if (game) Engine::Tweens::Fade(*game, 1.0f, duration);
}

bool UI::BeginReload() {
    if (_reloadStarted) return false;
    // Nothing sets this back, so this component grants one reload in its lifetime.
    _reloadStarted = true;
    return true;
}

void UI::Retry() {
    if (BeginReload()) FadeOutAndRetry();
}

// Callers must have won BeginReload first, as this does not check it. Without a cover group there
// is nothing to fade and the retry happens at once.
void UI::FadeOutAndRetry() {
    Engine::CanvasGroup* group = _loadingGroup.Get();
    if (!group) {
        Dependencies::GameManager().RetryLevel();
        return;
    }
    group->alpha = 0;
    // Only the cover is switched on; the layers below stay active, so the fade runs over the
    // screen the player was on.
    SetShown(Loading.Get(), true);
    Engine::Tweens::Fade(*group, 1.0f, Dependencies::GameSettings().LoadingFadeDuration).OnComplete([] {
        // The dependencies may be gone by the time the fade ends, and then there is no level to
        // retry.
        if (Dependencies::Instance()) Dependencies::GameManager().RetryLevel();
    });
}

Engine::Vector3 UI::ToolbarHeight() const {
    Engine::RectTransform* toolbar = _toolbar.Get();
    if (!toolbar) return {};
    Engine::Vector3 p = toolbar->transform().Position();
    // The rectangle's own height, in the layer's units rather than screen pixels.
    float scale = 1.0f;
    for (Engine::GameObject* o = &toolbar->gameObject(); o; o = o->transform().Parent() ? &o->transform().Parent()->gameObject() : nullptr) {
        // The walk does not stop at the first canvas, so the outermost one sets the scale. A
        // toolbar 300 pixels high at scale 2 is 150 units, and the result lies 75 below its
        // position.
        if (auto* canvas = o->GetComponent<Engine::Canvas>()) scale = canvas->ScaleFactor();
    }
    Engine::Rect r = toolbar->ScreenRect();
    return {p.x, p.y - r.height / scale * 0.5f, p.z};
}

// ---- SingleEventSystem -------------------------------------------------------------------------

void SingleEventSystem::Init(Engine::Runtime& runtime) {
    Engine::GameObject* o = runtime.CreateObject("SingleEventSystem");
    // Kept across scene loads, so both the dispatcher and the listener that removes surplus ones
    // survive a reload.
    runtime.DontDestroyOnLoad(o);
    // The run's one dispatcher lives here, in the persistent scene; any a scene brings is surplus.
    o->AddComponent<Engine::EventSystem>();
    instance = o->AddComponent<SingleEventSystem>();
}

void SingleEventSystem::OnEnable() {
    _handler = runtime().SceneLoaded().Add(
        [this](const Engine::Scene& scene, Engine::LoadSceneMode mode) { HandleSceneLoaded(scene, mode); });
}

void SingleEventSystem::OnDisable() {
    // Removed with the id from OnEnable, so enabling again does not leave two listeners behind.
    runtime().SceneLoaded().Remove(_handler);
    _handler = 0;
}

bool SingleEventSystem::IsInPersistentScene(const Engine::EventSystem& dispatcher) {
    return dispatcher.gameObject().SceneHandle() == Engine::PERSISTENT_SCENE;
}

void SingleEventSystem::HandleSceneLoaded(const Engine::Scene&, Engine::LoadSceneMode) {
    std::vector<Engine::EventSystem*> dispatchers;
    for (Engine::EventSystem* d : runtime().FindObjectsOfType<Engine::EventSystem>()) {
        // Dispatchers already marked for destruction or inactive do not count, or a lone working
        // one could look like a duplicate.
        if (d->IsActiveAndEnabled() && !d->gameObject().IsDestroyRequested()) dispatchers.push_back(d);
    }
    if (dispatchers.size() < 2) return;
    for (Engine::EventSystem* d : dispatchers) {
        // The dispatcher's whole object is destroyed, along with whatever else sits on it. The one
        // made by Init is spared because it lives in the persistent scene.
        if (!IsInPersistentScene(*d)) runtime().Destroy(&d->gameObject());
    }
}
