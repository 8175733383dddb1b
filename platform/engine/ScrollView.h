// A vertical scrolling list on a screen layer: a viewport rectangle and a taller content child
// that moves up and down inside it, by a finger's drag (with a fling that slows down after the
// release), or glides to a place asked for (keys, "show this row").
//
// Contract: the event system hands the view a press that lands on its layer inside its
// rectangle. Once the pointer has moved past a small slop the press becomes a drag: the button
// it started on is let go without a click and the content follows the finger. Offsets are in
// the layer's units, 0 with the content's top at the view's top, up to MaxOffset(). The view
// draws nothing and clips nothing: what lies above and below it on the layer covers the rows
// that scroll out, and the owner switches rows far out of view off.
#pragma once

#include <optional>
#include <string>

#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/UILayout.h"

namespace Engine {

class ScrollView : public Component {
public:
    // The moving child and its full height in layer units.
    void SetContent(RectTransform* content, float height);
    float ContentHeight() const { return _contentHeight; }
    float ViewHeight() const;
    float MaxOffset() const;
    float Offset() const { return _offset; }

    // Jumps there at once (clamped), stopping any drag, fling or glide.
    void JumpTo(float offset);
    // Glides there (clamped) over a few frames.
    void GlideTo(float offset);
    void GlideBy(float delta) { GlideTo(_goal.value_or(_offset) + delta); }
    // A drag, a fling or a glide is under way.
    bool IsMoving() const { return _dragging || _velocity != 0 || _goal.has_value(); }
    bool IsDragging() const { return _dragging; }

    // From the event system: screen pixels, times on the input clock.
    void PointerDown(Vector2 screen, double time);
    // True once the press has become a drag.
    bool PointerMove(Vector2 screen, double time);
    void PointerUp(Vector2 screen, double time);

    // Asks the owners of lists for a button by name that a row switched off out of view holds:
    // the owner scrolls it into view (a playtest presses buttons by name).
    static inline Event<const std::string&> RevealAsked;

    // The topmost scroll view on `layer` whose rectangle holds the screen point, or null.
    static ScrollView* At(const class Canvas* layer, Vector2 screen);

    void Update() override;

private:
    float LayerScale() const;
    void Apply();

    Ref<RectTransform> _content;
    float _contentHeight = 0;
    float _offset = 0;
    float _velocity = 0;            // layer units per second, a fling after the release
    std::optional<float> _goal;     // a glide's end
    bool _pressed = false, _dragging = false;
    Vector2 _downAt{};
    float _downOffset = 0;
    // The finger's speed while dragging (layer units per second, smoothed) and its last sample.
    float _dragVelocity = 0;
    float _lastY = 0;
    double _lastTime = 0;
};

} // namespace Engine
