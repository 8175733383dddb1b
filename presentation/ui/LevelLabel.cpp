// Level number in the toolbar.
#include "presentation/ui/LevelLabel.h"

#include "game/DailyOrder.h"
#include "game/Dependencies.h"
#include "game/GameManager.h"
#include "board/GridManager.h"
#include "presentation/camera/CameraFraming.h"

void LevelLabel::Start() {
    _levelObserver = Dependencies::GameManager().CurrentLevelIndex().Subscribe([this](int index) {
        if (Engine::Text* t = _text.Get()) t->text = "Level " + std::to_string(index + 1);
    });
}

void LevelLabel::OnDestroy() {
    if (_levelObserver) _levelObserver->Dispose();
    _levelObserver = nullptr;
}

Engine::GameObject* FirstLevelGoal::Line() const {
    Engine::GameObject* goal = _goal.Get();
    return goal && !goal->transform().Children().empty() ? goal->transform().Children().front() : nullptr;
}

void FirstLevelGoal::Start() {
    Show("");
    // Decided as the level scene comes in, before the camera frames the boards clear of it.
    Engine::Ref<FirstLevelGoal> self(this);
    _sceneLoaded.Subscribe(
        Dependencies::LevelManager(), [self] { if (self) self->Decide(); }, &LevelManager::OnLevelSceneLoaded);
    _gameStateObserver = Dependencies::GameManager().State().Subscribe([this](GameState s) {
        if (s == GameState::WAITING_INPUT) Decide();
        if (s == GameState::WAITING_INPUT && !_logged && !_shown.empty()) {
            _logged = true;
            Engine::Log::Info("Lesson: " + _shown);
        }
    });
}

// The level scene loads after the main scene: the line is decided once its grid is there (as it
// comes in, or on the first update that finds it).
void FirstLevelGoal::Update() { Decide(); }

void FirstLevelGoal::Decide() {
    if (_decided) return;
    GridManager* grid = FindLevelGrid();
    if (!grid) return;
    _decided = true;
    std::string text = grid->Lesson();
    if (text.empty() && Dependencies::GameManager().PlayedLevel() == 0 && !DailyOrder::Active()) text = GOAL;
    Show(text);
}

void FirstLevelGoal::Show(const std::string& text) {
    _shown = text;
    Engine::GameObject* goal = _goal.Get();
    if (!goal) return;
    for (Engine::GameObject* child : goal->transform().Children()) {
        child->SetActive(!text.empty());
        if (auto* label = child->GetComponentInChildren<Engine::Text>(); label && !text.empty()) label->text = text;
    }
}

void FirstLevelGoal::OnDestroy() {
    _sceneLoaded.Reset();
    if (_levelObserver) _levelObserver->Dispose();
    _levelObserver = nullptr;
    if (_gameStateObserver) _gameStateObserver->Dispose();
    _gameStateObserver = nullptr;
}
