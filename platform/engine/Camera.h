// The orthographic camera and its screen-to-world conversions.
#pragma once

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace Engine {

// Looks along its local +z; with rotation (90, 0, 0) it looks straight down and screen up is
// world +z. Screen points are in pixels from the lower-left corner; z of a screen point is the
// depth in world units in front of the camera.
class Camera : public Component {
public:
    float orthographicSize = 5.0f;  // half the visible height in world units
    bool orthographic = true;
    Color backgroundColor{0.1f, 0.1f, 0.1f, 1};
    // Drawing of world objects is offset on screen by this many pixels (used by the framing to
    // keep the boards clear of bars); conversions include it.
    Vector2 pixelOffset{};


    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    float Aspect() const;

    // The first enabled camera tagged "MainCamera", or none.
    static Camera* Main();
};

} // namespace Engine
