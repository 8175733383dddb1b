// The scrolling list's drag, fling and glide.
#include "platform/engine/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Runtime.h"
#include "platform/engine/UI.h"

namespace Engine {

namespace {
// How far a press moves (density-independent units) before it is a drag rather than a tap.
constexpr float SLOP_UNITS = 8.0f;
// A fling keeps this share of its speed after one second.
constexpr float FLING_KEEP_PER_SECOND = 0.1f;
// Also the least speed at which a release flings. A fling let go at 2000 keeps a tenth each second
// (2000, 200, 20), so it lasts about two seconds.
constexpr float FLING_STOP_SPEED = 20.0f;       // layer units per second
constexpr float RELEASE_STALE_SECONDS = 0.1;    // a finger held still this long flings nothing
constexpr float GLIDE_RATE = 14.0f;             // per second: the share of the way a glide closes
} // namespace

void ScrollView::SetContent(RectTransform* content, float height) {
    _content = content;
    _contentHeight = std::max(0.0f, height);
    // The height is stored first because MaxOffset() reads it; a list that got shorter pulls the
    // offset back into range here.
    _offset = std::clamp(_offset, 0.0f, MaxOffset());
    Apply();
}

float ScrollView::ViewHeight() const {
    auto* rect = gameObject().GetComponent<RectTransform>();
    float scale = LayerScale();
    return rect && scale > 0 ? rect->ScreenRect().height / scale : 0.0f;
}

// Content shorter than the view gives 0 instead of a negative limit, which would put the clamps'
// upper bound below their lower one.
float ScrollView::MaxOffset() const { return std::max(0.0f, _contentHeight - ViewHeight()); }

float ScrollView::LayerScale() const {
    for (const Transform* t = &transform(); t; t = t->Parent()) {
        if (auto* c = t->gameObject().GetComponent<Canvas>(); c && c->IsRootLayer()) return c->Mapping().scale;
    }
    return 1.0f;
}

void ScrollView::Apply() {
    RectTransform* content = _content.Get();
    if (!content) return;
    content->anchorMin = {0, 1};
    content->anchorMax = {1, 1};
    content->pivot = {0.5f, 1};
    // With a height of 1000 and an offset of 200 the bottom edge lies at -800 and the top at 200
    // from the view's top, so 200 units have scrolled out above.
    content->offsetMin = {0, _offset - _contentHeight};
    content->offsetMax = {0, _offset};
}

void ScrollView::JumpTo(float offset) {
    // Clearing _pressed ends a press still held as well: PointerMove ignores the finger until the
    // next PointerDown.
    _dragging = _pressed = false;
    _velocity = 0;
    _goal.reset();
    _offset = std::clamp(offset, 0.0f, MaxOffset());
    Apply();
}

void ScrollView::GlideTo(float offset) {
    if (_dragging) return;
    _velocity = 0;
    _goal = std::clamp(offset, 0.0f, MaxOffset());
}

void ScrollView::PointerDown(Vector2 screen, double time) {
    _pressed = true;
    _dragging = false;
    // A finger on a moving list stops it where it is.
    _velocity = 0;
    _goal.reset();
    _downAt = screen;
    // The drag is measured from the press, not summed move by move, so a finger that overshot an
    // end must come back before the rows move again.
    _downOffset = _offset;
    _dragVelocity = 0;
    _lastY = screen.y;
    _lastTime = time;
}

bool ScrollView::PointerMove(Vector2 screen, double time) {
    if (!_pressed) return false;
    float scale = LayerScale();
    if (scale <= 0) return false;
    if (!_dragging) {
        Vector2 d = screen - _downAt;
        // At a density of 3 the press must travel 24 pixels; sideways movement counts too.
        if (std::hypot(d.x, d.y) < SLOP_UNITS * Screen::density()) return false;
        _dragging = true;
    }
    // Screen y grows upwards: a finger moving up pulls the rows up, further down the list.
    _offset = std::clamp(_downOffset + (screen.y - _downAt.y) / scale, 0.0f, MaxOffset());
    double dt = time - _lastTime;
    // Two samples with the same time would divide by zero. The older one is kept, so the distance
    // enters the next speed.
    if (dt > 0) {
        float now = static_cast<float>((screen.y - _lastY) / scale / dt);
        // The first speed is taken as it is, later ones weigh 60%: 100 followed by 200 gives 160.
        _dragVelocity = _dragVelocity == 0 ? now : _dragVelocity * 0.4f + now * 0.6f;
        _lastY = screen.y;
        _lastTime = time;
    }
    Apply();
    return true;
}

void ScrollView::PointerUp(Vector2 screen, double time) {
    if (_dragging) {
        PointerMove(screen, time);
        _velocity = time - _lastTime <= RELEASE_STALE_SECONDS ? _dragVelocity : 0.0f;
        if (std::fabs(_velocity) < FLING_STOP_SPEED) _velocity = 0;
    }
    _pressed = _dragging = false;
}

ScrollView* ScrollView::At(const Canvas* layer, Vector2 screen) {
    Runtime* r = Runtime::Current();
    if (!r || !layer) return nullptr;
    ScrollView* found = nullptr;
    r->ForEachObjectOfType<ScrollView>([&](ScrollView& view) {
        if (!view.IsActiveAndEnabled()) return;
        const Canvas* own = nullptr;
        for (const Transform* t = &view.transform(); t; t = t->Parent()) {
            if (auto* c = t->gameObject().GetComponent<Canvas>(); c && c->IsRootLayer()) own = c;
        }
        auto* rect = view.gameObject().GetComponent<RectTransform>();
        if (own == layer && rect && RectContains(rect->ScreenRect(), screen)) found = &view;
    });
    return found;
}

void ScrollView::Update() {
    float dt = Time::unscaledDeltaTime();
    if (dt <= 0 || _dragging) return;
    float max = MaxOffset();
    if (_velocity != 0) {
        _offset += _velocity * dt;
        _velocity *= std::pow(FLING_KEEP_PER_SECOND, dt);
        // Tested after the step, so a fling that leaves the top downwards survives, while one that
        // reaches an end stops there.
        if (_offset <= 0 || _offset >= max || std::fabs(_velocity) < FLING_STOP_SPEED) _velocity = 0;
        _offset = std::clamp(_offset, 0.0f, max);
        Apply();
    } else if (_goal) {
        // The content may have become shorter since GlideTo clamped the goal.
        float goal = std::min(*_goal, max);
        // The exponential makes the pace independent of the frame rate: at 60 frames a second each
        // closes about 21% of what is left. It never quite arrives, hence the snap within half a
        // unit.
        _offset += (goal - _offset) * (1.0f - std::exp(-GLIDE_RATE * dt));
        if (std::fabs(goal - _offset) < 0.5f) {
            _offset = goal;
            _goal.reset();
        }
        Apply();
    }
}

} // namespace Engine
