// The watchdog's timer and the switch to the lower rendering configuration.
#include "presentation/performance/PerformanceManager.h"

#include "game/Dependencies.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"

// Each update counts the frame first and then checks the rate, so the check sees a measurement
// that ends on this very frame. Once low quality mode is active, the check only holds the timer at
// zero.
void PerformanceManager::Start() { _fpsCounter.Setup(); }

void PerformanceManager::Update() {
    _fpsCounter.CountFrame();
    UpdateLowPerformanceChecker();
}

const PerformanceSettings& PerformanceManager::Settings() {
    static const PerformanceSettings defaults;
    // Scene settings are stored the first time they are available and not read again; values given
    // to Configure earlier take precedence.
    if (!_performanceSettings && Dependencies::Instance()) _performanceSettings = Dependencies::PerformanceSettings();
    return _performanceSettings ? *_performanceSettings : defaults;
}

void PerformanceManager::UpdateLowPerformanceChecker() {
    if (!_lowQualityModeActive && FPS() < Settings().LowPerformanceFPSThreshold) {
        _lowPerformanceTimer += Engine::Time::deltaTime();
        if (_lowPerformanceTimer > Settings().LowPerformanceTimeThreshold) {
            _lowQualityModeActive = true;
            EngageLowQualityMode();
        }
        return;
    }
    _lowPerformanceTimer = 0;
}

void PerformanceManager::EngageLowQualityMode() {
    Engine::Log::Info("PerformanceManager - Poor performance detected. Switching to low quality mode");
    Engine::Runtime& r = runtime();
    const int lower = r.qualityLevel - 1;
    // The sign is tested before the cast, because -1 as size_t would be a huge index. Level 2
    // leads to entry 1, and level 0 ends here.
    if (lower < 0 || static_cast<size_t>(lower) >= r.qualityLevels.size()) {
        Engine::Log::Info(
            "PerformanceManager - Unable to decrease quality. The game is still using the lowest available quality level");
        return;
    }
    r.SetRenderConfig(r.qualityLevels[static_cast<size_t>(lower)]);
    _onLowQualityModeEngaged.Invoke();
}
