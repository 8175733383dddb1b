// Scripted pointer events in time order.
#include "platform/backend/PointerSchedule.h"

#include <algorithm>

namespace Engine {

void PointerSchedule::Add(PointerPhase phase, Vector2 pixels, double at) {
    PointerEvent e{phase, pixels, at};
    auto pos = std::upper_bound(_events.begin(), _events.end(), e,
                                [](const PointerEvent& a, const PointerEvent& b) { return a.time < b.time; });
    _events.insert(pos, e);
}

void PointerSchedule::Drag(Vector2 a, Vector2 b, double start, double seconds, double step) {
    Add(PointerPhase::Down, a, start);
    int steps = std::max(1, static_cast<int>(seconds / step + 0.5));
    for (int i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        Add(PointerPhase::Move, a + (b - a) * t, start + seconds * t);
    }
    Add(PointerPhase::Up, b, start + seconds);
}

void PointerSchedule::DeliverDue(Runtime& runtime, double frameTime) {
    while (!_events.empty() && _events.front().time <= frameTime + 1e-9) {
        PointerEvent e = _events.front();
        _events.pop_front();
        e.time = std::max(e.time, runtime.unscaledTime);
        runtime.QueuePointerEvent(e);
    }
}

} // namespace Engine
