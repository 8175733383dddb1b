// Anchored rectangles for screen-layer UI: each element is placed relative to its parent's
// rectangle by anchors (shares 0..1 of the parent) and pixel offsets, so layouts follow the
// screen size and the safe area.
#pragma once

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace Engine {

// The rectangle of a UI element. Units are canvas pixels (screen pixels unless the canvas scales
// them), measured from the lower-left corner like every screen point of the engine.
//
// Contract: the element's rectangle is
//   lower-left  = parent.min + anchorMin * parent.size + offsetMin
//   upper-right = parent.min + anchorMax * parent.size + offsetMax
// An object without a RectTransform has its parent's rectangle; the root of a layer has the
// layer's rectangle (the whole screen for a screen layer). The defaults stretch over the parent.
class RectTransform final : public Component {
public:
    Vector2 anchorMin{0, 0};
    Vector2 anchorMax{1, 1};
    Vector2 offsetMin{0, 0};
    Vector2 offsetMax{0, 0};
    Vector2 pivot{0.5f, 0.5f};  // the point that AnchoredPosition and SetSize keep in place

    // Fills the parent, inset by the given margins (pixels).
    void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
    // A fixed-size box whose pivot sits at `anchor` of the parent, moved by `position` pixels.
    void Place(Vector2 anchor, Vector2 size, Vector2 position = {}, Vector2 boxPivot = {0.5f, 0.5f});
    // A band across the parent's full width, `height` pixels tall, at its top (or bottom).
    void TopBand(float height);
    void BottomBand(float height);

    // Size beyond the anchored span (offsetMax - offsetMin), as a scene editor shows it.
    Vector2 SizeDelta() const { return offsetMax - offsetMin; }
    void SetSizeDelta(Vector2 size);
    // Pivot position relative to the anchors' reference point.
    Vector2 AnchoredPosition() const;
    void SetAnchoredPosition(Vector2 position);

    // The rectangle inside a given parent rectangle.
    Rect RectIn(Rect parent) const;
    // The rectangle in screen pixels, through every parent up to the layer.
    Rect ScreenRect() const;
};

// The screen rectangle of any object under a layer (its parent's when it has no RectTransform).
Rect ScreenRectOf(const GameObject& object);

// Screen pixels from a point in a layer's units: screen = origin + units * scale.
struct CanvasMapping {
    Vector2 origin{};
    float scale = 1.0f;
    Vector2 ToScreen(Vector2 units) const { return origin + units * scale; }
    Rect ToScreen(Rect r) const {
        return {origin.x + r.x * scale, origin.y + r.y * scale, r.width * scale, r.height * scale};
    }
};

// The anchors that make a full-screen child span exactly the safe area.
void SafeAreaAnchors(Rect safeArea, int screenWidth, int screenHeight, Vector2& anchorMin, Vector2& anchorMax);

// True when the point lies inside the rectangle (edges included on the lower-left side).
inline bool RectContains(Rect r, Vector2 p) {
    return p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height;
}

} // namespace Engine
