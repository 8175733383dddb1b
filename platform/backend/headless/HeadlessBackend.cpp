// The fixed-step front-end.
#include "platform/backend/headless/HeadlessBackend.h"

#include <algorithm>

#include "platform/engine/Log.h"

namespace Engine {

// Runs the runtime by hand at a fixed step. Advance calls BeginFrame, which hands over the pointer
// events due by the end of the frame and reports the step as its delta, then the runtime's Step,
// then EndFrame. Drawing hangs on a Render-stage hook that captures this object and is removed in
// the destructor, so the runtime must outlive the backend.
HeadlessBackend::HeadlessBackend(Runtime& runtime, double step) : _runtime(runtime), _step(step) {
    // During construction this reaches this class's own Init, not an override in a derived class.
    Init(runtime);
    _renderHook = runtime.AddFrameHook(FrameStage::Render, [this] { Render(_runtime); });
}

HeadlessBackend::~HeadlessBackend() { _runtime.RemoveFrameHook(_renderHook); }

void HeadlessBackend::Init(Runtime&) {}

bool HeadlessBackend::BeginFrame(Runtime& runtime, double& realDelta) {
    realDelta = _step;
    _scheduled.DeliverDue(runtime, runtime.unscaledTime + _step);
    return true;
}

void HeadlessBackend::Render(Runtime&) {}
void HeadlessBackend::EndFrame(Runtime&) {}

bool HeadlessBackend::Screenshot(Runtime& runtime, const std::string& path) {
    if (!_screenshot) {
        Log::Error("Screenshot: no off-screen renderer in this build; '" + path + "' not written");
        return false;
    }
    return _screenshot(runtime, path);
}

void HeadlessBackend::Advance(int frames) {
    for (int i = 0; i < frames; ++i) {
        double delta = 0;
        BeginFrame(_runtime, delta);
        _runtime.Step(delta);
        EndFrame(_runtime);
    }
}

void HeadlessBackend::AdvanceSeconds(double seconds) {
    // The slack keeps rounding in the summed steps from costing one frame more: 0.5 s at 1/60 is
    // 30 frames, not 31.
    double end = _runtime.unscaledTime + seconds - 1e-9;
    while (_runtime.unscaledTime < end) Advance(1);
}

bool HeadlessBackend::AdvanceUntil(const std::function<bool()>& predicate, double maxSeconds) {
    double end = _runtime.unscaledTime + maxSeconds;
    // The predicate is tested before the clock, so a condition met by the last allowed frame still
    // counts.
    while (!predicate()) {
        if (_runtime.unscaledTime >= end) return false;
        Advance(1);
    }
    return true;
}

void HeadlessBackend::SetScreen(int width, int height) { _runtime.SetScreen(width, height); }
void HeadlessBackend::SetSafeArea(Rect area) { _runtime.safeArea = area; }

void HeadlessBackend::Schedule(PointerPhase phase, Vector2 pixels, double at) {
    // A negative time stands for the end of the coming frame, which is exactly what BeginFrame
    // delivers up to.
    _scheduled.Add(phase, pixels, at < 0 ? _runtime.unscaledTime + _step : at);
}

void HeadlessBackend::PointerDown(Vector2 p, double at) { Schedule(PointerPhase::Down, p, at); }
void HeadlessBackend::PointerMove(Vector2 p, double at) { Schedule(PointerPhase::Move, p, at); }
void HeadlessBackend::PointerUp(Vector2 p, double at) { Schedule(PointerPhase::Up, p, at); }

void HeadlessBackend::Drag(Vector2 a, Vector2 b, double seconds, double at) {
    _scheduled.Drag(a, b, at < 0 ? _runtime.unscaledTime + _step : at, seconds, _step);
}

} // namespace Engine
