// Loads the save file when the main scene starts, publishes it, and writes it when asked, when
// the app is paused and, if the settings say so, every few seconds.
#pragma once

#include <memory>
#include <optional>

#include "core/Subject.h"
#include "game/SaveData.h"
#include "platform/engine/Engine.h"

class DataPersistenceManager : public Engine::Component {
public:
    using DataPtr = std::shared_ptr<const ::Data>;

    // Starts empty (nullptr) and receives one record per load of the main scene.
    NuvraGameKit::Core::IBehaviorSubject<DataPtr>& Data() { return _data; }

    void NewGame();
    void LoadGame();
    void SaveGameData();
    void Save() { SaveGameData(); }

    void Start() override;
    void OnApplicationPause(bool paused) override;

    // The file handler, once the first frame has created it.
    const FileDataHandler* Handler() const { return _gameDataHandler ? &*_gameDataHandler : nullptr; }

private:
    GameData GetGameData();
    Engine::Routine AutoSave();

    std::optional<FileDataHandler> _gameDataHandler;
    bool _isInitialized = false;
    NuvraGameKit::Core::BehaviorSubject<DataPtr> _data{nullptr};
};
