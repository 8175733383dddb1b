// The toolbar's hint: points the arrow at the next move of a shortest win, or, when the order
// can no longer be finished, says so and offers a restart.
#pragma once

#include <memory>
#include <optional>

#include "core/Subject.h"
#include "game/GameState.h"
#include "platform/engine/Engine.h"
#include "platform/engine/UI.h"

class HintControl : public Engine::Component {
public:
    void Wire(Engine::Button* hintButton, Engine::GameObject* stuckPanel, Engine::Button* restartButton) {
        _hintButton = hintButton;
        _stuckPanel = stuckPanel;
        _restartButton = restartButton;
    }
    void Start() override;
    void OnDestroy() override;

    // What the last press found, for tests and the trace. TOO_FEW_COINS: a paid hint was due
    // and the coins didn't cover it (the coins video was offered instead when one is loaded).
    enum class Answer { NONE, ARROW, STUCK, NOTHING_FOUND, TOO_FEW_COINS };
    Answer LastAnswer() const { return _lastAnswer; }
    // The block the last arrow pointed at (its own position, world x and z).
    Engine::Vector2 LastHintBlock() const { return _lastBlock; }

    void ShowHint();
    // Arrows shown in this level; the first is free, each further one costs HintCoinCost.
    int HintsShown() const { return _hintsShown; }
    void Update() override;

private:
    void UpdateCaption();
    Engine::Ref<Engine::Button> _hintButton;
    Engine::Ref<Engine::GameObject> _stuckPanel;
    Engine::Ref<Engine::Button> _restartButton;
    std::shared_ptr<NuvraGameKit::Core::Observer<GameState>> _gameStateObserver;
    Answer _lastAnswer = Answer::NONE;
    Engine::Vector2 _lastBlock;
    int _hintsShown = 0;
};

// The completed screen's rating: the moves made against the level's par, and three stars at
// par, fewer above it.
class LevelResult : public Engine::Component {
public:
    void Wire(Engine::Text* movesText, std::vector<Engine::Image*> stars) {
        _movesText = movesText;
        _stars.clear();
        for (auto* s : stars) _stars.emplace_back(s);
    }
    // Stars for `moves` made against `par`: 3 at par or below, 2 within half as many again, else 1.
    static int StarsFor(int moves, int par);
    // Raised when the completed screen shows its rating: the moves, the par (when the level
    // states one) and the stars.
    static inline Engine::Event<int, std::optional<int>, int> OnShown;

    void Start() override;
    void OnDestroy() override;
    int Stars() const { return _shownStars; }

private:
    void Show();
    Engine::Ref<Engine::Text> _movesText;
    std::vector<Engine::Ref<Engine::Image>> _stars;
    std::shared_ptr<NuvraGameKit::Core::Observer<GameState>> _gameStateObserver;
    int _shownStars = 0;
};
