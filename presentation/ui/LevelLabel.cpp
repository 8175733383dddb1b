// Level number in the toolbar.
#include "presentation/ui/LevelLabel.h"

#include "game/DailyOrder.h"
#include "game/Dependencies.h"
#include "game/GameManager.h"

void LevelLabel::Start() {
    _levelObserver = Dependencies::GameManager().CurrentLevelIndex().Subscribe([this](int index) {
        if (Engine::Text* t = _text.Get()) t->text = DailyOrder::Active() ? "Daily" : "Level " + std::to_string(index + 1);
    });
}

void LevelLabel::OnDestroy() {
    if (_levelObserver) _levelObserver->Dispose();
    _levelObserver = nullptr;
}

void FirstLevelGoal::Start() {
    // On a child: this component stays awake on its own object while the line comes and goes.
    _levelObserver = Dependencies::GameManager().CurrentLevelIndex().Subscribe([this](int index) {
        for (Engine::GameObject* child : gameObject().transform().Children()) child->SetActive(index == 0 && !DailyOrder::Active());
    });
}

void FirstLevelGoal::OnDestroy() {
    if (_levelObserver) _levelObserver->Dispose();
    _levelObserver = nullptr;
}
