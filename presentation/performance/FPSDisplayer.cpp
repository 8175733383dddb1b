// The frame-rate text of development builds.
#include "presentation/performance/FPSDisplayer.h"

#include <cmath>
#include <cstdio>

#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "presentation/performance/PerformanceManager.h"

void FPSDisplayer::Start() {
    _fpsText = gameObject().GetComponent<Engine::Text>();
    if (!_fpsText) Engine::Log::Error("FPSDisplayer: no Text on its object; add one to show the frame rate");
    gameObject().SetActive(Engine::Application::isDevelopmentBuild());
}

void FPSDisplayer::Update() {
    PerformanceManager* manager = PerformanceManager::Instance();
    if (!_fpsText || !manager) return;
    // Whole frames per second, halves rounded away from zero. A few digits fit in the string's
    // own buffer, so the frame allocates nothing.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%.0f", std::round(manager->FPS()));
    _fpsText->text = digits;
}
