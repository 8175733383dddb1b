// Registry wiring and the frame-rate target.
#include "game/Dependencies.h"

#include "board/InputManager.h"
#include "game/DataPersistenceManager.h"
#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "presentation/camera/CameraFraming.h"
#include "presentation/particles/ParticleManager.h"
#include "presentation/ui/GameUI.h"

// Stores the main scene's component references and settings, applies the frame rate when the
// registry wakes, and turns a lookup without a registry into an exception naming the accessor.
// Wire has to run before SingletonAwake, which reads its frame rate from the stored settings.
void Dependencies::Wire(Wiring w) {
    _gameManager = w.gameManager;
    _inputManager = w.inputManager;
    _dataPersistentManager = w.dataPersistenceManager;
    _levelManager = w.levelManager;
    _particleManager = w.particleManager;
    _ui = w.ui;
    _cameraController = w.cameraController;
    // Null settings keep the record already held, at first the default one, so the accessors can
    // dereference _settings without a check.
    if (w.settings) _settings = std::move(w.settings);
}

void Dependencies::SingletonAwake() {
    if (Engine::Application::isDevelopmentBuild())
        Engine::Application::SetTargetFrameRate(_settings->Debug.CustomFrameRate);
    else
        Engine::Application::SetTargetFrameRate(_settings->Game.TargetFrameRate);
}

Dependencies& Dependencies::Require(const char* accessor) {
    Dependencies* registry = Instance();
    if (!registry) ThrowMissing(accessor, "there is no service registry (the main scene is not loaded or is being reloaded)");
    return *registry;
}

void Dependencies::ThrowMissing(const char* accessor, const std::string& why) {
    throw MissingServiceError("Dependencies." + std::string(accessor) + ": " + why);
}
