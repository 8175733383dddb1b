// Touch to swipe.
#include "board/InputManager.h"

#include "board/GridManager.h"
#include "board/Tags.h"
#include "game/Dependencies.h"
#include "game/GameManager.h"

// Turns the primary contact into one swipe for the level's grid. Awake builds the controls and
// Start hooks StartTouchPrimary and EndTouchPrimary to them, so Awake has to run first: Start
// dereferences _playerControls without a check. A press stores its point and time and starts the
// Trail coroutine; the release stops that coroutine, stores the end and calls DetectSwipe, which
// hands a direction to OnSwipeDetected. The grid is looked up again on each level load.
void InputManager::Awake() {
    _playerControls = std::make_unique<Engine::PlayerControls>();
    _camera = Engine::Camera::Main();
}

void InputManager::OnEnable() {
    if (_playerControls) _playerControls->Enable();
}

void InputManager::OnDisable() {
    if (_playerControls) _playerControls->Disable();
}

void InputManager::Start() {
    auto& contact = _playerControls->Touch.PrimaryContact;
    // The returned ids are kept because OnDestroy needs them to remove these listeners, whose
    // lambdas hold a bare this.
    _startedListener = contact.started.Add([this](const Engine::CallbackContext& c) { StartTouchPrimary(c); });
    _canceledListener = contact.canceled.Add([this](const Engine::CallbackContext& c) { EndTouchPrimary(c); });
    Engine::Ref<InputManager> self(this);
    // The callback holds a Ref instead of this, so a level load that arrives after the component
    // is gone finds it empty and returns.
    _levelLoaded.Subscribe(Dependencies::LevelManager(), [self] {
        if (!self) return;
        Engine::GameObject* grid = self->runtime().FindWithTag(Tags::GRID);
        self->_gridManager = grid ? grid->GetComponent<GridManager>() : nullptr;
    });
}

void InputManager::OnDestroy() {
    if (_playerControls) {
        auto& contact = _playerControls->Touch.PrimaryContact;
        contact.started.Remove(_startedListener);
        contact.canceled.Remove(_canceledListener);
        _playerControls->Disable();
    }
    _levelLoaded.Reset();
}

Engine::Vector2 InputManager::ScreenToWorld(Engine::Vector2 position) const {
    Engine::Camera* camera = _camera.Get();
    if (!camera) camera = Engine::Camera::Main();
    if (!camera) return {};
    // The camera's height serves as the depth: for a camera at y = 10 looking straight down, a
    // depth of 10 lands on the plane y = 0. World z then travels in the y of the returned Vector2.
    Engine::Vector3 w = camera->ScreenToWorldPoint({position.x, position.y, camera->transform().Position().y});
    return {w.x, w.z};
}

Engine::Vector2 InputManager::PrimaryPosition() const { return ScreenToWorld(Engine::Pointer::position()); }

void InputManager::StartTouchPrimary(const Engine::CallbackContext& context) {
    if (!Dependencies::GameManager().IsWaitingInput()) return;
    _startPosition = ScreenToWorld(Engine::Pointer::position());
    _startTime = static_cast<float>(context.startTime);
    if (auto* trail = _trail.Get()) trail->transform().SetPosition({_startPosition.x, 5.0f, _startPosition.y});
    // Stopping a routine left from an earlier press keeps a single Trail moving the object.
    if (_routine) StopCoroutine(*_routine);
    _routine = StartCoroutine(Trail());
}

Engine::Routine InputManager::Trail() {
    co_await Engine::WaitForEndOfFrame();
    if (auto* trail = _trail.Get()) trail->SetActive(true);
    // The loop has no exit of its own; it ends when EndTouchPrimary or the next press stops it
    // through _routine.
    while (true) {
        Engine::Vector2 p = ScreenToWorld(Engine::Pointer::position());
        if (auto* trail = _trail.Get()) trail->transform().SetPosition({p.x, 5.0f, p.y});
        co_await Engine::NextFrame();
    }
}

void InputManager::EndTouchPrimary(const Engine::CallbackContext& context) {
    if (!Dependencies::GameManager().IsWaitingInput()) return;
    if (auto* trail = _trail.Get()) trail->SetActive(false);
    if (_routine) StopCoroutine(*_routine);
    _routine.reset();
    _endPosition = ScreenToWorld(Engine::Pointer::position());
    _endTime = static_cast<float>(context.time);
    DetectSwipe();
}

void InputManager::DetectSwipe() {
    const GameSettings& s = Dependencies::GameSettings();
    Engine::Vector2 delta = _endPosition - _startPosition;
    float length = delta.Magnitude();
    // Both limits are inclusive: a swipe of exactly the minimum length or exactly the maximum time
    // still counts. Length is in world units, as both points are already converted.
    if (length < s.InputSwipeMinimumDistance) return;
    if (_endTime - _startTime > s.InputSwipeMaximumTime) return;
    // The guard avoids dividing by almost zero when the minimum distance is set to zero.
    Engine::Vector2 d = length > 0.00001f ? delta / length : Engine::Vector2{0, 0};
    // The threshold is the cosine of the widest angle allowed from an axis. At 0.9, a delta of (3,
    // 1) normalises to about (0.95, 0.32) and counts as right alone. The four tests are
    // independent, so the setting must stay above about 0.707 for a diagonal to match none of
    // them.
    float threshold = s.InputDirectionThreshold;
    if (Engine::Vector2::Dot(d, {0, 1}) > threshold) {
        Engine::Log::Info("Swipe Up");
        OnSwipeDetected(SwipeDirection::UP);
    }
    if (Engine::Vector2::Dot(d, {0, -1}) > threshold) {
        Engine::Log::Info("Swipe Down");
        OnSwipeDetected(SwipeDirection::DOWN);
    }
    if (Engine::Vector2::Dot(d, {-1, 0}) > threshold) {
        Engine::Log::Info("Swipe Left");
        OnSwipeDetected(SwipeDirection::LEFT);
    }
    if (Engine::Vector2::Dot(d, {1, 0}) > threshold) {
        Engine::Log::Info("Swipe Right");
        OnSwipeDetected(SwipeDirection::RIGHT);
    }
}

void InputManager::OnSwipeDetected(SwipeDirection direction) {
    GridManager* grid = _gridManager.Get();
    if (!grid) return;  // no level loaded yet
    // The block is chosen by the press point, not by the release point.
    grid->ShiftBlock({_startPosition.x, 0, _startPosition.y}, direction);
}
