// Layout of the table background and the chopsticks from what the main camera sees.
#include "game/GameEnvironment.h"

#include "game/Dependencies.h"
#include "game/GameManager.h"

void GameEnvironment::Configure(Engine::SpriteRenderer* gameBackground, Engine::SpriteRenderer* chopsticks,
                                float chopstickCenterOffset, float chopsticScaleFactor) {
    _gameBackground = gameBackground;
    _chopsticks = chopsticks;
    _chopstickCenterOffset = chopstickCenterOffset;
    _chopsticScaleFactor = chopsticScaleFactor;
}

void GameEnvironment::Start() {
    if (!Dependencies::Instance()) {
        Engine::Log::Error("GameEnvironment: no Dependencies in the main scene; the table is not laid out");
        return;
    }
    _gameStateObserver = Dependencies::GameManager().State().Subscribe([this](GameState s) { Bind(s); });
}

void GameEnvironment::OnDestroy() {
    if (_gameStateObserver) {
        _gameStateObserver->Dispose();
        _gameStateObserver = nullptr;
    }
}

void GameEnvironment::Bind(GameState state) {
    if (state == GameState::WAITING_INPUT && !_isInitialized) Initialize();
}

void GameEnvironment::Initialize() {
    _isInitialized = true;
    Engine::Camera* camera = Engine::Camera::Main();
    if (!camera) {
        Engine::Log::Error("GameEnvironment: no main camera; the table is not laid out");
        return;
    }
    const int width = Engine::Screen::width();
    const int height = Engine::Screen::height();
    const Engine::Vector3 lowerLeft = camera->ScreenToWorldPoint({0, 0, 0});
    const Engine::Vector3 upperRight =
        camera->ScreenToWorldPoint({static_cast<float>(width), static_cast<float>(height), 0});
    // Whole pixels: on an odd screen size the centre is the pixel just below and left of the middle.
    const Engine::Vector3 centre =
        camera->ScreenToWorldPoint({static_cast<float>(width / 2), static_cast<float>(height / 2), 0});
    const float visibleWidth = upperRight.x - lowerLeft.x;
    const float visibleDepth = upperRight.z - lowerLeft.z;

    if (_gameBackground) {
        _gameBackground->transform().SetPosition({centre.x, 0, centre.z});
        _gameBackground->size = {visibleWidth * 1.1f, visibleDepth * 1.1f};
    }
    if (_chopsticks) {
        _chopsticks->transform().SetPosition({centre.x, 0, centre.z - _chopstickCenterOffset});
        const float scale = visibleWidth * _chopsticScaleFactor;
        _chopsticks->transform().SetLocalScale({scale, scale, scale});
    }
}

Engine::GameObject* AddGameEnvironment(Engine::Runtime& runtime, float chopstickCenterOffset,
                                       float chopsticScaleFactor) {
    runtime.BeginBuild();
    Engine::GameObject* root = runtime.CreateObject("GameEnvironment");
    Engine::GameObject* backgroundObject = runtime.CreateObject("GameBackground", root);
    auto* background = backgroundObject->AddComponent<Engine::SpriteRenderer>();
    background->sprite = TABLE_BACKGROUND_SPRITE;
    background->sortingOrder = TABLE_BACKGROUND_SORTING_ORDER;
    Engine::GameObject* chopsticksObject = runtime.CreateObject("Chopsticks", root);
    auto* chopsticks = chopsticksObject->AddComponent<Engine::SpriteRenderer>();
    chopsticks->sprite = CHOPSTICKS_SPRITE;
    // The sprite is four times as long as it is wide; its length lies along z.
    chopsticks->size = {0.25f, 1.0f};
    // Laid across the table between the two boards, at a slight slant.
    chopsticksObject->transform().SetLocalEulerAngles({0, 78, 0});
    chopsticks->sortingOrder = CHOPSTICKS_SORTING_ORDER;
    root->AddComponent<GameEnvironment>()->Configure(background, chopsticks, chopstickCenterOffset,
                                                     chopsticScaleFactor);
    runtime.EndBuild();
    return root;
}
