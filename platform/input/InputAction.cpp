// Input actions and the control paths bindings may name.
#include "platform/input/InputAction.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/input/InputActionMap.h"

namespace Engine {

// Turns control changes into started, performed and canceled callbacks. Each action resolves its
// binding paths to controls once, when it is built; OnControl then drops changes of other
// controls, stores the reading, and moves the phase on before it raises each callback. Listeners
// run inside that call and may disable the map, which resets the phase to Waiting, so the phase is
// tested again between started and performed.
std::optional<InputControl> ParseControlPath(std::string_view path) {
    if (path == "<Touchscreen>/primaryTouch/press") return InputControl::PrimaryTouchPress;
    if (path == "<Touchscreen>/primaryTouch/position") return InputControl::PrimaryTouchPosition;
    return std::nullopt;
}

InputAction::InputAction(InputActionMap& map, std::string name, InputActionType type, std::string expectedControlType,
                         std::string interactions, std::vector<std::string> bindings)
    : _map(map),
      _name(std::move(name)),
      _type(type),
      _expectedControlType(std::move(expectedControlType)),
      _interactions(std::move(interactions)),
      _bindingPaths(std::move(bindings)) {
    // An unknown path adds no control but stays in the list that Bindings() returns, so the two
    // lists can differ in length.
    for (const std::string& path : _bindingPaths) {
        if (auto control = ParseControlPath(path)) {
            _controls.push_back(*control);
        } else {
            Log::Error("InputAction '" + _map.Name() + "/" + _name + "': unknown binding '" + path +
                       "'; use <Touchscreen>/primaryTouch/press or <Touchscreen>/primaryTouch/position");
        }
    }
    if (!_interactions.empty() && _interactions != "Press") {
        Log::Error("InputAction '" + _map.Name() + "/" + _name + "': unknown interaction '" + _interactions +
                   "'; only \"Press\" is supported, the action acts without it");
        // Clearing it keeps the comparison with "Press" in OnControl false, so the action behaves
        // as its type alone says.
        _interactions.clear();
    }
}

bool InputAction::Enabled() const { return _map.Enabled(); }

// The stored phase is never Disabled; that answer is derived from the map, so enabling needs no
// change to the actions.
InputActionPhase InputAction::Phase() const { return Enabled() ? _phase : InputActionPhase::Disabled; }

bool InputAction::Hears(InputControl control) const {
    return std::find(_controls.begin(), _controls.end(), control) != _controls.end();
}

void InputAction::Reset() {
    _phase = InputActionPhase::Waiting;
    _value = {};
}

void InputAction::Raise(Callback& event, InputActionPhase phase, double time) {
    CallbackContext context;
    context.action = this;
    context.phase = phase;
    // A cancel still carries the time of its press: pressed at 2.0 and released at 2.3 gives
    // startTime 2.0 and time 2.3.
    context.startTime = _startTime;
    context.time = time;
    context.value = _value;
    event.Invoke(context);
}

void InputAction::OnControl(InputControl control, ControlValue value, double time) {
    if (!Hears(control)) return;
    _value = value;
    // "Press" outranks the type: a pass-through action with it takes this branch and never reaches
    // the pass-through one below.
    bool pressLike = _type == InputActionType::Button || _interactions == "Press";
    bool active = _phase == InputActionPhase::Started || _phase == InputActionPhase::Performed;
    if (pressLike) {
        bool pressed = value.button >= CallbackContext::PRESS_POINT;
        // Only a crossing of the press point counts. A second press reading while active raises
        // nothing, and neither does a release whose press this action never heard.
        if (pressed && !active) {
            _startTime = time;
            _phase = InputActionPhase::Started;
            Raise(started, InputActionPhase::Started, time);
            if (_phase != InputActionPhase::Started) return;  // a listener disabled the map
            _phase = InputActionPhase::Performed;
            Raise(performed, InputActionPhase::Performed, time);
        } else if (!pressed && active) {
            // The phase goes back first, so a listener finds Phase() at Waiting while its context
            // says Canceled.
            _phase = InputActionPhase::Waiting;
            Raise(canceled, InputActionPhase::Canceled, time);
        }
        return;
    }
    if (_type == InputActionType::PassThrough) {
        // The stored phase stays at Waiting here, and each change counts as its own start.
        _startTime = time;
        Raise(performed, InputActionPhase::Performed, time);
        return;
    }
    // A value action: away from rest while the vector or the button is non-zero.
    bool atRest = value.button == 0 && value.vector == Vector2{};
    if (!atRest && !active) {
        _startTime = time;
        _phase = InputActionPhase::Started;
        Raise(started, InputActionPhase::Started, time);
        // As for a press: a listener of started that disabled the map gets no performed after it.
        if (_phase != InputActionPhase::Started) return;
        _phase = InputActionPhase::Performed;
        Raise(performed, InputActionPhase::Performed, time);
    } else if (!atRest) {
        Raise(performed, InputActionPhase::Performed, time);
    } else if (active) {
        _phase = InputActionPhase::Waiting;
        Raise(canceled, InputActionPhase::Canceled, time);
    }
}

} // namespace Engine
