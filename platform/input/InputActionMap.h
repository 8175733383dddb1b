// A named set of input actions, enabled and disabled together.
//
// Contract:
// - Enabling registers the map with the input system of the current Runtime; from the next
//   input step (frame step 2) on, its actions hear their controls. Disabling stops that at once,
//   even in the middle of a frame's events, and drops any press in progress without callbacks.
// - A map must not be destroyed from inside one of its own callbacks; disable it instead.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/input/InputAction.h"

namespace Engine {

class InputSystem;

class InputActionMap {
public:
    explicit InputActionMap(std::string name) : _name(std::move(name)) {}
    ~InputActionMap();
    InputActionMap(const InputActionMap&) = delete;
    InputActionMap& operator=(const InputActionMap&) = delete;

    const std::string& Name() const { return _name; }

    InputAction& AddAction(std::string name, InputActionType type, std::string expectedControlType,
                           std::string interactions, std::vector<std::string> bindings);
    // nullptr when the map has no such action.
    InputAction* FindAction(const std::string& name) const;
    const std::vector<std::unique_ptr<InputAction>>& Actions() const { return _actions; }

    void Enable();
    void Disable();
    bool Enabled() const;

    // Called by the input system for each control change.
    void OnControl(InputControl control, ControlValue value, double time);

private:
    std::string _name;
    std::vector<std::unique_ptr<InputAction>> _actions;
    std::weak_ptr<InputSystem> _system;  // where it is registered while enabled
    int _registration = 0;
};

} // namespace Engine
