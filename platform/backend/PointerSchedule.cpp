// Scripted pointer events in time order.
#include "platform/backend/PointerSchedule.h"

#include <algorithm>

namespace Engine {

// Keeps scripted pointer events in a queue sorted by time and turns running drags into events just
// before they fall due. DeliverDue first has ScheduleDragsUntil add the moves and releases of the
// coming frame, then pops due events from the front into the runtime. Inserting at upper_bound
// puts an event behind those with the same time, so equal times leave in the order they were
// added.
void PointerSchedule::Add(PointerPhase phase, Vector2 pixels, double at) {
    PointerEvent e{phase, pixels, at};
    auto pos = std::upper_bound(_events.begin(), _events.end(), e,
                                [](const PointerEvent& a, const PointerEvent& b) { return a.time < b.time; });
    _events.insert(pos, e);
}

void PointerSchedule::Drag(Vector2 a, Vector2 b, double start, double seconds, double step) {
    Add(PointerPhase::Down, a, start);
    ActiveDrag drag;
    drag.from = a;
    drag.to = b;
    drag.start = start;
    drag.seconds = std::max(0.0, seconds);
    // Rounded to the nearest count: 0.5 s at a step of 0.2 gives 3 moves. A drag of no length
    // still gets one.
    drag.steps = std::max(1LL, static_cast<long long>(drag.seconds / step + 0.5));
    _drags.push_back(drag);
}

void PointerSchedule::ScheduleDragsUntil(double until) {
    for (auto it = _drags.begin(); it != _drags.end();) {
        ActiveDrag& d = *it;
        for (; d.next <= d.steps; ++d.next) {
            float t = static_cast<float>(d.next) / static_cast<float>(d.steps);
            double when = d.start + d.seconds * t;
            // d.next stays on this move, so a later call resumes here.
            if (when > until) break;
            Add(PointerPhase::Move, d.from + (d.to - d.from) * t, when);
        }
        if (d.next > d.steps && d.start + d.seconds <= until) {
            Add(PointerPhase::Up, d.to, d.start + d.seconds);
            it = _drags.erase(it);
        } else {
            ++it;
        }
    }
}

void PointerSchedule::DeliverDue(Runtime& runtime, double frameTime) {
    ScheduleDragsUntil(frameTime + 1e-9);
    while (!_events.empty() && _events.front().time <= frameTime + 1e-9) {
        PointerEvent e = _events.front();
        _events.pop_front();
        // An event scripted for a moment already past is stamped with the current time instead.
        e.time = std::max(e.time, runtime.unscaledTime);
        runtime.QueuePointerEvent(e);
    }
}

} // namespace Engine
