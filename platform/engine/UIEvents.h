// Routing of pointer presses to buttons, and finding or pressing a button by name.
//
// Contract: on a press (pointer down) the topmost hit area under the pointer, by layer order and
// then drawing order, takes it. When that is a button that can be pressed, the button is held;
// a release over the same button clicks it, a release elsewhere does not. A press that lands on
// any hit area is claimed through the input system's claim hook, so the action maps (the
// board's swipe) never see it. A press inside a ScrollView on the layer it lands on is also the
// view's: once it moves past the view's slop it scrolls, and the held button is let go unclicked. Only the first active EventSystem routes presses; others idle.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/ScrollView.h"
#include "platform/engine/UI.h"

namespace Engine {

class Runtime;
class InputSystem;
struct PointerEvent;

// The UI is asked about a press before any other claimer of lower priority.
inline constexpr int UI_CLAIM_PRIORITY = 100;

struct UIHit {
    Button* button = nullptr;  // the button hit, or null for a shield or nothing
    bool claimed = false;      // something of the UI lies under the point
    const Canvas* layer = nullptr;  // the layer of what was hit
};

class EventSystem : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The dispatcher that routes presses now: the first active, enabled one.
    static EventSystem* Current();

    // What a press at this screen point would hit.
    static UIHit HitTest(const Runtime& runtime, Vector2 screen);
    // True when a press at this point would go to the UI.
    static bool ClaimsPointAt(Vector2 screen);

    // The press now held belongs to the UI (from its down to its up).
    bool IsPressClaimed() const { return _claimed; }
    Button* HeldButton() const { return _held.Get(); }

    // Feeds one pointer event (the input system does, through the claim hook).
    void HandlePointer(const PointerEvent& e);

private:
    void Release();

    std::shared_ptr<InputSystem> _input;
    int _claimer = 0;
    bool _claimed = false;
    Ref<Button> _held;
    Ref<ScrollView> _scroll;
};

// Buttons on shown layers, in layer and drawing order.
std::vector<Button*> ActiveButtons();
// The first button on a shown layer with this name, or null.
Button* FindButton(const std::string& name);
// The centre of a shown button in screen pixels, for scripting a real press and release.
std::optional<Vector2> ButtonCentre(const std::string& name);
// Clicks a shown button that can be pressed; logs an error and returns false otherwise.
bool ClickButton(const std::string& name);

} // namespace Engine
