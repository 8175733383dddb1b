// Input actions: named inputs bound to controls, raising started / performed / canceled.
//
// Contract:
// - An action hears its bound controls only while its map is enabled (see InputActionMap.h).
// - A button action, or any action with the "Press" interaction, raises started and then
//   performed when its control is pressed, and canceled when it is released. startTime of the
//   context is the time of the press; time is the time of the event.
// - A pass-through action without interactions raises performed on every change of its control.
// - A value action raises started when its control leaves rest, performed on every change while
//   away, canceled when it comes back to rest.
// - Listeners may add or remove listeners, and enable or disable maps, while being called.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/Math.h"

namespace Engine {

enum class InputActionType { Value, Button, PassThrough };
enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };

// The controls a binding may name, with their paths.
enum class InputControl {
    PrimaryTouchPress,     // "<Touchscreen>/primaryTouch/press", a button
    PrimaryTouchPosition,  // "<Touchscreen>/primaryTouch/position", a 2D vector in pixels
};
std::optional<InputControl> ParseControlPath(std::string_view path);

// The reading of a control: a button's press (0 or 1) or a 2D vector.
struct ControlValue {
    float button = 0;
    Vector2 vector{};
};

class InputAction;

// What a listener learns about the event; valid during the call only.
struct CallbackContext {
    const InputAction* action = nullptr;
    InputActionPhase phase = InputActionPhase::Waiting;
    double startTime = 0;  // seconds on the input clock when the action started
    double time = 0;       // seconds on the input clock of this event
    ControlValue value;

    // float or bool read the button, Vector2 the vector.
    template <class T>
    T ReadValue() const {
        if constexpr (std::is_same_v<T, Vector2>) {
            return value.vector;
        } else if constexpr (std::is_same_v<T, bool>) {
            return value.button >= PRESS_POINT;
        } else {
            static_assert(std::is_same_v<T, float>, "ReadValue reads float, bool or Vector2");
            return value.button;
        }
    }
    bool ReadValueAsButton() const { return ReadValue<bool>(); }

    static constexpr float PRESS_POINT = 0.5f;
};

class InputActionMap;

class InputAction {
public:
    using Callback = Event<const CallbackContext&>;

    // Unknown binding paths are logged and skipped. `interactions` is "" or "Press".
    InputAction(InputActionMap& map, std::string name, InputActionType type, std::string expectedControlType,
                std::string interactions, std::vector<std::string> bindings);
    InputAction(const InputAction&) = delete;
    InputAction& operator=(const InputAction&) = delete;

    Callback started;
    Callback performed;
    Callback canceled;

    const std::string& Name() const { return _name; }
    InputActionType Type() const { return _type; }
    const std::string& ExpectedControlType() const { return _expectedControlType; }
    const std::string& Interactions() const { return _interactions; }
    const std::vector<std::string>& Bindings() const { return _bindingPaths; }
    InputActionMap& ActionMap() const { return _map; }
    bool Enabled() const;
    InputActionPhase Phase() const;
    // The last value of its controls.
    template <class T>
    T ReadValue() const {
        CallbackContext c;
        c.value = _value;
        return c.ReadValue<T>();
    }

    // Called by the map: a bound control changed at `time`.
    void OnControl(InputControl control, ControlValue value, double time);
    // Called by the map when it is disabled: forget any press in progress, without callbacks.
    void Reset();

private:
    bool Hears(InputControl control) const;
    void Raise(Callback& event, InputActionPhase phase, double time);

    InputActionMap& _map;
    std::string _name;
    InputActionType _type;
    std::string _expectedControlType;
    std::string _interactions;
    std::vector<std::string> _bindingPaths;
    std::vector<InputControl> _controls;
    InputActionPhase _phase = InputActionPhase::Waiting;
    ControlValue _value;
    double _startTime = 0;
};

} // namespace Engine
