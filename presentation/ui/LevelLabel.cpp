// Level number in the toolbar.
#include "presentation/ui/LevelLabel.h"

#include "game/Dependencies.h"
#include "game/GameManager.h"

void LevelLabel::Start() {
    _levelObserver = Dependencies::GameManager().CurrentLevelIndex().Subscribe([this](int index) {
        if (Engine::Text* t = _text.Get()) t->text = "Level " + std::to_string(index + 1);
    });
}

void LevelLabel::OnDestroy() {
    if (_levelObserver) _levelObserver->Dispose();
    _levelObserver = nullptr;
}
