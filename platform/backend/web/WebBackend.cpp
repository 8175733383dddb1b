// The browser front-end's C++ side.
#include "platform/backend/web/WebBackend.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/draw/Compositor.h"
#include "platform/draw/Offscreen.h"

namespace Engine {

namespace {

// A frame after the page was hidden (no animation frames came) counts as one slow frame, not a
// leap, as the window's does after a stall.
constexpr double LONGEST_FRAME = 0.25;
// More rectangles than this are copied as the one holding them all: each copy has its own cost.
constexpr size_t MOST_RECTS = 16;

} // namespace

WebBackend::WebBackend(Runtime& runtime) : _runtime(runtime), _compositor(std::make_unique<Frame::Compositor>()) {
    // The canvas's own byte order, so the page copies the frame as it is and converts nothing.
    _compositor->SetPixelOrder(Frame::PixelOrder::RGBA32);
    // The page keeps the world composed apart: what moves over it is laid over a copy of it.
    _compositor->SetWorldBuffer(true);
    // The hook captures this object, so its handle is kept for the destructor to remove; the
    // runtime must outlive the backend.
    _renderHook = runtime.AddFrameHook(FrameStage::Render, [this] { Render(_runtime); });
    Init(runtime);
}

WebBackend::~WebBackend() { _runtime.RemoveFrameHook(_renderHook); }

void WebBackend::Init(Runtime& runtime) {
    // Until the first Resize is delivered, one CSS pixel counts as one screen pixel.
    _viewport.cssWidth = runtime.screenWidth;
    _viewport.cssHeight = runtime.screenHeight;
}

// Nothing reaches the runtime here. All kinds of event share one queue in arrival order, so a
// resize ahead of a tap is applied before that tap is converted.
void WebBackend::Pointer(int id, WebPointerPhase phase, double cssX, double cssY, double timeMs) {
    Queued q;
    q.kind = Queued::Kind::Pointer;
    q.id = id;
    q.phase = phase;
    q.x = cssX;
    q.y = cssY;
    q.timeMs = timeMs;
    _queue.push_back(std::move(q));
}

void WebBackend::Key(std::string name, bool shift) {
    Queued q;
    q.kind = Queued::Kind::Key;
    q.key = {std::move(name), shift};
    _queue.push_back(std::move(q));
}

void WebBackend::Resize(const WebViewport& viewport) {
    Queued q;
    q.kind = Queued::Kind::Resize;
    q.viewport = viewport;
    _queue.push_back(std::move(q));
}

void WebBackend::Visibility(bool hidden) {
    Queued q;
    q.kind = Queued::Kind::Visibility;
    q.hidden = hidden;
    _queue.push_back(std::move(q));
}

// Scales CSS pixels to screen pixels and flips y to point up. On a 1080 x 2400 screen shown in a
// 360 x 800 box, (90, 200) becomes (270, 1800). The lower limit of 1 avoids dividing by an empty
// box.
Vector2 WebBackend::ToScreen(double cssX, double cssY) const {
    double sx = static_cast<double>(_runtime.screenWidth) / std::max(1.0, _viewport.cssWidth);
    double sy = static_cast<double>(_runtime.screenHeight) / std::max(1.0, _viewport.cssHeight);
    return {static_cast<float>(cssX * sx), static_cast<float>(static_cast<double>(_runtime.screenHeight) - cssY * sy)};
}

void WebBackend::Deliver(const Queued& q) {
    switch (q.kind) {
    case Queued::Kind::Pointer: {
        if (q.phase == WebPointerPhase::Down) {
            // A second finger's press is dropped here, and its later moves and lift fail the id
            // test below.
            if (_primary >= 0) return;
            _primary = q.id;
        } else if (q.id != _primary) {
            return;
        }
        // The event's moment on the runtime's input clock: within the frame it arrived in.
        double at = _runtime.unscaledTime + (q.timeMs - _lastMs) / 1000.0;
        // With the clock at 5.0 and the last frame at 1000 ms, an event at 1008 ms lands at 5.008.
        // One stamped 995 ms would land in the past and is raised to 5.0.
        at = std::max(at, _runtime.unscaledTime);
        // A cancel's own coordinates are ignored; the press ends at the last known position.
        Vector2 p = q.phase == WebPointerPhase::Cancel ? _lastPointer : ToScreen(q.x, q.y);
        _lastPointer = p;
        PointerPhase phase = q.phase == WebPointerPhase::Down   ? PointerPhase::Down
                             : q.phase == WebPointerPhase::Move ? PointerPhase::Move
                                                                : PointerPhase::Up;
        // Frees the place, so the next press with any id can become primary.
        if (phase == PointerPhase::Up) _primary = -1;
        _runtime.QueuePointerEvent({phase, p, at});
        break;
    }
    case Queued::Kind::Key: _runtime.QueueKeyEvent(q.key); break;
    case Queued::Kind::Resize: {
        const WebViewport& v = q.viewport;
        double ratio = v.devicePixelRatio > 0 ? v.devicePixelRatio : 1;
        // A box 360 wide at ratio 2.625 gives 945 pixels; an empty box still gives a screen of 1.
        int w = std::max(1, static_cast<int>(std::lround(v.cssWidth * ratio)));
        int h = std::max(1, static_cast<int>(std::lround(v.cssHeight * ratio)));
        _viewport = v;
        _runtime.SetScreen(w, h);
        // The engine's safe area is measured from the lower-left corner.
        float left = static_cast<float>(std::max(0.0, v.insetLeft) * ratio);
        float bottom = static_cast<float>(std::max(0.0, v.insetBottom) * ratio);
        float right = static_cast<float>(std::max(0.0, v.insetRight) * ratio);
        float top = static_cast<float>(std::max(0.0, v.insetTop) * ratio);
        // Left, bottom, width, height: a height of 2100 with a top inset of 63 leaves 2037. Insets
        // larger than the screen leave zero, not a negative size.
        _runtime.safeArea = {left, bottom, std::max(0.0f, static_cast<float>(w) - left - right),
                             std::max(0.0f, static_cast<float>(h) - top - bottom)};
        _wholeNext = true;
        break;
    }
    case Queued::Kind::Visibility:
        // Repeated reports of the same state stop here, so the runtime hears of changes only.
        if (q.hidden == _paused) return;
        _paused = q.hidden;
        _runtime.SetApplicationPaused(_paused);
        break;
    }
}

void WebBackend::Frame(double timeMs) {
    // The first frame has no predecessor, so without a fixed step it advances by zero.
    if (_originMs < 0) _originMs = _lastMs = timeMs;
    // A time stamp that runs backwards counts as zero, and a three second gap as 0.25.
    double delta = _fixedStep > 0 ? _fixedStep : std::clamp((timeMs - _lastMs) / 1000.0, 0.0, LONGEST_FRAME);
    _changed = false;
    // Events are delivered on the clock of the frame before this one, as they arrived.
    std::vector<Queued> queue;
    // Swapping first means that anything queued during delivery waits for the next frame.
    queue.swap(_queue);
    for (const Queued& q : queue) Deliver(q);
    _scheduled.DeliverDue(_runtime, _runtime.unscaledTime + delta);
    // Moved on only after delivery, because Deliver measures event times from the previous frame's
    // stamp.
    _lastMs = timeMs;
    _runtime.Step(delta);
}

bool WebBackend::BeginFrame(Runtime&, double& realDelta) {
    // Frame hands the time to Step itself, so no delta is reported here.
    realDelta = 0;
    return true;
}

void WebBackend::Render(Runtime& runtime) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point started = Clock::now();
    struct Timed {
        Clock::time_point started;
        double& ms;
        // Runs on every way out, so the early returns below are timed too.
        ~Timed() { ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count(); }
    } timed{started, _renderMs};
    bool changed = _compositor->Compose(runtime, runtime.screenWidth, runtime.screenHeight);
    const Frame::PixelBuffer& buffer = _compositor->Pixels();
    // The stored size starts at zero, so the first composed frame also counts as a size change.
    if (buffer.width != _width || buffer.height != _height) {
        _width = buffer.width;
        _height = buffer.height;
        _wholeNext = true;
    }
    // Cleared before the early returns, so an unchanged frame leaves no rectangles from the last
    // one.
    _rects.clear();
    if (_wholeNext) {
        _dirty = buffer.Bounds();
        _wholeNext = false;
    } else if (changed) {
        _dirty = _compositor->DirtyBounds().Intersect(buffer.Bounds());
        if (_dirty.Empty()) return;
        const std::vector<Frame::IntRect>& rects = _compositor->DirtyRects();
        long long area = 0;
        for (const Frame::IntRect& r : rects) area += r.Intersect(_dirty).Area();
        // Two 20 x 20 pieces in a 100 x 100 bound cover 800, and 1600 is below 10000, so they are
        // copied apart. Pieces covering half or more go as one. Overlaps count twice, which leans
        // towards the single copy.
        if (rects.size() <= MOST_RECTS && area * 2 < _dirty.Area()) {
            for (const Frame::IntRect& r : rects) {
                Frame::IntRect inside = r.Intersect(_dirty);
                if (!inside.Empty()) _rects.push_back(inside);
            }
        }
    } else {
        return;
    }
    if (_rects.empty()) _rects.push_back(_dirty);
    _changed = true;
}

void WebBackend::EndFrame(Runtime&) {}

bool WebBackend::Screenshot(Runtime& runtime, const std::string& path) {
    // A renderer of its own leaves the page's compositor and changed rectangles alone.
    OffscreenRenderer offscreen;
    return offscreen.Screenshot(runtime, path);
}

// The memory belongs to the compositor, so fetch the pointer again after each frame.
const uint8_t* WebBackend::Pixels() const { return reinterpret_cast<const uint8_t*>(_compositor->Pixels().Row(0)); }
int WebBackend::Width() const { return _compositor->Pixels().width; }
int WebBackend::Height() const { return _compositor->Pixels().height; }

} // namespace Engine
