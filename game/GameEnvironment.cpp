// Layout of the table background and the chopsticks from what the main camera sees.
#include "game/GameEnvironment.h"

#include <cmath>
#include <limits>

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

void GameEnvironment::LateUpdate() {
    Engine::SpriteRenderer* background = _gameBackground.Get();
    Engine::Vector2 low, high;
    if (!_isInitialized || !background || !VisibleArea(low, high)) return;
    // Only a camera that frames the boards anew moves the table; between times it is left alone.
    if (low == _viewLow && high == _viewHigh) return;
    _viewLow = low, _viewHigh = high;
    Engine::Vector3 at = background->transform().Position();
    Engine::Vector2 half = background->size * 0.5f;
    Engine::Vector2 tableLow{at.x - half.x, at.z - half.y}, tableHigh{at.x + half.x, at.z + half.y};
    if (low.x >= tableLow.x && low.y >= tableLow.y && high.x <= tableHigh.x && high.y <= tableHigh.y) return;
    // The table keeps what it covered and takes in the new view with the same margin as at first,
    // so a camera gliding to a new framing grows it a few times at most.
    Engine::Vector2 margin = (high - low) * 0.05f;
    tableLow = {std::min(tableLow.x, low.x - margin.x), std::min(tableLow.y, low.y - margin.y)};
    tableHigh = {std::max(tableHigh.x, high.x + margin.x), std::max(tableHigh.y, high.y + margin.y)};
    background->transform().SetPosition({(tableLow.x + tableHigh.x) * 0.5f, at.y, (tableLow.y + tableHigh.y) * 0.5f});
    background->size = tableHigh - tableLow;
}

bool GameEnvironment::VisibleArea(Engine::Vector2& low, Engine::Vector2& high) {
    Engine::Camera* camera = Engine::Camera::Main();
    if (!camera) return false;
    Engine::Vector3 a = camera->ScreenToWorldPoint({0, 0, 0});
    Engine::Vector3 b = camera->ScreenToWorldPoint(
        {static_cast<float>(Engine::Screen::width()), static_cast<float>(Engine::Screen::height()), 0});
    low = {std::min(a.x, b.x), std::min(a.z, b.z)};
    high = {std::max(a.x, b.x), std::max(a.z, b.z)};
    return true;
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
    VisibleArea(_viewLow, _viewHigh);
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
        KeepChopsticksOffTheBoards();
    }
}

// The chopsticks lie where the layout puts them, but never over or under a board or its
// caption: drawn smaller to fit the free strip of table they lie in, or not at all when the
// strip is too narrow (a short screen frames the boards close together).
void GameEnvironment::KeepChopsticksOffTheBoards() {
    Engine::SpriteRenderer* sticks = _chopsticks.Get();
    if (!sticks) return;
    const Engine::Vector3 at = sticks->transform().Position();
    const Engine::Vector3 scale = sticks->transform().LossyScale();
    // The free strip along z around the sticks' centre line, between what lies on the table.
    float below = -std::numeric_limits<float>::infinity(), above = std::numeric_limits<float>::infinity();
    bool onSomething = false;
    runtime().ForEachObjectOfType<Engine::SpriteRenderer>([&](const Engine::SpriteRenderer& r) {
        if (&r == sticks || &r == _gameBackground.Get() || !r.Enabled()) return;
        Engine::Vector3 p = r.transform().Position(), k = r.transform().LossyScale();
        float halfZ = std::fabs(r.size.y * k.z) * 0.5f;
        if (p.z + halfZ <= at.z) below = std::max(below, p.z + halfZ);
        else if (p.z - halfZ >= at.z) above = std::min(above, p.z - halfZ);
        else onSomething = true;
    });
    sticks->size = CHOPSTICKS_SIZE;
    if (!std::isfinite(below) && !std::isfinite(above)) return;
    constexpr float CLEARANCE = 0.08f;
    float room = onSomething ? 0.0f : std::min(at.z - below, above - at.z) - CLEARANCE;
    // Half the z extent of the turned sticks at their drawn size.
    const float turn = std::fabs(sticks->transform().LocalEulerAngles().y) * Engine::DEG_TO_RAD;
    float halfZ = 0.5f * (std::fabs(CHOPSTICKS_SIZE.y * scale.z * std::cos(turn)) +
                          std::fabs(CHOPSTICKS_SIZE.x * scale.x * std::sin(turn)));
    float fit = halfZ > 0 ? std::min(1.0f, room / halfZ) : 1.0f;
    constexpr float SMALLEST = 0.3f;  // smaller than this they would read as crumbs
    sticks->size = fit >= SMALLEST ? CHOPSTICKS_SIZE * fit : Engine::Vector2{0, 0};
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
    chopsticks->size = CHOPSTICKS_SIZE;
    // Laid across the table between the two boards, at a slight slant.
    chopsticksObject->transform().SetLocalEulerAngles({0, 78, 0});
    chopsticks->sortingOrder = CHOPSTICKS_SORTING_ORDER;
    root->AddComponent<GameEnvironment>()->Configure(background, chopsticks, chopstickCenterOffset,
                                                     chopsticScaleFactor);
    runtime.EndBuild();
    return root;
}
