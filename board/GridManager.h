// Carries out the player's swipes on the game board: picks the touched block, slides it cell by
// cell, animates the slide, merges it when the merge table allows, checks for a win, and guides
// the first moves with the tutorial arrow.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "board/BoardHistory.h"
#include "board/BoardModel.h"
#include "board/SwipeDirection.h"
#include "board/rules/BlockShapes.h"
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
        // The block shapes of the level's templates (the hint's solver needs them) and the
        // fewest moves that win the level, when the level file states it.
        std::shared_ptr<const BlockShapes> shapes;
        std::optional<int> par;
        std::string lesson;  // the line shown at the level's start, empty when none
    };
    void SetLayout(Layout layout);

    int Width() const { return _width; }
    int Height() const { return _height; }
    float TargetGridOffset() const { return _targetGridOffset; }
    Engine::Vector3 TargetGridPosition() const;
    Board* GameBoard() const { return _gameBoard.Get(); }
    Board* TargetBoard() const { return _targetBoard.Get(); }
    const std::vector<TutorialStep>& TutorialSteps() const { return _tutorialSteps; }
    const BlockShapes* Shapes() const { return _shapes.get(); }
    const std::shared_ptr<const BlockShapes>& SharedShapes() const { return _shapes; }
    std::optional<int> Par() const { return _par; }
    const std::string& Lesson() const { return _lesson; }
    const MergeLookup& Merges() const { return _merges; }

    // Shows the arrow over the block at `block` pointing `direction`, as a hint: it hides with
    // the next swipe and does not restrict swipes.
    void ShowHint(Engine::Vector2 block, SwipeDirection direction);
    Engine::GameObject* TutorialArrow() const { return _tutorialArrow.Get(); }

    // The touch-down point on the board plane (y = 0) and the swipe's direction.
    void ShiftBlock(Engine::Vector3 swipePosition, SwipeDirection direction);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    bool CheckWin() const;
    bool IsTutorialStep() const;

    // ---- Moves, undo and restart ----------------------------------------------------------------
    // Swipes that changed the board since the level loaded, less those taken back; par and stars
    // count these (MovesCount also counts swipes into a wall).
    int BoardMoves() const { return _boardMoves; }
    // Whether a board change can be taken back now: the board is idle, no tutorial step is in
    // force, and a swipe changed the board. Restart is open exactly when Undo is.
    bool CanUndo() const;
    // Takes back the last board-changing swipe; false, changing nothing, when CanUndo is false.
    bool Undo();
    // Puts the board back as the level loaded it, at once; false when CanUndo is false.
    bool Restart();
    // Raised when the board has come to rest after a swipe that changed it, an undo or a restart.
    Engine::Event<> OnBoardSettled;

    // The bump of a swipe into a wall: a tenth of a cell towards it and back.
    static constexpr float NUDGE_DISTANCE = 0.1f;  // world units
    static constexpr float NUDGE_SECONDS = 0.16f;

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
    void PointArrow(Engine::Vector2 at, SwipeDirection direction);
    void HideTutorialFeedback();
    void FinishSwipe();
    void Nudge(Block& block, SwipeDirection direction);
    void PutBack(const BoardSnapshot& pieces);

    int _width = 6;
    int _height = 6;
    float _targetGridOffset = 2.0f;
    std::vector<TutorialStep> _tutorialSteps;
    Engine::Ref<Board> _gameBoard;
    Engine::Ref<Board> _targetBoard;
    Engine::Ref<Engine::GameObject> _tutorialArrow;
    bool _arrowShown = false;
    std::shared_ptr<const BlockShapes> _shapes;
    std::optional<int> _par;
    std::string _lesson;
    MergeLookup _merges;
    std::shared_ptr<NuvraGameKit::Core::Observer<GameState>> _gameStateObserver;
    BoardHistory _history;
    int _boardMoves = 0;
};
