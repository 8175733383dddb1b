// Frame counting and the end-of-period measurement.
#include "presentation/performance/FPSCounter.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Runtime.h"

// Sums the frames' rates and, when the period runs out, takes their mean, updates the running
// figures and starts the next period.
void FPSCounter::CountFrame(float deltaTime, float timeScale) {
    if (!(deltaTime > 0)) return;
    _timeleft -= deltaTime;
    _accum += timeScale / deltaTime;
    ++_frames;
    if (_timeleft > 0) return;

    const float fps = _accum / static_cast<float>(_frames);
    _average = _average + (std::abs(fps) - _average) * 0.1f;
    // The step is capped at the distance left, so the median can't overshoot: with average 50 and
    // rate 0.05, it moves from 50 towards 60 by 2.5.
    const float step = std::min(_average * MedianLearnrate, std::abs(fps - _median));
    _median = fps - _median >= 0 ? _median + step : _median - step;

    _currentFPS = fps;
    _timeleft = UpdateInterval;
    _accum = 0;
    _frames = 0;
}

void FPSCounter::CountFrame() { CountFrame(Engine::Time::deltaTime(), Engine::Time::timeScale()); }
