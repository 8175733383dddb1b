// The beat, then the fade in.
#include "presentation/ui/CardEntrance.h"

#include "game/Dependencies.h"
#include "game/GameManager.h"
#include "platform/tween/Tweens.h"

void CardEntrance::Start() {
    _gameStateObserver = Dependencies::GameManager().State().Subscribe([this](GameState s) {
        if (s == GameState::LEVEL_COMPLETED) StartCoroutine(Enter());
    });
}

void CardEntrance::OnDestroy() {
    if (_gameStateObserver) _gameStateObserver->Dispose();
    _gameStateObserver = nullptr;
}

Engine::Routine CardEntrance::Enter() {
    Engine::Ref<Engine::CanvasGroup> group = _group;
    // Hidden groups take no presses: the next button waits with the card.
    if (group) group->alpha = 0;
    co_await Engine::WaitForSeconds(BEAT_SECONDS);
    if (group) Engine::Tweens::Fade(*group, 1.0f, FADE_SECONDS);
}
