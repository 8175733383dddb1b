// Thresholds of the frame-rate watchdog.
#pragma once

struct PerformanceSettings {
    float LowPerformanceTimeThreshold = 5.0f;  // seconds of low rate before the switch
    float LowPerformanceFPSThreshold = 25.0f;  // frames per second

    bool operator==(const PerformanceSettings&) const = default;
};
