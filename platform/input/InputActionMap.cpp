// Action maps and their registration with the input system.
#include "platform/input/InputActionMap.h"

#include "platform/input/InputSystem.h"

namespace Engine {

// Owns its actions and connects them to the input system by a registration number. Enable stores
// that number with a weak pointer to the system, and Enabled needs both, so a map whose system is
// gone counts as disabled. Destruction goes through Disable, which keeps the system from holding a
// pointer to a dead map.
InputActionMap::~InputActionMap() { Disable(); }

InputAction& InputActionMap::AddAction(std::string name, InputActionType type, std::string expectedControlType,
                                       std::string interactions, std::vector<std::string> bindings) {
    _actions.push_back(std::make_unique<InputAction>(*this, std::move(name), type, std::move(expectedControlType),
                                                     std::move(interactions), std::move(bindings)));
    return *_actions.back();
}

InputAction* InputActionMap::FindAction(const std::string& name) const {
    for (auto& a : _actions) {
        if (a->Name() == name) return a.get();
    }
    return nullptr;
}

void InputActionMap::Enable() {
    // A second registration would overwrite the first number, leaving an entry that Disable could
    // not remove.
    if (Enabled()) return;
    std::shared_ptr<InputSystem> system = InputSystem::Current();
    _registration = system->RegisterMap(*this);
    _system = system;
}

void InputActionMap::Disable() {
    if (auto system = _system.lock()) system->UnregisterMap(_registration);
    _system.reset();
    _registration = 0;
    for (auto& a : _actions) a->Reset();
}

bool InputActionMap::Enabled() const { return _registration != 0 && !_system.expired(); }

void InputActionMap::OnControl(InputControl control, ControlValue value, double time) {
    // Actions added by a listener wait for the next change.
    size_t count = _actions.size();
    for (size_t i = 0; i < count && Enabled(); ++i) _actions[i]->OnControl(control, value, time);
}

} // namespace Engine
