// The settings panel, opened from the toolbar: sound on or off, haptics on or off, and a reset
// of progress that asks first. The choices are kept in the preferences store.
#pragma once

#include "platform/engine/Engine.h"
#include "platform/engine/UI.h"

inline constexpr const char* BUTTON_SOUND = "sound";
inline constexpr const char* BUTTON_HAPTICS = "haptics";
inline constexpr const char* BUTTON_RESET_PROGRESS = "reset_progress";
inline constexpr const char* BUTTON_RESET_CONFIRM = "reset_confirm";
inline constexpr const char* BUTTON_RESET_CANCEL = "reset_cancel";
inline constexpr const char* BUTTON_SETTINGS_CLOSE = "settings_close";

class SettingsPanel : public Engine::Component {
public:
    struct Wiring {
        Engine::GameObject* layer = nullptr;
        Engine::Button* sound = nullptr;
        Engine::Text* soundText = nullptr;
        Engine::Button* haptics = nullptr;
        Engine::Text* hapticsText = nullptr;
        Engine::Button* reset = nullptr;
        Engine::GameObject* confirm = nullptr;  // the question, hidden until Reset is pressed
        Engine::Button* confirmYes = nullptr;
        Engine::Button* confirmNo = nullptr;
        Engine::Button* close = nullptr;
    };
    void Wire(const Wiring& w) { _w = w; }
    void Start() override;

    void Open();
    void Close();
    bool IsOpen() const;

private:
    void Refresh();
    // Forgets the stars and the furthest level, and starts again at the first level; the coins stay.
    void ResetProgress();

    Wiring _w;
};

SettingsPanel* BuildSettingsPanel(Engine::Runtime& r);
