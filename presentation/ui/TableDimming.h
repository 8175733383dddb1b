// The completed screen's dimming, drawn on the table rather than on the screen layer, so that the
// merge and win bursts, drawn above the table, stay bright over it while the card sits on top.
#pragma once

#include <memory>

#include "core/Subject.h"
#include "game/GameState.h"
#include "platform/engine/Engine.h"

class TableDimming : public Engine::Component {
public:
    static constexpr float ALPHA = 0.55f;

    void Wire(Engine::SpriteRenderer* shade) { _shade = shade; }
    void Start() override;
    // Keeps the shade under the camera, wherever the framing has put it.
    void LateUpdate() override;
    void OnDestroy() override;

    bool Shown() const;

private:
    Engine::Ref<Engine::SpriteRenderer> _shade;
    std::shared_ptr<NuvraGameKit::Core::Observer<GameState>> _gameStateObserver;
};

// The shade and its component, in the main scene.
TableDimming* AddTableDimming(Engine::Runtime& r);
