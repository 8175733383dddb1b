// Turns touches into swipes: listens to the primary touch, converts touch-down and release to
// points on the board plane, shows a trail under the finger, and hands a swipe in one of four
// directions to the level's grid. Input is only taken while the game waits for it.
#pragma once

#include <memory>
#include <optional>

#include "board/SwipeDirection.h"
#include "game/LevelManager.h"
#include "platform/engine/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/input/PlayerControls.h"

class GridManager;

class InputManager : public Engine::Component {
public:
    void SetTrail(Engine::GameObject* trail) { _trail = trail; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;

    Engine::Vector2 PrimaryPosition() const;

private:
    void StartTouchPrimary(const Engine::CallbackContext& context);
    void EndTouchPrimary(const Engine::CallbackContext& context);
    Engine::Routine Trail();
    void DetectSwipe();
    void OnSwipeDetected(SwipeDirection direction);
    Engine::Vector2 ScreenToWorld(Engine::Vector2 position) const;

    Engine::Ref<Engine::GameObject> _trail;
    std::unique_ptr<Engine::PlayerControls> _playerControls;
    Engine::Ref<Engine::Camera> _camera;
    Engine::Vector2 _startPosition;
    float _startTime = 0;
    Engine::Vector2 _endPosition;
    float _endTime = 0;
    std::optional<Engine::RoutineId> _routine;
    Engine::Ref<GridManager> _gridManager;
    int _startedListener = 0;
    int _canceledListener = 0;
    LevelLoadedSubscription _levelLoaded;
};
