// The quiet message that the order can no longer be served from the board as it stands, with
// Undo and Restart at hand. It follows the level's grid: after every board change it asks the
// dead-end check, and the hint shows it too when the hint finds the order lost.
#pragma once

#include <memory>

#include "board/DeadEndCheck.h"
#include "platform/engine/Engine.h"
#include "platform/engine/UI.h"

class GridManager;

inline constexpr const char* BUTTON_DEAD_END_UNDO = "deadend_undo";

class DeadEndMessage : public Engine::Component {
public:
    // Where the message stands, in layer units above the safe area's bottom, when the gap
    // between the boards is too small for it.
    static constexpr float LOW_Y = 345;

    // `message` is the object shown and hidden; `undo` takes the last swipe back.
    void Wire(Engine::GameObject* message, Engine::Button* undo) {
        _message = message;
        _undo = undo;
    }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void Show();
    void Hide();
    bool Shown() const;
    // The check behind the message (null before Start).
    const DeadEndCheck* Check() const { return _check.get(); }

private:
    void Follow(GridManager* grid);
    void PlaceBetweenTheBoards(Engine::GameObject& message);
    void OnBoardSettled();

    Engine::Ref<Engine::GameObject> _message;
    Engine::Ref<Engine::Button> _undo;
    Engine::Ref<GridManager> _grid;
    int _settledListener = 0;
    std::unique_ptr<DeadEndCheck> _check;
};

// Builds the message at the bottom of the play layer's safe area `parent`, its Undo and its
// Restart (the hint's restart button, named "hint_restart"), and the component.
struct DeadEndParts {
    DeadEndMessage* component;
    Engine::GameObject* message;
    Engine::Button* restart;
};
DeadEndParts BuildDeadEndMessage(Engine::Runtime& r, Engine::GameObject* parent);
