// The browser front-end's C++ side.
#include "platform/backend/web/WebBackend.h"

#include <algorithm>
#include <cmath>

#include "platform/draw/Compositor.h"
#include "platform/draw/Offscreen.h"

namespace Engine {

namespace {

// A frame after the page was hidden (no animation frames came) counts as one slow frame, not a
// leap, as the window's does after a stall.
constexpr double LONGEST_FRAME = 0.25;

// The compositor's 0xAARRGGBB words as the canvas's R, G, B, A bytes (a little-endian word
// 0xAABBGGRR), opaque: the frame is, and the canvas keeps no alpha.
void ToCanvasOrder(const Frame::PixelBuffer& from, std::vector<uint32_t>& to, const Frame::IntRect& area) {
    for (int y = area.y0; y < area.y1; ++y) {
        const uint32_t* src = from.Row(y) + area.x0;
        uint32_t* dst = to.data() + static_cast<size_t>(y) * static_cast<size_t>(from.width) + area.x0;
        for (int x = 0, n = area.Width(); x < n; ++x) {
            uint32_t p = src[x];
            dst[x] = 0xFF000000u | (p & 0x0000FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
        }
    }
}

} // namespace

WebBackend::WebBackend(Runtime& runtime) : _runtime(runtime), _compositor(std::make_unique<Frame::Compositor>()) {
    _renderHook = runtime.AddFrameHook(FrameStage::Render, [this] { Render(_runtime); });
    Init(runtime);
}

WebBackend::~WebBackend() { _runtime.RemoveFrameHook(_renderHook); }

void WebBackend::Init(Runtime& runtime) {
    _viewport.cssWidth = runtime.screenWidth;
    _viewport.cssHeight = runtime.screenHeight;
}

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

Vector2 WebBackend::ToScreen(double cssX, double cssY) const {
    double sx = static_cast<double>(_runtime.screenWidth) / std::max(1.0, _viewport.cssWidth);
    double sy = static_cast<double>(_runtime.screenHeight) / std::max(1.0, _viewport.cssHeight);
    return {static_cast<float>(cssX * sx), static_cast<float>(static_cast<double>(_runtime.screenHeight) - cssY * sy)};
}

void WebBackend::Deliver(const Queued& q) {
    switch (q.kind) {
    case Queued::Kind::Pointer: {
        if (q.phase == WebPointerPhase::Down) {
            if (_primary >= 0) return;
            _primary = q.id;
        } else if (q.id != _primary) {
            return;
        }
        // The event's moment on the runtime's input clock: within the frame it arrived in.
        double at = _runtime.unscaledTime + (q.timeMs - _lastMs) / 1000.0;
        at = std::max(at, _runtime.unscaledTime);
        Vector2 p = q.phase == WebPointerPhase::Cancel ? _lastPointer : ToScreen(q.x, q.y);
        _lastPointer = p;
        PointerPhase phase = q.phase == WebPointerPhase::Down   ? PointerPhase::Down
                             : q.phase == WebPointerPhase::Move ? PointerPhase::Move
                                                                : PointerPhase::Up;
        if (phase == PointerPhase::Up) _primary = -1;
        _runtime.QueuePointerEvent({phase, p, at});
        break;
    }
    case Queued::Kind::Key: _runtime.QueueKeyEvent(q.key); break;
    case Queued::Kind::Resize: {
        const WebViewport& v = q.viewport;
        double ratio = v.devicePixelRatio > 0 ? v.devicePixelRatio : 1;
        int w = std::max(1, static_cast<int>(std::lround(v.cssWidth * ratio)));
        int h = std::max(1, static_cast<int>(std::lround(v.cssHeight * ratio)));
        _viewport = v;
        _runtime.SetScreen(w, h);
        // The engine's safe area is measured from the lower-left corner.
        float left = static_cast<float>(std::max(0.0, v.insetLeft) * ratio);
        float bottom = static_cast<float>(std::max(0.0, v.insetBottom) * ratio);
        float right = static_cast<float>(std::max(0.0, v.insetRight) * ratio);
        float top = static_cast<float>(std::max(0.0, v.insetTop) * ratio);
        _runtime.safeArea = {left, bottom, std::max(0.0f, static_cast<float>(w) - left - right),
                             std::max(0.0f, static_cast<float>(h) - top - bottom)};
        _wholeNext = true;
        break;
    }
    case Queued::Kind::Visibility:
        if (q.hidden == _paused) return;
        _paused = q.hidden;
        _runtime.SetApplicationPaused(_paused);
        break;
    }
}

void WebBackend::Frame(double timeMs) {
    if (_originMs < 0) _originMs = _lastMs = timeMs;
    double delta = _fixedStep > 0 ? _fixedStep : std::clamp((timeMs - _lastMs) / 1000.0, 0.0, LONGEST_FRAME);
    _changed = false;
    // Events are delivered on the clock of the frame before this one, as they arrived.
    std::vector<Queued> queue;
    queue.swap(_queue);
    for (const Queued& q : queue) Deliver(q);
    _scheduled.DeliverDue(_runtime, _runtime.unscaledTime + delta);
    _lastMs = timeMs;
    _runtime.Step(delta);
}

bool WebBackend::BeginFrame(Runtime&, double& realDelta) {
    realDelta = 0;
    return true;
}

void WebBackend::Render(Runtime& runtime) {
    bool changed = _compositor->Compose(runtime, runtime.screenWidth, runtime.screenHeight);
    const Frame::PixelBuffer& buffer = _compositor->Pixels();
    size_t size = static_cast<size_t>(buffer.width) * static_cast<size_t>(buffer.height);
    if (_rgba.size() != size) {
        _rgba.assign(size, 0xFF000000u);
        _wholeNext = true;
    }
    if (_wholeNext) {
        _dirty = buffer.Bounds();
        _wholeNext = false;
    } else if (changed) {
        _dirty = _compositor->DirtyBounds().Intersect(buffer.Bounds());
        if (_dirty.Empty()) return;
    } else {
        return;
    }
    ToCanvasOrder(buffer, _rgba, _dirty);
    _changed = true;
}

void WebBackend::EndFrame(Runtime&) {}

bool WebBackend::Screenshot(Runtime& runtime, const std::string& path) {
    OffscreenRenderer offscreen;
    return offscreen.Screenshot(runtime, path);
}

const uint8_t* WebBackend::Pixels() const { return reinterpret_cast<const uint8_t*>(_rgba.data()); }
int WebBackend::Width() const { return _compositor->Pixels().width; }
int WebBackend::Height() const { return _compositor->Pixels().height; }

} // namespace Engine
