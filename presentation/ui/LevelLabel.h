// The toolbar's label of the level being played ("Level 4"), following the level index, and the
// lesson line at the bottom: the first level's words on what to do, and on a level that brings
// something new its lesson.
#pragma once

#include <memory>

#include <string>

#include "core/Subject.h"
#include "game/GameState.h"
#include "game/LevelManager.h"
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

// The lesson line: shown for the whole level when the level's grid carries a lesson, and on the
// first level in any case (with the goal in words when it has no lesson of its own). The line
// is the first child of the wired object, its words that child's Text. This component lives on
// an object that stays active while the play layer waits under the loading cover, so the line
// is decided before the camera frames the boards. Writes "Lesson: ..." to the log as play begins.
class FirstLevelGoal : public Engine::Component {
public:
    static constexpr const char* GOAL = "Swipe pieces to make your board match the order above";

    void Wire(Engine::GameObject* goal) { _goal = goal; }
    // The line itself (shown or hidden), or null.
    Engine::GameObject* Line() const;

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    // The words shown, empty while the line is hidden.
    const std::string& Shown() const { return _shown; }

private:
    void Show(const std::string& text);
    void Decide();
    Engine::Ref<Engine::GameObject> _goal;
    std::shared_ptr<NuvraGameKit::Core::Observer<int>> _levelObserver;
    std::shared_ptr<NuvraGameKit::Core::Observer<GameState>> _gameStateObserver;
    LevelLoadedSubscription _sceneLoaded;
    std::string _shown;
    bool _decided = false;
    bool _logged = false;
};
