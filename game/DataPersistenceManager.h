// Loads the save file when the main scene starts, publishes it, and writes it when asked, when
// the app is paused and, if the settings say so, every few seconds.
#pragma once

#include <memory>
#include <optional>
#include <string>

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

    // The message shown to the player, once per run, when progress cannot be written.
    static std::string SaveFailedNotice(const std::string& reason);
    // Forgets the progress held back from failed writes and whether the player was told (tests).
    static void ResetUnsavedProgress();

private:
    GameData GetGameData();
    // The record as the game can play it: a negative level starts at the first one with the
    // coins kept, a level past MAX_LEVEL_INDEX is held there; either way the reason is logged.
    GameData Playable(GameData record) const;
    Engine::Routine AutoSave();

    std::optional<FileDataHandler> _gameDataHandler;
    bool _isInitialized = false;
    NuvraGameKit::Core::BehaviorSubject<DataPtr> _data{nullptr};
};
