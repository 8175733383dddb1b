// The game's action map "PlayerControls": one map, "Touch", with the primary touch's press and
// position. No control schemes.
//
//   PlayerControls controls;
//   controls.Enable();
//   int id = controls.Touch.PrimaryContact.started.Add([](const CallbackContext& c) { Down(c.startTime); });
//   controls.Touch.PrimaryContact.canceled.Add([](const CallbackContext& c) { Up(c.time); });
//   Vector2 pixels = Pointer::position();
//
// "PrimaryContact" starts at touch-down and is canceled at release; "PrimaryPosition" is
// performed on every move of the touch.
#pragma once

#include <string>

#include "platform/input/InputAction.h"
#include "platform/input/InputActionMap.h"

namespace Engine {

class PlayerControls {
public:
    static constexpr const char* NAME = "PlayerControls";

    // The "Touch" map and its actions.
    class TouchActions {
    public:
        explicit TouchActions(InputActionMap& map);
        InputActionMap& Get() const { return _map; }
        void Enable() { _map.Enable(); }
        void Disable() { _map.Disable(); }
        bool Enabled() const { return _map.Enabled(); }

        InputAction& PrimaryContact;   // pass-through button, "Press"
        InputAction& PrimaryPosition;  // pass-through 2D vector

    private:
        InputActionMap& _map;
    };

    PlayerControls();
    PlayerControls(const PlayerControls&) = delete;
    PlayerControls& operator=(const PlayerControls&) = delete;

    void Enable() { _touch.Enable(); }
    void Disable() { _touch.Disable(); }
    bool Enabled() const { return _touch.Enabled(); }

private:
    InputActionMap _touch;

public:
    TouchActions Touch;
};

} // namespace Engine
