// The toolbar's label of the level being played ("Level 4"), following the level index.
#pragma once

#include <memory>

#include "core/Subject.h"
#include "platform/engine/Engine.h"
#include "platform/engine/UI.h"

class LevelLabel : public Engine::Component {
public:
    void Wire(Engine::Text* text) { _text = text; }
    void Start() override;
    void OnDestroy() override;

private:
    Engine::Ref<Engine::Text> _text;
    std::shared_ptr<NuvraGameKit::Core::Observer<int>> _levelObserver;
};
