// The input system of a Runtime: turns the frame's pointer events into control changes for the
// enabled action maps, after giving a UI layer the first say on each press.
//
// Contract:
// - It runs at frame step 2 (FrameStage::Input), once per Runtime, made on first use.
// - Pointer events are handled one at a time, in order. Before anything hears an event, the
//   runtime's pointerPosition (and Pointer::position()) is set to that event's position, so a
//   listener reads the pointer as it was at its own event. A press sets the position first,
//   then the button; a release likewise.
// - The primary touch is the pointer: Down presses it, Up releases it, Move moves it. The input
//   clock is real time; event times come from the backend.
// - UI claim: before the action maps see a press, the claimers are asked, highest priority
//   first (equal priorities in the order added). The first whose `down` returns true owns that
//   press: its moves and its release go to that claimer alone, and the action maps see none of
//   it. A claimer removed in the middle of its press takes the rest of the press with it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Runtime.h"
#include "platform/input/InputAction.h"

namespace Engine {

class InputActionMap;

// A UI layer's interest in presses. `down` decides; `move` and `up` follow a claimed press.
struct PointerClaimer {
    std::function<bool(const PointerEvent&)> down;
    std::function<void(const PointerEvent&)> move;
    std::function<void(const PointerEvent&)> up;
};

class InputSystem : public std::enable_shared_from_this<InputSystem> {
public:
    // The system of the current Runtime; the Runtime keeps it alive.
    static std::shared_ptr<InputSystem> Current();

    explicit InputSystem(Runtime& runtime) : _runtime(runtime) {}

    // Returns an id for RemoveClaimer. Safe while events are being handled.
    int AddClaimer(int priority, PointerClaimer claimer);
    void RemoveClaimer(int id);

    // Used by InputActionMap::Enable / Disable.
    int RegisterMap(InputActionMap& map);
    void UnregisterMap(int registration);
    size_t EnabledMapCount() const { return _maps.size(); }

    // Frame step 2.
    void ProcessFrameEvents();

private:
    struct MapEntry {
        int id;
        InputActionMap* map;
    };
    struct ClaimerEntry {
        int id;
        int priority;
        PointerClaimer claimer;
    };
    enum class PressOwner { None, Actions, Claimer };

    void Handle(const PointerEvent& e);
    bool OfferToClaimers(const PointerEvent& e);
    void Follow(const PointerEvent& e);  // a move or the release of a claimed press
    void SendToMaps(InputControl control, ControlValue value, double time);
    InputActionMap* LiveMap(int id) const;

    Runtime& _runtime;
    std::vector<MapEntry> _maps;
    std::vector<ClaimerEntry> _claimers;
    int _nextId = 1;
    PressOwner _owner = PressOwner::None;
    int _claimedBy = 0;
    Vector2 _position{};
};

// The pointer as the input system last set it: pixels from the lower-left corner.
struct Pointer {
    static Vector2 position();
    static bool pressed();
};

} // namespace Engine
