// Runs the play of one level: the game state, the level index, the coins and the moves; starts
// the level when the save data arrives, enters play once the level has loaded, completes it on
// a win, and reloads the main scene for the next level or a retry.
#pragma once

#include <memory>

#include "board/level/DailyOrderLevel.h"
#include "core/Subject.h"
#include "game/GameState.h"
#include "game/SaveData.h"
#include "game/LevelManager.h"
#include "platform/engine/Engine.h"

class GameManager final : public Engine::Component {
public:
    template <class T>
    using IBehaviorSubject = NuvraGameKit::Core::IBehaviorSubject<T>;

    IBehaviorSubject<GameState>& State() { return _gameStateSubject; }
    IBehaviorSubject<int>& Coins() { return _coins; }
    IBehaviorSubject<int>& CurrentLevelIndex() { return _currentLevelIndex; }
    bool IsWaitingInput() const { return _gameStateSubject.Value() == GameState::WAITING_INPUT; }
    bool IsLevelCompleted() const { return _gameStateSubject.Value() == GameState::LEVEL_COMPLETED; }
    bool IsLevelFailed() const { return _gameStateSubject.Value() == GameState::LEVEL_FAILED; }
    // Completed or given up.
    bool IsLevelOver() const;
    int MovesCount() const { return _movesCount; }
    // The level being played, fixed when the save data arrives (CurrentLevelIndex moves on to
    // the next level when this one is completed).
    int PlayedLevel() const { return _playedLevel; }
    // The level the save file keeps: the frontier, also while an earlier level is replayed.
    int SavedLevel() const { return _replaying ? _frontierLevel : _currentLevelIndex.Value(); }
    bool IsReplay() const { return _replaying; }

    // Raised when the game board has come to rest: as play starts and after every swipe has
    // settled, before the state that follows.
    Engine::Event<> OnBoardSettled;

    void Moving();
    void WaitInput();
    void LevelCompleted();
    void LevelFailed();
    void NextLevel();
    void RetryLevel();
    void AddCoins(int coins);
    // Takes `coins` and saves as AddCoins does; false, taking nothing, when there are too few.
    bool SpendCoins(int coins);
    void DebugLevel(int level);
    // Reloads the main scene to play the daily order of `date`.
    void PlayDailyOrder(const CalendarDate& date);
    // Plays `level` as a side trip from the level screen: the saved frontier stays where it is.
    // The frontier itself (or a level past it) plays as the frontier.
    void ReplayLevel(int level);
    // Goes back to the frontier: ends a side trip and loads the saved level.
    void PlayFrontier();

    void Start() override;
    void OnDestroy() override;

private:
    void SetGameState(GameState state) { _gameStateSubject.Submit(state); }
    Engine::Routine StartGame();
    Engine::Routine PeriodicallyCycleBanner();
    void OnDataLoaded(const std::shared_ptr<const Data>& data);

    NuvraGameKit::Core::BehaviorSubject<GameState> _gameStateSubject{GameState::LOADING};
    NuvraGameKit::Core::BehaviorSubject<int> _coins{0};
    NuvraGameKit::Core::BehaviorSubject<int> _currentLevelIndex{1};
    std::shared_ptr<NuvraGameKit::Core::Observer<std::shared_ptr<const Data>>> _dataLoadedObserver;
    int _movesCount = 0;
    int _playedLevel = 0;
    int _frontierLevel = 0;
    bool _replaying = false;
    LevelLoadedSubscription _levelLoaded;
};
