// Dead-end checks after board changes, and the message they show.
#include "presentation/ui/DeadEndMessage.h"

#include "board/GridManager.h"
#include "game/Dependencies.h"
#include "game/GameManager.h"
#include "presentation/camera/CameraFraming.h"
#include "presentation/dressing/BoardDressing.h"
#include "presentation/ui/ScreenBuilder.h"
#include "presentation/ui/UiParts.h"

void DeadEndMessage::Start() {
    _check = std::make_unique<DeadEndCheck>(runtime());
    if (auto* undo = _undo.Get()) undo->onClick.Add([] {
        if (GridManager* grid = FindLevelGrid()) grid->Undo();
    });
    Hide();
}

void DeadEndMessage::Update() {
    GridManager* grid = FindLevelGrid();
    if (grid != _grid.Get()) Follow(grid);
    if (auto* undo = _undo.Get()) undo->interactable = grid && grid->CanUndo();
    // A swipe, a win or a give-up takes the message away.
    if (Shown() && !Dependencies::GameManager().IsWaitingInput()) Hide();
}

void DeadEndMessage::OnDestroy() {
    Follow(nullptr);
    _check.reset();
}

void DeadEndMessage::Follow(GridManager* grid) {
    if (GridManager* old = _grid.Get()) old->OnBoardSettled.Remove(_settledListener);
    _settledListener = 0;
    _grid = grid;
    if (grid) _settledListener = grid->OnBoardSettled.Add([this] { OnBoardSettled(); });
}

void DeadEndMessage::OnBoardSettled() {
    Hide();
    if (_check) _check->Cancel();
    GridManager* grid = _grid.Get();
    GameManager& gm = Dependencies::GameManager();
    if (!grid || !_check || gm.IsLevelCompleted()) return;
    std::optional<HintSearch> search = PrepareHintSearch(*grid, gm.MovesCount());
    if (!search) return;
    Engine::Ref<DeadEndMessage> self(this);
    _check->Start(std::move(*search), [self](DeadEndCheck::Answer answer) {
        if (self && answer == DeadEndCheck::Answer::DEAD_END && Dependencies::GameManager().IsWaitingInput()) {
            Engine::Log::Info("Dead end: the order can't be served from this board");
            self->Show();
        }
    });
}

void DeadEndMessage::Show() {
    Engine::GameObject* m = _message.Get();
    if (!m) return;
    PlaceBetweenTheBoards(*m);
    m->SetActive(true);
}

// Into the gap between the order's caption and the game board when it is tall enough, so that
// the message covers neither; otherwise it stays low on the screen.
void DeadEndMessage::PlaceBetweenTheBoards(Engine::GameObject& message) {
    auto* rect = message.GetComponent<Engine::RectTransform>();
    GridManager* grid = _grid.Get();
    Engine::Camera* camera = Engine::Camera::Main();
    Engine::Transform* parent = message.transform().Parent();
    if (!rect || !grid || !grid->GameBoard() || !camera || !parent) return;
    float scale = 1;
    for (Engine::Transform* t = parent; t; t = t->Parent()) {
        if (auto* canvas = t->gameObject().GetComponent<Engine::Canvas>()) scale = canvas->ScaleFactor();
    }
    rect->SetAnchoredPosition({0, LOW_Y});
    float gameTop = grid->GameBoard()->transform().Position().z + static_cast<float>(grid->Height()) - 0.5f;
    float captionBottom = grid->TargetGridPosition().z - 0.55f - PHOTO_CAPTION_HEIGHT;
    float top = camera->WorldToScreenPoint({0, 0, captionBottom}).y;
    float bottom = camera->WorldToScreenPoint({0, 0, gameTop}).y;
    float height = rect->ScreenRect().height;
    if (top - bottom < height) return;
    float parentBottom = Engine::ScreenRectOf(parent->gameObject()).y;
    rect->SetAnchoredPosition({0, ((top + bottom) * 0.5f - parentBottom) / scale});
}

void DeadEndMessage::Hide() {
    if (Engine::GameObject* m = _message.Get()) m->SetActive(false);
}

bool DeadEndMessage::Shown() const {
    Engine::GameObject* m = _message.Get();
    return m && m->ActiveSelf();
}

DeadEndParts BuildDeadEndMessage(Engine::Runtime& r, Engine::GameObject* parent) {
    using namespace UiParts;
    // Low on the screen, clear of the order, and no hit area but its buttons: the board under
    // it still takes swipes.
    Engine::GameObject* message = Box(r, parent, "DeadEnd", {0.5f, 0}, {1000, 170}, {0, DeadEndMessage::LOW_Y});
    Fill(message, {0.99f, 0.95f, 0.86f, 0.94f}, "panel");
    Engine::GameObject* textBox = Box(r, message, "Message", {0.5f, 1}, {940, 60}, {0, -38});
    Label(r, textBox, "This order can't be served from here.", 38, INK);
    const Engine::Color wood{0.55f, 0.40f, 0.30f, 1};
    Engine::Button* undo = MakeButton(r, message, BUTTON_DEAD_END_UNDO, "Undo", {0.5f, 0}, {240, 84}, {-140, 52}, wood);
    Engine::Button* restart =
        MakeButton(r, message, BUTTON_HINT_RESTART, "Restart", {0.5f, 0}, {280, 84}, {140, 52}, SALMON, "icon_restart");
    // On an object of its own: it follows the board also while the play layer is hidden.
    auto* component = r.CreateObject("DeadEndWatch")->AddComponent<DeadEndMessage>();
    component->Wire(message, undo);
    return {component, message, restart};
}
