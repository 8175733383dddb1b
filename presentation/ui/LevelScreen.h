// The level screen, opened from the toolbar: every level the player has reached, with the best
// stars kept for it; pressing one plays that level.
#pragma once

#include "platform/engine/Engine.h"
#include "platform/engine/UI.h"

inline constexpr const char* BUTTON_LEVELS_CLOSE = "levels_close";
// Continues at the frontier, the level the save file keeps.
inline constexpr const char* BUTTON_LEVELS_PLAY = "levels_play";
// Followed by the one-based level number: "level_3" plays the third level.
inline constexpr const char* BUTTON_LEVEL_PREFIX = "level_";

class LevelScreen : public Engine::Component {
public:
    void Wire(Engine::GameObject* layer, Engine::GameObject* buttonsParent, Engine::Button* close, Engine::Button* play) {
        _layer = layer;
        _buttonsParent = buttonsParent;
        _close = close;
        _play = play;
    }
    void Start() override;

    // Shows the screen with a button for every reached level, built afresh each time.
    void Open();
    void Close();
    bool IsOpen() const;
    // How many levels the screen lists now: those up to the furthest reached, all at most.
    static int ListedLevels();

private:
    void AddLevelButton(int index);

    Engine::Ref<Engine::GameObject> _layer;
    Engine::Ref<Engine::GameObject> _buttonsParent;
    Engine::Ref<Engine::Button> _close;
    Engine::Ref<Engine::Button> _play;
};

LevelScreen* BuildLevelScreen(Engine::Runtime& r);
