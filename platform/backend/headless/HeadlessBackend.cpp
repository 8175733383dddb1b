// The fixed-step front-end.
#include "platform/backend/headless/HeadlessBackend.h"

#include <algorithm>

#include "platform/engine/Log.h"

namespace Engine {

HeadlessBackend::HeadlessBackend(Runtime& runtime, double step) : _runtime(runtime), _step(step) {
    Init(runtime);
    _renderHook = runtime.AddFrameHook(FrameStage::Render, [this] { Render(_runtime); });
}

HeadlessBackend::~HeadlessBackend() { _runtime.RemoveFrameHook(_renderHook); }

void HeadlessBackend::Init(Runtime&) {}

bool HeadlessBackend::BeginFrame(Runtime& runtime, double& realDelta) {
    realDelta = _step;
    double frameTime = runtime.unscaledTime + _step;
    ScheduleDragsUntil(frameTime + 1e-9);
    while (!_scheduled.empty() && _scheduled.front().time <= frameTime + 1e-9) {
        PointerEvent e = _scheduled.front();
        _scheduled.pop_front();
        e.time = std::max(e.time, runtime.unscaledTime);
        runtime.QueuePointerEvent(e);
    }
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
    double end = _runtime.unscaledTime + seconds - 1e-9;
    while (_runtime.unscaledTime < end) Advance(1);
}

bool HeadlessBackend::AdvanceUntil(const std::function<bool()>& predicate, double maxSeconds) {
    double end = _runtime.unscaledTime + maxSeconds;
    while (!predicate()) {
        if (_runtime.unscaledTime >= end) return false;
        Advance(1);
    }
    return true;
}

void HeadlessBackend::SetScreen(int width, int height) { _runtime.SetScreen(width, height); }
void HeadlessBackend::SetSafeArea(Rect area) { _runtime.safeArea = area; }

void HeadlessBackend::Schedule(PointerPhase phase, Vector2 pixels, double at) {
    double when = at < 0 ? _runtime.unscaledTime + _step : at;
    PointerEvent e{phase, pixels, when};
    auto pos = std::upper_bound(_scheduled.begin(), _scheduled.end(), e,
                                [](const PointerEvent& a, const PointerEvent& b) { return a.time < b.time; });
    _scheduled.insert(pos, e);
}

void HeadlessBackend::PointerDown(Vector2 p, double at) { Schedule(PointerPhase::Down, p, at); }
void HeadlessBackend::PointerMove(Vector2 p, double at) { Schedule(PointerPhase::Move, p, at); }
void HeadlessBackend::PointerUp(Vector2 p, double at) { Schedule(PointerPhase::Up, p, at); }

void HeadlessBackend::Drag(Vector2 a, Vector2 b, double seconds, double at) {
    double start = at < 0 ? _runtime.unscaledTime + _step : at;
    PointerDown(a, start);
    ActiveDrag drag;
    drag.from = a;
    drag.to = b;
    drag.start = start;
    drag.seconds = std::max(0.0, seconds);
    drag.steps = std::max(1LL, static_cast<long long>(drag.seconds / _step + 0.5));
    _drags.push_back(drag);
}

void HeadlessBackend::ScheduleDragsUntil(double until) {
    for (auto it = _drags.begin(); it != _drags.end();) {
        ActiveDrag& d = *it;
        for (; d.next <= d.steps; ++d.next) {
            float t = static_cast<float>(d.next) / static_cast<float>(d.steps);
            double when = d.start + d.seconds * t;
            if (when > until) break;
            PointerMove(d.from + (d.to - d.from) * t, when);
        }
        if (d.next > d.steps && d.start + d.seconds <= until) {
            PointerUp(d.to, d.start + d.seconds);
            it = _drags.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace Engine
