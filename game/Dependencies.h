// The service registry of the main scene: its long-lived components and the settings records,
// offered through static properties so any component (also of a level scene) can reach them.
#pragma once

#include <memory>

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

    // Every caller runs while the main scene, and so the registry, exists.
    static ::GameManager& GameManager() { return *Instance()->_gameManager.Get(); }
    static ::InputManager& InputManager() { return *Instance()->_inputManager.Get(); }
    static ::DataPersistenceManager& DataPersistenceManager() { return *Instance()->_dataPersistentManager.Get(); }
    static ::LevelManager& LevelManager() { return *Instance()->_levelManager.Get(); }
    static ::ParticleManager& ParticleManager() { return *Instance()->_particleManager.Get(); }
    // The screens and the camera framing may be missing from a reduced main scene.
    static ::UI* UI() { return Instance()->_ui.Get(); }
    static ::CameraController* CameraController() { return Instance()->_cameraController.Get(); }
    static const ::GameSettings& GameSettings() { return Instance()->_settings->Game; }
    static const ::DebugSettings& DebugSettings() { return Instance()->_settings->Debug; }
    static const ::LevelSettings& LevelSettings() { return Instance()->_settings->Level; }
    static const ::SceneSettings& SceneSettings() { return Instance()->_settings->Scene; }
    static const ::ColorSettings& ColorSettings() { return Instance()->_settings->Color; }
    static const ::MergeSettings& MergeSettings() { return Instance()->_settings->Merge; }
    static const ::PerformanceSettings& PerformanceSettings() { return Instance()->_settings->Performance; }

    const ::GameSettings& GameSettingsInstance() const { return _settings->Game; }
    const ::DebugSettings& DebugSettingsInstance() const { return _settings->Debug; }

protected:
    void SingletonAwake() override;

private:
    Engine::Ref<::GameManager> _gameManager;
    Engine::Ref<::InputManager> _inputManager;
    Engine::Ref<::DataPersistenceManager> _dataPersistentManager;
    Engine::Ref<::LevelManager> _levelManager;
    Engine::Ref<::ParticleManager> _particleManager;
    Engine::Ref<::UI> _ui;
    Engine::Ref<::CameraController> _cameraController;
    std::shared_ptr<const AllSettings> _settings = std::make_shared<AllSettings>();
};
