// The completed screen's card comes in a beat after the winning merge: the screen changes at
// once, but the card waits while the win burst plays, so the served order is seen first.
#pragma once

#include <memory>

#include "core/Subject.h"
#include "game/GameState.h"
#include "platform/engine/Engine.h"
#include "platform/engine/UI.h"

class CardEntrance : public Engine::Component {
public:
    static constexpr float BEAT_SECONDS = 0.4f;  // game time before the card shows
    static constexpr float FADE_SECONDS = 0.2f;

    // `group` covers the card and everything on the screen that waits with it.
    // The card fades in as one picture: its panel never shows through its words.
    void Wire(Engine::CanvasGroup* group) {
        _group = group;
        if (group) group->fadesAsOne = true;
    }
    void Start() override;
    void OnDestroy() override;

private:
    Engine::Routine Enter();
    Engine::Ref<Engine::CanvasGroup> _group;
    std::shared_ptr<NuvraGameKit::Core::Observer<GameState>> _gameStateObserver;
};
