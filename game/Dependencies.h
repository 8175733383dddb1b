// The service registry of the main scene: its long-lived components and the settings records,
// offered through static properties so any component (also of a level scene) can reach them.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "core/SingletonComponent.h"
#include "game/settings/SettingsLoader.h"
#include "platform/engine/Engine.h"

class GameManager;
class InputManager;
class DataPersistenceManager;
class LevelManager;
class ParticleManager;
class UI;
class CameraController;

// A service asked of the registry when there is none, or that the main scene lacks.
struct MissingServiceError : std::logic_error {
    using std::logic_error::logic_error;
};

class Dependencies : public NuvraGameKit::Core::SceneSingletonComponent<Dependencies> {
public:
    // Wiring, done by the main scene's builder before the registry wakes.
    struct Wiring {
        ::GameManager* gameManager = nullptr;
        ::InputManager* inputManager = nullptr;
        ::DataPersistenceManager* dataPersistenceManager = nullptr;
        ::LevelManager* levelManager = nullptr;
        ::ParticleManager* particleManager = nullptr;
        ::UI* ui = nullptr;
        ::CameraController* cameraController = nullptr;
        std::shared_ptr<const AllSettings> settings;
    };
    void Wire(Wiring wiring);

    // Each accessor needs the registry of the main scene now loaded. Without one (before the
    // main scene loads, or during its reload, when the registry goes before the level scene's
    // objects), or when the main scene wired no such component, it throws MissingServiceError
    // naming the accessor; the engine reports that with the hook that made the call, and the
    // game goes on. Callers that may run then check Instance() first.
    static ::GameManager& GameManager() { return Service(&Dependencies::_gameManager, "GameManager"); }
    static ::InputManager& InputManager() { return Service(&Dependencies::_inputManager, "InputManager"); }
    static ::DataPersistenceManager& DataPersistenceManager() {
        return Service(&Dependencies::_dataPersistentManager, "DataPersistenceManager");
    }
    static ::LevelManager& LevelManager() { return Service(&Dependencies::_levelManager, "LevelManager"); }
    static ::ParticleManager& ParticleManager() { return Service(&Dependencies::_particleManager, "ParticleManager"); }
    // The screens and the camera framing may be missing from a reduced main scene.
    static ::UI* UI() { return Require("UI")._ui.Get(); }
    static ::CameraController* CameraController() { return Require("CameraController")._cameraController.Get(); }
    static const ::GameSettings& GameSettings() { return Require("GameSettings")._settings->Game; }
    static const ::DebugSettings& DebugSettings() { return Require("DebugSettings")._settings->Debug; }
    static const ::LevelSettings& LevelSettings() { return Require("LevelSettings")._settings->Level; }
    static const ::SceneSettings& SceneSettings() { return Require("SceneSettings")._settings->Scene; }
    static const ::ColorSettings& ColorSettings() { return Require("ColorSettings")._settings->Color; }
    static const ::MergeSettings& MergeSettings() { return Require("MergeSettings")._settings->Merge; }
    static const ::PerformanceSettings& PerformanceSettings() {
        return Require("PerformanceSettings")._settings->Performance;
    }

    const ::GameSettings& GameSettingsInstance() const { return _settings->Game; }
    const ::DebugSettings& DebugSettingsInstance() const { return _settings->Debug; }

protected:
    void SingletonAwake() override;

private:
    // The registry, or MissingServiceError naming `accessor`.
    static Dependencies& Require(const char* accessor);
    template <class T>
    static T& Service(Engine::Ref<T> Dependencies::*field, const char* accessor) {
        T* service = (Require(accessor).*field).Get();
        if (!service) ThrowMissing(accessor, "the main scene has no such component");
        return *service;
    }
    [[noreturn]] static void ThrowMissing(const char* accessor, const std::string& why);

    Engine::Ref<::GameManager> _gameManager;
    Engine::Ref<::InputManager> _inputManager;
    Engine::Ref<::DataPersistenceManager> _dataPersistentManager;
    Engine::Ref<::LevelManager> _levelManager;
    Engine::Ref<::ParticleManager> _particleManager;
    Engine::Ref<::UI> _ui;
    Engine::Ref<::CameraController> _cameraController;
    std::shared_ptr<const AllSettings> _settings = std::make_shared<AllSettings>();
};
