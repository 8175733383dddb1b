// Swipes on the game board: the block's pick, slide, merge, win check and the tutorial.
#include "board/GridManager.h"

#include "board/LiveBoard.h"
#include "board/rules/SwipeRules.h"
#include "game/Dependencies.h"
#include "game/GameManager.h"
#include "presentation/haptics/HapticManager.h"
#include "presentation/particles/ParticleManager.h"
#include "presentation/sound/GameSound.h"
#include "platform/tween/Tweens.h"

namespace {

// The part of a block that shakes and punches: its picture. Scaling the block itself would move
// its cells off the whole-number grid while the tween plays, and a merge in that time would
// link the tiles wrongly (the links are matched by exact position).
Engine::Transform& PictureOf(Block& block) {
    // A block without a sprite among its children yields its own transform; Nudge recognises that
    // fallback by comparing addresses and skips its bump.
    if (auto* sprite = block.gameObject().GetComponentInChildren<Engine::SpriteRenderer>()) return sprite->transform();
    return block.transform();
}

// Turn of the tutorial arrow about the vertical axis, by direction; it bounces along the
// direction's step.
float ArrowTurn(SwipeDirection d) {
    switch (d) {
        case SwipeDirection::LEFT: return 270;
        case SwipeDirection::RIGHT: return 90;
        case SwipeDirection::UP: return 0;
        case SwipeDirection::DOWN: return 180;
    }
    return 0;
}

} // namespace

// The layout is taken by value so its vectors, shapes and text can be moved out. It has to be set
// before Awake and Start, which hide the arrow and snapshot the board given here.
void GridManager::SetLayout(Layout layout) {
    _width = layout.width;
    _height = layout.height;
    _targetGridOffset = layout.targetGridOffset;
    _tutorialSteps = std::move(layout.tutorialSteps);
    _gameBoard = layout.gameBoard;
    _targetBoard = layout.targetBoard;
    _tutorialArrow = layout.tutorialArrow;
    _shapes = std::move(layout.shapes);
    _par = layout.par;
    _lesson = std::move(layout.lesson);
}

Engine::Vector3 GridManager::TargetGridPosition() const {
    return _targetBoard ? _targetBoard->transform().Position() : Engine::Vector3{};
}

void GridManager::Awake() {
    // From here on _arrowShown mirrors whether the arrow is active; ShowTutorial and
    // HideTutorialFeedback decide by that flag alone.
    if (auto* arrow = _tutorialArrow.Get()) arrow->SetActive(false);
    _arrowShown = false;
}

void GridManager::Start() {
    _merges = MergeLookup(Dependencies::MergeSettings().Merge);
    // This snapshot is the position Restart puts back, so it is taken before any swipe can change
    // the board.
    if (Board* board = _gameBoard.Get()) _history.Reset(TakeSnapshot(*board));
    _gameStateObserver = Dependencies::GameManager().State().Subscribe([this](GameState s) { Bind(s); });
}

void GridManager::OnDestroy() {
    // The subscribed callback holds a bare `this`, so it must be disposed before the component
    // goes.
    if (_gameStateObserver) {
        _gameStateObserver->Dispose();
        _gameStateObserver = nullptr;
    }
}

void GridManager::Bind(GameState state) {
    // Any state other than WAITING_INPUT takes the arrow down, whether ShowTutorial or ShowHint
    // put it up.
    if (state == GameState::WAITING_INPUT)
        ShowTutorial();
    else
        HideTutorialFeedback();
}

// ---- The swipe ------------------------------------------------------------------------------

void GridManager::ShiftBlock(Engine::Vector3 swipePosition, SwipeDirection direction) {
    Board* board = _gameBoard.Get();
    if (!board) return;
    LiveBoard live(*board);
    auto cell = PickCell(live, {swipePosition.x, swipePosition.z}, Dependencies::GameSettings().InputBlockTouchAreaPercent);
    // A touch that picks no cell ends here, before Moving is called, so it neither changes the
    // game state nor touches the history.
    if (!cell) return;
    if (IsTutorialStep())
        Tutorial(*cell, direction);
    else
        ShiftBlock(*cell, direction);
}

void GridManager::ShiftBlock(BlockChild* blockChild, SwipeDirection direction) {
    Dependencies::GameManager().Moving();
    Board* board = _gameBoard.Get();
    Block* block = blockChild->Block();
    LiveBoard live(*board);
    // The slide is worked out in full before anything moves; the code below only carries out the
    // outcome.
    auto slide = ResolveSlide(live, block, direction, _merges);

    std::optional<PendingMerge> merge;
    // The merge is kept as a kind and a tile so that it can travel into the tween's callback. The
    // block on that tile is looked up only when it is needed.
    if (slide.Merge) merge = PendingMerge{slide.Merge->Result, slide.Merge->PossibleTile};
    // The snapshot is taken before the board changes, so popping it gives the position before this
    // swipe. The push and the count go together: a slide, a bump into a wall and another slide
    // leave _boardMoves at 2, not 3.
    if (slide.Outcome != SlideOutcome::NOTHING_MOVED) {
        _history.Push(TakeSnapshot(*board));
        ++_boardMoves;
    }

    switch (slide.Outcome) {
        case SlideOutcome::MOVED: {
            // The anchor is the cell that stands on the block's own position.
            Engine::Vector3 own = block->transform().Position();
            Tile* anchorTarget = nullptr;
            const auto& cells = block->BlocksChildren();
            for (size_t i = 0; i < cells.size(); ++i) {
                // NextTiles runs parallel to the block's cells, so index i names the same cell in
                // both. The tween moves the block's own position, so it needs the anchor's tile:
                // with the anchor at x = 2 and another cell at x = 3, aiming for the other cell's
                // tile would carry the block one unit too far. The limit on the squared distance
                // allows a float error of up to 0.00001 units.
                if ((cells[i]->transform().Position() - own).SqrMagnitude() < 1e-10f) {
                    anchorTarget = slide.NextTiles[i];
                    break;
                }
            }
            if (!anchorTarget) {
                Engine::Log::Error("Block '" + block->gameObject().Name() +
                                   "' has no cell at its own position and cannot slide; the swipe is skipped");
                // Nothing has moved, so the snapshot and the count added above are taken back;
                // otherwise the next undo would restore an identical board.
                _history.Pop();
                --_boardMoves;
                FinishSwipe();
                return;
            }
            // The callback runs after the slide, when the block may be gone, so it holds a Ref
            // that EndOfSlide tests instead of a bare pointer.
            Engine::Ref<Block> ref(block);
            GameSound::Play(SoundEffect::SLIDE);
            MoveBlock(block, anchorTarget, [this, ref, merge] { EndOfSlide(ref, merge); });
            return;
        }
        // No tween runs for this outcome. It requires ResolveSlide to have supplied a merge whose
        // tile holds a block's cell, since both are dereferenced directly.
        case SlideOutcome::MERGED_AT_ONCE:
            Merge(merge->result, block, merge->possibleTile->BlockChild()->Block());
            return;
        // The board is unchanged, so input reopens directly instead of through FinishSwipe: there
        // is no win check and OnBoardSettled is not raised.
        case SlideOutcome::NOTHING_MOVED:
            Nudge(*block, direction);
            GameSound::Play(SoundEffect::BLOCKED);
            Dependencies::GameManager().WaitInput();
            return;
    }
}

void GridManager::MoveBlock(Block* block, Tile* anchorTarget, std::function<void()> onComplete) {
    // This returns as soon as the tween is set up; the rest of the swipe happens in `onComplete`.
    Engine::Tweens::MoveTo(block->transform(), anchorTarget->transform().Position(),
                           Dependencies::GameSettings().BlockMoveDuration)
        .SetEase(Engine::Ease::InOutQuad)
        .OnComplete(std::move(onComplete));
}

void GridManager::EndOfSlide(Engine::Ref<Block> blockRef, std::optional<PendingMerge> merge) {
    Block* block = blockRef.Get();
    Board* board = _gameBoard.Get();
    if (!block || !board) return;
    if (merge) {
        // The tile links have not been refreshed since the slide, so the tile still names the
        // block that lay there before it. If it holds none, the slide ends as an ordinary move.
        Block* other = merge->possibleTile->BlockChild() ? merge->possibleTile->BlockChild()->Block() : nullptr;
        if (other) {
            Merge(merge->result, block, other);
            if (HapticManager* haptics = HapticManager::Instance()) haptics->PlayMerge();
            return;
        }
    }
    // Links are matched by exact position, so they are rebuilt only once the block has arrived,
    // and before FinishSwipe checks for a win.
    board->Refresh();
    if (HapticManager* haptics = HapticManager::Instance()) haptics->PlayShake();
    const GameSettings& s = Dependencies::GameSettings();
    Engine::Tweens::ShakeScale(PictureOf(*block), s.BlockShakeDuration,
                               {s.BlockShakeStrength, s.BlockShakeStrength, s.BlockShakeStrength},
                               s.BlockShakeVibrato, s.BlockShakeRandomness, true, Engine::ShakeRandomness::Full);
    FinishSwipe();
}

void GridManager::Merge(BlockType mergeBlock, Block* first, Block* second) {
    Board* board = _gameBoard.Get();
    // The merged block stands where `second` stood, so argument order matters: callers pass the
    // swiped block first and the one it meets second.
    Engine::Vector3 where = second->transform().Position();
    Engine::GameObject* merged = board->MergeBlocks(mergeBlock, first, second);
    Dependencies::ParticleManager().PlayParticle(ParticleType::MERGE, {where.x, 1.0f, where.z});
    GameSound::Play(SoundEffect::MERGE);
    if (merged) {
        if (Block* mergedBlock = merged->GetComponent<Block>())
            Engine::Tweens::PunchScale(PictureOf(*mergedBlock), {1.3f, 1.3f, 1.3f}, 0.4f, 10, 1.0f);
    }
    FinishSwipe();
}

void GridManager::FinishSwipe() {
    // The game state is settled before OnBoardSettled is raised, so its listeners run after
    // LevelCompleted or WaitInput has been called.
    if (CheckWin()) {
        Engine::Log::Info("WIN!!!!");
        Dependencies::GameManager().LevelCompleted();
    } else {
        Dependencies::GameManager().WaitInput();
    }
    OnBoardSettled.Invoke();
}

// A swipe that cannot move: one bump of the picture towards the wall and back, with a light
// haptic; the block's cells stay where they are. A picture already tweening is left alone, so
// that two nudges never stack up and leave it off its place.
void GridManager::Nudge(Block& block, SwipeDirection direction) {
    if (HapticManager* haptics = HapticManager::Instance()) haptics->PlayShake();
    Engine::Transform& picture = PictureOf(block);
    // The bump is skipped when the picture is the block itself, since that would move its cells,
    // or when it is still tweening, for example shaking after a slide. The haptic has played by
    // then either way.
    if (&picture == &block.transform() || Engine::Tweens::RunningCount(picture) > 0) return;
    BoardPoint step = StepOf(direction);
    Engine::Tweens::PunchPosition(picture, Engine::Vector3{step.x, 0, step.z} * NUDGE_DISTANCE, NUDGE_SECONDS, 0, 1.0f,
                                  false);
}

// ---- Undo and restart ---------------------------------------------------------------------------

bool GridManager::CanUndo() const {
    // Undo and Restart rely on these tests: the depth ensures there is a snapshot to pop, and the
    // board test lets PutBack use the board without checking it again.
    return _gameBoard && _history.Depth() > 0 && Dependencies::GameManager().IsWaitingInput() && !IsTutorialStep();
}

bool GridManager::Undo() {
    if (!CanUndo()) return false;
    --_boardMoves;
    PutBack(_history.Pop());
    return true;
}

bool GridManager::Restart() {
    if (!CanUndo()) return false;
    // The snapshot from Start is still read after the clear. Nothing is pushed here, so a restart
    // cannot itself be undone.
    _history.Clear();
    _boardMoves = 0;
    PutBack(_history.Start());
    return true;
}

void GridManager::PutBack(const BoardSnapshot& pieces) {
    Board* board = _gameBoard.Get();
    // Picture tweens are stopped before their blocks are replaced. A block of three cells comes up
    // three times, but the later passes find nothing left to stop.
    for (BlockChild* cell : board->BlocksChildrenList()) {
        if (Block* b = cell->Block()) Engine::Tweens::Kill(PictureOf(*b));
    }
    board->RestorePieces(pieces);
    // Undo is open only while input is awaited, so the state may not change here and Bind cannot
    // be relied on to remove a hint arrow meant for the former position.
    HideTutorialFeedback();
    Dependencies::GameManager().WaitInput();
    OnBoardSettled.Invoke();
}

// ---- Win check and tutorial -------------------------------------------------------------------

bool GridManager::CheckWin() const {
    const Board* game = _gameBoard.Get();
    const Board* target = _targetBoard.Get();
    if (!game || !target) return false;
    // The leading :: picks the free function; inside this class the plain name would find the
    // member instead.
    return ::CheckWin(LiveBoard(*game), LiveBoard(*target));
}

bool GridManager::IsTutorialStep() const {
    return ::IsTutorialStep(Dependencies::GameManager().MovesCount(), _tutorialSteps.size());
}

void GridManager::Tutorial(BlockChild* blockChild, SwipeDirection direction) {
    // The index is in range only while IsTutorialStep holds, which ShiftBlock checks before
    // calling.
    const TutorialStep& step = _tutorialSteps[static_cast<size_t>(Dependencies::GameManager().MovesCount())];
    // The step is matched against the block's own position, not the touched cell, so any cell of
    // the block will do. A swipe the step does not allow is dropped without any change of state.
    Engine::Vector3 p = blockChild->Block()->transform().Position();
    if (TutorialAllows(step, {p.x, p.z}, direction)) ShiftBlock(blockChild, direction);
}

void GridManager::ShowTutorial() {
    if (!IsTutorialStep()) return;
    const TutorialStep& step = _tutorialSteps[static_cast<size_t>(Dependencies::GameManager().MovesCount())];
    // An arrow already shown is left alone, or a second endless bounce would be started on it. The
    // test for empty positions also prevents a division by zero below.
    if (!_tutorialArrow || _arrowShown || step.SwipePositions.empty()) return;
    Engine::Vector2 sum{};
    // The arrow goes to the mean of the step's positions: (1, 2) and (3, 2) put it at (2, 2).
    for (const auto& p : step.SwipePositions) sum = sum + p;
    PointArrow(sum / static_cast<float>(step.SwipePositions.size()), step.SwipeDirection);
}

void GridManager::ShowHint(Engine::Vector2 block, SwipeDirection direction) {
    // A shown arrow is hidden first, which ends its endless bounce before it is placed anew.
    HideTutorialFeedback();
    PointArrow(block, direction);
}

void GridManager::PointArrow(Engine::Vector2 at, SwipeDirection direction) {
    Engine::GameObject* arrow = _tutorialArrow.Get();
    if (!arrow) return;
    // The two-dimensional point holds world x and z, so its y becomes the z here.
    arrow->transform().SetPosition({at.x, 0, at.y});
    arrow->transform().SetEulerAngles({90, ArrowTurn(direction), 0});
    BoardPoint step = StepOf(direction);
    const GameSettings& s = Dependencies::GameSettings();
    Engine::Tweens::PunchPosition(arrow->transform(), Engine::Vector3{step.x, 0, step.z} * s.TutorialArrowBounceDistance,
                                  s.TutorialArrowBounceDuration, 0, 1.0f, false)
        .SetLoops(Engine::ENDLESS);
    arrow->SetActive(true);
    _arrowShown = true;
}

void GridManager::HideTutorialFeedback() {
    Engine::GameObject* arrow = _tutorialArrow.Get();
    if (!arrow || !_arrowShown) return;
    // The bounce loops without end, so it has to be killed here; hiding the arrow is not relied on
    // to stop it.
    Engine::Tweens::Kill(arrow->transform());
    arrow->SetActive(false);
    _arrowShown = false;
}
