// Save data life cycle.
#include "game/DataPersistenceManager.h"

#include "game/Dependencies.h"
#include "game/GameManager.h"
#include "platform/storage/Storage.h"

void DataPersistenceManager::Start() {
    _gameDataHandler.emplace(Engine::Storage::Combine(Engine::Application::persistentDataPath(), "Game"), "game.json");
    _isInitialized = true;
    LoadGame();
    if (Dependencies::GameSettings().AutoSave) StartCoroutine(AutoSave());
}

void DataPersistenceManager::NewGame() { _data.Submit(std::make_shared<const ::Data>()); }

void DataPersistenceManager::LoadGame() {
    std::optional<GameData> record = _gameDataHandler->Load<GameData>();
    if (!record)
        NewGame();
    else
        _data.Submit(std::make_shared<const ::Data>(*record));
}

GameData DataPersistenceManager::GetGameData() { return GameData(Dependencies::GameManager()); }

void DataPersistenceManager::SaveGameData() {
    if (!_gameDataHandler) return;  // not started yet: nothing has been loaded to save over
    _gameDataHandler->Save(GetGameData());
}

Engine::Routine DataPersistenceManager::AutoSave() {
    const double seconds = Dependencies::GameSettings().AutoSaveSeconds;
    while (true) {
        co_await Engine::WaitForSeconds(seconds);
        try {
            SaveGameData();
            Engine::Log::Info("AutoSave");
        } catch (...) {
            // A failed periodic save is dropped; the next period tries again.
        }
    }
}

void DataPersistenceManager::OnApplicationPause(bool paused) {
    if (!paused || !_isInitialized) return;
    Engine::Log::Info("Pause Save");
    SaveGameData();
}
