// The development build's level menu: one button per level scene, each jumping to its level.
#pragma once

#include "platform/engine/Engine.h"
#include "platform/engine/UI.h"

class LevelDebugButton : public Engine::Component {
public:
    void Wire(Engine::Button* button, Engine::Text* text) {
        _button = button;
        _text = text;
    }
    // Binds the button to the one-based level number.
    void SetLevel(int level);
    int Level() const { return _level; }

private:
    Engine::Ref<Engine::Button> _button;
    Engine::Ref<Engine::Text> _text;
    int _level = 0;
};

class SettingsMenu : public Engine::Component {
public:
    void Wire(Engine::ObjectTemplate buttonTemplate, Engine::GameObject* buttonsParent) {
        _buttonTemplate = std::move(buttonTemplate);
        _buttonsParent = buttonsParent;
    }
    void Awake() override;
    void Initialize();

private:
    Engine::ObjectTemplate _buttonTemplate;
    Engine::Ref<Engine::GameObject> _buttonsParent;
};
