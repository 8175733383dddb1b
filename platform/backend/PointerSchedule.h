// Pointer events scripted ahead of time (a playtest's drags and taps), kept in time order and
// handed to the runtime on the first frame whose time has reached theirs. The headless
// front-end and the browser's scripted runs share it.
#pragma once

#include <deque>

#include "platform/engine/Runtime.h"

namespace Engine {

class PointerSchedule {
public:
    // Adds an event at its time (seconds on the runtime's real-time clock).
    void Add(PointerPhase phase, Vector2 pixels, double at);
    // A straight drag from a to b starting at `start` over `seconds`: a press, a move every
    // `step` and a release. The moves are made as the frames come, so a long drag holds no more
    // than itself in memory.
    void Drag(Vector2 a, Vector2 b, double start, double seconds, double step);
    // Queues on the runtime every event due by `frameTime` (the time the coming frame reaches).
    void DeliverDue(Runtime& runtime, double frameTime);
    bool Empty() const { return _events.empty() && _drags.empty(); }

private:
    // Schedules the moves (and at the end the release) of the drags that fall before `until`.
    void ScheduleDragsUntil(double until);

    struct ActiveDrag {
        Vector2 from, to;
        double start = 0, seconds = 0;
        long long steps = 1;
        long long next = 1;  // the next move to schedule, 1..steps; then the release
    };
    std::deque<PointerEvent> _events;
    std::deque<ActiveDrag> _drags;
};

} // namespace Engine
