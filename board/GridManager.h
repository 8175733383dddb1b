// Carries out the player's swipes on the game board: picks the touched block, slides it cell by
// cell, animates the slide, merges it when the merge table allows, checks for a win, and guides
// the first moves with the tutorial arrow.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "board/BoardModel.h"
#include "board/SwipeDirection.h"
#include "board/rules/MergeRules.h"
#include "board/rules/TutorialStep.h"
#include "core/Subject.h"
#include "game/GameState.h"
#include "platform/engine/Engine.h"

class GridManager : public Engine::Component {
public:
    // Layout, set by the level scene before the grid wakes.
    struct Layout {
        int width = 6;
        int height = 6;
        float targetGridOffset = 2.0f;
        std::vector<TutorialStep> tutorialSteps;
        Board* gameBoard = nullptr;
        Board* targetBoard = nullptr;
        Engine::GameObject* tutorialArrow = nullptr;
    };
    void SetLayout(Layout layout);

    int Width() const { return _width; }
    int Height() const { return _height; }
    float TargetGridOffset() const { return _targetGridOffset; }
    Engine::Vector3 TargetGridPosition() const;
    Board* GameBoard() const { return _gameBoard.Get(); }
    Board* TargetBoard() const { return _targetBoard.Get(); }
    const std::vector<TutorialStep>& TutorialSteps() const { return _tutorialSteps; }
    Engine::GameObject* TutorialArrow() const { return _tutorialArrow.Get(); }

    // The touch-down point on the board plane (y = 0) and the swipe's direction.
    void ShiftBlock(Engine::Vector3 swipePosition, SwipeDirection direction);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    bool CheckWin() const;
    bool IsTutorialStep() const;

private:
    struct PendingMerge {
        BlockType result;
        Tile* possibleTile;
    };

    void ShiftBlock(BlockChild* blockChild, SwipeDirection direction);
    void MoveBlock(Block* block, Tile* anchorTarget, std::function<void()> onComplete);
    void EndOfSlide(Engine::Ref<Block> block, std::optional<PendingMerge> merge);
    void Merge(BlockType mergeBlock, Block* first, Block* second);
    void Bind(GameState state);
    void Tutorial(BlockChild* blockChild, SwipeDirection direction);
    void ShowTutorial();
    void HideTutorialFeedback();
    void FinishSwipe();

    int _width = 6;
    int _height = 6;
    float _targetGridOffset = 2.0f;
    std::vector<TutorialStep> _tutorialSteps;
    Engine::Ref<Board> _gameBoard;
    Engine::Ref<Board> _targetBoard;
    Engine::Ref<Engine::GameObject> _tutorialArrow;
    bool _arrowShown = false;
    MergeLookup _merges;
    std::shared_ptr<NuvraGameKit::Core::Observer<GameState>> _gameStateObserver;
};
