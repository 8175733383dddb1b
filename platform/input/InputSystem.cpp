// Routing of pointer events to UI claimers and action maps.
#include "platform/input/InputSystem.h"

#include <algorithm>
#include <cassert>

#include "platform/input/InputActionMap.h"

namespace Engine {

// Routes the frame's pointer events, one by one, either to the UI claimer that took the press or
// to the enabled action maps. The owner is chosen at Down and kept until Up, and Handle consults
// it for each event. Callbacks may add or remove claimers and maps, so both lists are walked
// through a copy of their ids, and each id is looked up again just before its call.
std::shared_ptr<InputSystem> InputSystem::Current() {
    Runtime* runtime = Runtime::Current();
    assert(runtime && "input needs a Runtime; create one before enabling action maps");
    return runtime->Service<InputSystem>(FrameStage::Input, &InputSystem::ProcessFrameEvents);
}

int InputSystem::AddClaimer(int priority, PointerClaimer claimer) {
    int id = _nextId++;
    // Higher priorities first; a new claimer goes after those of its own priority.
    auto at = std::find_if(_claimers.begin(), _claimers.end(),
                           [priority](const ClaimerEntry& c) { return c.priority < priority; });
    _claimers.insert(at, {id, priority, std::move(claimer)});
    return id;
}

void InputSystem::RemoveClaimer(int id) {
    std::erase_if(_claimers, [id](const ClaimerEntry& c) { return c.id == id; });
}

int InputSystem::RegisterMap(InputActionMap& map) {
    // Maps and claimers draw from one counter that starts at 1, which leaves 0 free to mean not
    // registered.
    int id = _nextId++;
    _maps.push_back({id, &map});
    return id;
}

void InputSystem::UnregisterMap(int registration) {
    std::erase_if(_maps, [registration](const MapEntry& m) { return m.id == registration; });
}

InputActionMap* InputSystem::LiveMap(int id) const {
    for (const MapEntry& m : _maps) {
        if (m.id == id) return m.map;
    }
    return nullptr;
}

void InputSystem::ProcessFrameEvents() {
    std::vector<PointerEvent> events = _runtime.FramePointerEvents();
    for (const PointerEvent& e : events) Handle(e);
}

void InputSystem::Handle(const PointerEvent& e) {
    _runtime.pointerPosition = e.position;
    if (e.phase == PointerPhase::Down) _runtime.pointerPressed = true;
    if (e.phase == PointerPhase::Up) _runtime.pointerPressed = false;

    // Returning here leaves _position at the last place the maps were told, so the first unclaimed
    // event elsewhere sends them the new one.
    if (_owner == PressOwner::Claimer) {
        Follow(e);
        return;
    }
    if (e.phase == PointerPhase::Down && _owner == PressOwner::None) {
        if (OfferToClaimers(e)) return;
        _owner = PressOwner::Actions;
    }
    if (e.position != _position || e.phase == PointerPhase::Down) {
        // Position goes out before the press, so a press listener that reads a position action
        // finds the new place. A Down sends it even when the pointer has not moved.
        _position = e.position;
        SendToMaps(InputControl::PrimaryTouchPosition, {0, e.position}, e.time);
    }
    if (e.phase == PointerPhase::Down) {
        // The press reading is 1 and the release reading 0, on either side of the 0.5 press point.
        SendToMaps(InputControl::PrimaryTouchPress, {1, e.position}, e.time);
    } else if (e.phase == PointerPhase::Up && _owner == PressOwner::Actions) {
        _owner = PressOwner::None;
        SendToMaps(InputControl::PrimaryTouchPress, {0, e.position}, e.time);
    }
}

bool InputSystem::OfferToClaimers(const PointerEvent& e) {
    std::vector<int> ids;
    for (const ClaimerEntry& c : _claimers) ids.push_back(c.id);
    for (int id : ids) {
        auto it = std::find_if(_claimers.begin(), _claimers.end(), [id](const ClaimerEntry& c) { return c.id == id; });
        if (it == _claimers.end() || !it->claimer.down) continue;
        // Calling a copy keeps the function alive if the claimer is removed during its own call.
        std::function<bool(const PointerEvent&)> down = it->claimer.down;  // may remove itself
        if (down(e)) {
            // If the claimer removed itself and still returned true, the press stays claimed:
            // Follow finds no entry and its events reach nobody.
            _owner = PressOwner::Claimer;
            _claimedBy = id;
            return true;
        }
    }
    return false;
}

void InputSystem::Follow(const PointerEvent& e) {
    auto it = std::find_if(_claimers.begin(), _claimers.end(),
                           [this](const ClaimerEntry& c) { return c.id == _claimedBy; });
    std::function<void(const PointerEvent&)> next;
    if (it != _claimers.end()) next = e.phase == PointerPhase::Up ? it->claimer.up : it->claimer.move;
    // Ownership ends before the callback runs, and also when the claimer is gone; otherwise later
    // presses would still be treated as claimed.
    if (e.phase == PointerPhase::Up) {
        _owner = PressOwner::None;
        _claimedBy = 0;
    }
    if (next) next(e);
}

void InputSystem::SendToMaps(InputControl control, ControlValue value, double time) {
    std::vector<int> ids;
    for (const MapEntry& m : _maps) ids.push_back(m.id);
    for (int id : ids) {
        // An earlier map's listener may have disabled or destroyed this one; its id then finds
        // nothing and it is skipped.
        if (InputActionMap* map = LiveMap(id)) map->OnControl(control, value, time);
    }
}

Vector2 Pointer::position() {
    Runtime* runtime = Runtime::Current();
    // Without a Runtime the pointer reads as the zero vector, and as not pressed below.
    return runtime ? runtime->pointerPosition : Vector2{};
}

bool Pointer::pressed() {
    Runtime* runtime = Runtime::Current();
    return runtime && runtime->pointerPressed;
}

} // namespace Engine
