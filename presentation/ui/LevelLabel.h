// The toolbar's label of the level being played ("Level 4"), following the level index, and the
// first level's line that says in words what to do.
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

// Shown on the first level only: its object is active exactly while the level index is 0.
class FirstLevelGoal : public Engine::Component {
public:
    void Start() override;
    void OnDestroy() override;

private:
    std::shared_ptr<NuvraGameKit::Core::Observer<int>> _levelObserver;
};
