// The frame-rate measurement: the mean of the per-frame rates over periods of about half a
// second, with a running average and a running median estimate.
#pragma once

#include <cstdint>

class FPSCounter {
public:
    float UpdateInterval = 0.5f;  // seconds per measurement period
    bool ShowMedian = false;      // FPS reports the running median instead of the last period
    float MedianLearnrate = 0.05f;

    float FPS() const { return ShowMedian ? _median : _currentFPS; }
    float CurrentFPS() const { return _currentFPS; }
    float FPSMedian() const { return _median; }
    float FPSAverage() const { return _average; }

    void Setup() { _timeleft = UpdateInterval; }
    // Counts one frame that took deltaTime seconds of game time at the given time scale, so
    // timeScale / deltaTime is the frame's real rate. A frame with no elapsed game time (the
    // game's time stopped) carries no rate and is left out: it neither counts nor shortens the
    // period, and the last measurement stands until time runs again.
    void CountFrame(float deltaTime, float timeScale);
    // The same, for the frame now running.
    void CountFrame();
    void ResetMedianAndAverage() {
        _median = 0;
        _average = 0;
    }

private:
    float _accum = 0;
    int32_t _frames = 0;
    float _timeleft = 0;
    float _currentFPS = 0;
    float _median = 0;
    float _average = 0;
};
