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


    // World points to screen points, worked out once for many points (a frame's drawing):
    // the same arithmetic as WorldToScreenPoint, which builds one for each point.
    struct ScreenMapping {
        Matrix4 view;  // world to the camera's own space
        float width = 1, height = 1, halfWidthUnits = 1, halfHeightUnits = 1;
        Vector2 offset;
        Vector3 operator()(Vector3 world) const {
            Vector3 local = view.MultiplyPoint(world);
            float nx = local.x / halfWidthUnits;
            float ny = local.y / halfHeightUnits;
            return {(nx + 1.0f) * 0.5f * width + offset.x, (ny + 1.0f) * 0.5f * height + offset.y, local.z};
        }
    };

    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToScreenPoint(Vector3 world) const { return Mapping()(world); }
    ScreenMapping Mapping() const;
    float Aspect() const;

    // The first enabled camera tagged "MainCamera", or none.
    static Camera* Main();
};

} // namespace Engine
