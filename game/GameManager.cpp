// The flow of one level.
#include "game/GameManager.h"

#include <string>

#include "ads/AdsManager.h"
#include "game/DataPersistenceManager.h"
#include "game/Dependencies.h"
#include "game/LevelManager.h"
#include "game/ReplayTrip.h"
#include "presentation/haptics/HapticManager.h"
#include "presentation/particles/ParticleManager.h"
#include "presentation/sound/GameSound.h"
#include "services/analytics/AnalyticsKit.h"
#include "platform/progress/ProgressReporter.h"

using NuvraGameKit::Analytics::AnalyticsEvent;
using NuvraGameKit::Analytics::AnalyticsKit;

// Runs one level from the loaded save record to its end. The record decides which level is loaded,
// and the end of that load starts StartGame, which opens input a second later. Moves then switch
// the state between MOVING and WAITING_INPUT until LevelCompleted or LevelFailed ends the level.
// The save record is built from this object, so new values are submitted before SaveGameData is
// called.
void GameManager::Start() {
    if (Dependencies::DebugSettings().DisableCursor) Engine::Application::SetCursorVisible(false);

    _dataLoadedObserver = Dependencies::DataPersistenceManager().Data().Subscribe(
        [this](const std::shared_ptr<const Data>& data) { OnDataLoaded(data); });

    // The callback tests a Ref, so a load that ends after this component is gone starts no
    // coroutine.
    Engine::Ref<GameManager> self(this);
    _levelLoaded.Subscribe(Dependencies::LevelManager(), [self] {
        if (self) self->StartCoroutine(self->StartGame());
    });

    if (AdsManager* ads = AdsManager::Instance()) ads->ShowBanner();
    StartCoroutine(PeriodicallyCycleBanner());
}

void GameManager::OnDataLoaded(const std::shared_ptr<const Data>& data) {
    if (!data) return;  // the stream starts empty
    _frontierLevel = data->Game.Level;
    std::optional<int> trip = ReplayTrip::Level();
    // With 7 saved, a trip to 3 is a replay and plays 3; a trip to 7 or 9 is ignored and plays 7.
    _replaying = trip && *trip < _frontierLevel;
    _playedLevel = _replaying ? *trip : _frontierLevel;
    _currentLevelIndex.Submit(_playedLevel);
    _coins.Submit(data->Game.Coins);
    Dependencies::LevelManager().LoadLevel(_currentLevelIndex.Value());
}

void GameManager::OnDestroy() {
    if (_dataLoadedObserver) {
        // The data callback captures a bare `this`, so it must not outlive the component.
        _dataLoadedObserver->Dispose();
        _dataLoadedObserver = nullptr;
    }
    _levelLoaded.Reset();
}

Engine::Routine GameManager::StartGame() {
    co_await Engine::WaitForSeconds(1.0);
    int level = _currentLevelIndex.Value();
    AnalyticsKit::LogEvent(AnalyticsEvent::LevelStarted::Build(level).Name());
    Engine::Progress::Reporter::Shared().GameStarted(std::to_string(level));
    OnBoardSettled.Invoke();
    SetGameState(GameState::WAITING_INPUT);
}

Engine::Routine GameManager::PeriodicallyCycleBanner() {
    while (true) {
        co_await Engine::WaitForSecondsRealtime(60.0);
        if (AdsManager* ads = AdsManager::Instance()) ads->ShowBanner();
    }
}

// A completed or given-up level has no way out but a reload of the main scene. A slide that
// was under way when the player gave up still comes to rest, but its end changes no state,
// reports nothing and saves nothing: a level given up is never reported or saved as won.
bool GameManager::IsLevelOver() const { return IsLevelCompleted() || IsLevelFailed(); }

void GameManager::Moving() {
    if (IsLevelOver()) return;
    SetGameState(GameState::MOVING);
    ++_movesCount;
}

void GameManager::WaitInput() {
    // Raised before the check, so listeners also hear of a slide that comes to rest after the
    // level was given up.
    OnBoardSettled.Invoke();
    if (IsLevelOver()) return;
    SetGameState(GameState::WAITING_INPUT);
}

void GameManager::LevelCompleted() {
    OnBoardSettled.Invoke();
    if (IsLevelOver()) return;
    // Read before the index moves on, so the reports name the level just played.
    int level = _currentLevelIndex.Value();
    AnalyticsKit::LogEvent(AnalyticsEvent::LevelCompleted::Build(level).Name());
    Engine::Progress::Reporter::Shared().GameFinished(true, 1.0, std::to_string(level));
    if (HapticManager* haptics = HapticManager::Instance()) haptics->PlayWin();
    GameSound::Play(SoundEffect::WIN);
    if (Engine::Camera* cam = Engine::Camera::Main()) {
        Engine::Vector3 p = cam->transform().Position();
        Dependencies::ParticleManager().PlayParticle(ParticleType::WIN, {p.x, 3.0f, p.z});
    }
    // A completed replay's next order is the frontier, which the save never left.
    if (_replaying) ReplayTrip::End();
    // Winning a replay of 3 with the frontier at 7 moves the index to 7, not to the level after 3.
    // The save follows the submit, and the state changes last, when the save has been tried.
    _currentLevelIndex.Submit(_replaying ? _frontierLevel : NextLevelIndex(level));
    Dependencies::DataPersistenceManager().SaveGameData();
    SetGameState(GameState::LEVEL_COMPLETED);
}

// Saves nothing and leaves a replay trip open, so the reload can pick the same level again.
void GameManager::LevelFailed() {
    if (IsLevelOver()) return;
    AnalyticsKit::LogEvent(AnalyticsEvent::LevelFailed::Build(_currentLevelIndex.Value()).Name());
    SetGameState(GameState::LEVEL_FAILED);
}

// The same reload as RetryLevel: the saved record and the replay trip decide what is played next.
void GameManager::NextLevel() { Engine::SceneManager::LoadScene("GameScene", Engine::LoadSceneMode::Single); }

void GameManager::RetryLevel() { Engine::SceneManager::LoadScene("GameScene", Engine::LoadSceneMode::Single); }

void GameManager::AddCoins(int coins) {
    _coins.Submit(AddCoinsSaturated(_coins.Value(), coins));
    Dependencies::DataPersistenceManager().SaveGameData();
}

bool GameManager::SpendCoins(int coins) {
    // A negative price is refused because AddCoins(-coins) would turn it into a gain. With 50
    // coins, a price of 50 leaves 0 and 51 changes nothing.
    if (coins < 0 || _coins.Value() < coins) return false;
    AddCoins(-coins);
    return true;
}

void GameManager::DebugLevel(int level) {
    // A trip left open to a lower level would win over `level` when the record is loaded again.
    ReplayTrip::End();
    _replaying = false;
    _currentLevelIndex.Submit(level);
    Dependencies::DataPersistenceManager().SaveGameData();
    Engine::SceneManager::LoadScene("GameScene", Engine::LoadSceneMode::Single);
}

void GameManager::ReplayLevel(int level) {
    // With 7 saved, asking for 7 or 9 is no replay and plays the frontier.
    if (level >= SavedLevel()) {
        PlayFrontier();
        return;
    }
    ReplayTrip::Begin(runtime(), level);
    Engine::SceneManager::LoadScene("GameScene", Engine::LoadSceneMode::Single);
}

void GameManager::PlayFrontier() {
    ReplayTrip::End();
    Engine::SceneManager::LoadScene("GameScene", Engine::LoadSceneMode::Single);
}
