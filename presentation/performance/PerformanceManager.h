// The frame-rate watchdog: measures the rate every frame and, once per run, when it has stayed
// below the threshold for longer than the set time, switches the renderer to the configuration
// of the next lower quality level and raises OnLowQualityModeEngaged.
#pragma once

#include <optional>

#include "core/SingletonComponent.h"
#include "game/settings/PerformanceSettings.h"
#include "platform/engine/Event.h"
#include "presentation/performance/FPSCounter.h"

class PerformanceManager : public NuvraGameKit::Core::SingletonComponent<PerformanceManager> {
public:
    // The thresholds. Until this is called they are read from the main scene's settings
    // (Dependencies::PerformanceSettings) when a main scene is loaded, and are the record's
    // defaults otherwise.
    void Configure(const PerformanceSettings& settings) { _performanceSettings = settings; }

    Engine::Event<>& OnLowQualityModeEngaged() { return _onLowQualityModeEngaged; }
    bool LowQualityModeActive() const { return _lowQualityModeActive; }
    float FPS() const { return _fpsCounter.FPS(); }

    // Watching: the timer runs while FPS is below the threshold and drops to 0 at the first frame
    // that reaches it; passing the time threshold engages the watchdog for the rest of the run,
    // whether or not the switch succeeds.
    void UpdateLowPerformanceChecker();
    // Logs the poor performance, then makes the next lower level's configuration the active one
    // (the quality level index is left as it is) and raises the event; at the lowest level it
    // logs that instead and raises nothing.
    void EngageLowQualityMode();

    void Start() override;
    void Update() override;

private:
    const PerformanceSettings& Settings();

    std::optional<PerformanceSettings> _performanceSettings;
    FPSCounter _fpsCounter;
    bool _lowQualityModeActive = false;
    float _lowPerformanceTimer = 0;
    Engine::Event<> _onLowQualityModeEngaged;
};
