// Save data life cycle.
#include "game/DataPersistenceManager.h"

#include "game/Dependencies.h"
#include "game/GameManager.h"
#include "platform/storage/Storage.h"
#include "presentation/ui/NoticeBar.h"

#include <map>
#include <set>

namespace {

// Progress that could not be written, by save path: the next load of the main scene plays on
// from it instead of the older file, and every save tries the file again. Lives for the run.
std::map<std::string, GameData>& UnsavedProgress() {
    static std::map<std::string, GameData> unsaved;
    return unsaved;
}

// Save paths whose failure the player has been told about, and paths cleaned of stale files.
std::set<std::string>& ToldPaths() {
    static std::set<std::string> told;
    return told;
}
std::set<std::string>& CleanedPaths() {
    static std::set<std::string> cleaned;
    return cleaned;
}

} // namespace

std::string DataPersistenceManager::SaveFailedNotice(const std::string& reason) {
    // The error reads "<path>: <step>: <cause>"; the player needs the cause, not the path.
    auto at = reason.rfind(": ");
    std::string cause = at == std::string::npos ? reason : reason.substr(at + 2);
    return "Progress can't be saved (" + cause + "); it is kept until the game closes.";
}

void DataPersistenceManager::ResetUnsavedProgress() {
    UnsavedProgress().clear();
    ToldPaths().clear();
}

void DataPersistenceManager::Start() {
    _gameDataHandler.emplace(Engine::Storage::Combine(Engine::Application::persistentDataPath(), "Game"), "game.json");
    _isInitialized = true;
    // Temporary files of saves cut short by a kill are removed once per run.
    if (CleanedPaths().insert(_gameDataHandler->FullPath()).second) {
        Engine::Storage::RemoveStaleTemporaries(_gameDataHandler->FullPath());
    }
    LoadGame();
    if (Dependencies::GameSettings().AutoSave) StartCoroutine(AutoSave());
}

void DataPersistenceManager::NewGame() { _data.Submit(std::make_shared<const ::Data>()); }

void DataPersistenceManager::LoadGame() {
    auto unsaved = UnsavedProgress().find(_gameDataHandler->FullPath());
    if (unsaved != UnsavedProgress().end()) {
        _data.Submit(std::make_shared<const ::Data>(unsaved->second));
        return;
    }
    std::optional<GameData> record = _gameDataHandler->Load<GameData>();
    if (!record)
        NewGame();
    else
        _data.Submit(std::make_shared<const ::Data>(Playable(*record)));
}

GameData DataPersistenceManager::Playable(GameData record) const {
    // The file is left as it is; the next save replaces it.
    if (record.Level < 0) {
        Engine::Log::Error(_gameDataHandler->FullPath() + ": Level " + std::to_string(record.Level) +
                           " names no level; starting at the first level and keeping the coins");
        record.Level = 0;
    } else if (record.Level > MAX_LEVEL_INDEX) {
        Engine::Log::Error(_gameDataHandler->FullPath() + ": Level " + std::to_string(record.Level) +
                           " is past the last playable level; playing level index " + std::to_string(MAX_LEVEL_INDEX));
        record.Level = MAX_LEVEL_INDEX;
    }
    // No play makes the coins negative (spending needs enough of them): such a count is damage.
    if (record.Coins < 0) {
        Engine::Log::Error(_gameDataHandler->FullPath() + ": Coins " + std::to_string(record.Coins) +
                           " is below 0; starting with 0 coins and keeping the level");
        record.Coins = 0;
    }
    return record;
}

GameData DataPersistenceManager::GetGameData() { return GameData(Dependencies::GameManager()); }

void DataPersistenceManager::SaveGameData() {
    if (!_gameDataHandler) return;  // not started yet: nothing has been loaded to save over
    const GameData progress = GetGameData();
    const std::string path = _gameDataHandler->FullPath();
    std::string reason;
    if (_gameDataHandler->Save(progress, &reason)) {
        UnsavedProgress().erase(path);
        return;
    }
    UnsavedProgress()[path] = progress;
    if (ToldPaths().insert(path).second) NoticeBar::Post(SaveFailedNotice(reason));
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
