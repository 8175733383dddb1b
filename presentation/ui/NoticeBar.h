// A strip of text near the bottom of the screen that tells the player about a problem the game
// works around (progress that cannot be written, a level that cannot be served). A notice stays
// for a few seconds of real time, across reloads of the main scene; a notice with a way on
// stays, with its button, until the button is pressed.
#pragma once

#include <functional>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/UI.h"

class NoticeBar : public Engine::Component {
public:
    // How long one notice stays on screen.
    static constexpr float SHOW_SECONDS = 6.0f;

    // Name by which a playtest presses a notice's button.
    static constexpr const char* BUTTON_ACTION = "notice_action";

    // Shows `text` from the next frame on, replacing any notice still shown; also logged.
    static void Post(std::string text);
    // The same with a button captioned `caption` that runs `action` and drops the notice.
    static void Post(std::string text, std::string caption, std::function<void()> action);
    // The notice on screen, or empty.
    static const std::string& Current();
    // Drops the notice (between tests).
    static void Clear();

    void Wire(Engine::GameObject* panel, Engine::Text* text, Engine::Button* button, Engine::Text* caption);
    void Start() override;
    void Update() override;

private:
    void Show();
    // Sizes the strip to the lines `text` wraps to, its lower edge kept where it was built.
    void FitStrip(const std::string& text);

    Engine::Ref<Engine::GameObject> _panel;
    Engine::Ref<Engine::Text> _text;
    Engine::Ref<Engine::Button> _button;
    Engine::Ref<Engine::Text> _caption;
    float _stripBottom = 0, _stripHeight = 0, _textMargin = 0;  // as built
};
