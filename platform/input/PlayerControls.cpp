// The actions of the "Touch" map.
#include "platform/input/PlayerControls.h"

namespace Engine {
namespace {

// Fills the "Touch" map with its two actions and binds them to named references.
InputActionMap& BuildTouch(InputActionMap& map) {
    map.AddAction("PrimaryContact", InputActionType::PassThrough, "Button", "Press",
                  {"<Touchscreen>/primaryTouch/press"});
    map.AddAction("PrimaryPosition", InputActionType::PassThrough, "Vector2", "",
                  {"<Touchscreen>/primaryTouch/position"});
    return map;
}

} // namespace

PlayerControls::TouchActions::TouchActions(InputActionMap& map)
    : PrimaryContact(*map.FindAction("PrimaryContact")), PrimaryPosition(*map.FindAction("PrimaryPosition")), _map(map) {}

// _touch is declared before Touch, so it exists when BuildTouch adds the actions that TouchActions
// looks up and dereferences.
PlayerControls::PlayerControls() : _touch("Touch"), Touch(BuildTouch(_touch)) {}

} // namespace Engine
