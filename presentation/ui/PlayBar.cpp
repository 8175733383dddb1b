// The moves read-out, Undo, Restart and the panel buttons.
#include "presentation/ui/PlayBar.h"

#include "board/GridManager.h"
#include "presentation/camera/CameraFraming.h"
#include "presentation/ui/UiParts.h"

using namespace UiParts;

// Shows the current level's moves and passes presses of Undo and Restart on to its grid.
// BuildPlayBar makes the row and wires the component, Start hooks up the two grid buttons, and
// Update polls the grid every frame. The grid is looked up again at each use, so a press that
// finds none does nothing.
std::string PlayBar::MovesText(int moves, std::optional<int> par, bool compact) {
    if (compact) return "Moves\n" + std::to_string(moves) + (par ? "/" + std::to_string(*par) : std::string());
    std::string text = "Moves " + std::to_string(moves);
    if (par) text += " / Par " + std::to_string(*par);
    return text;
}

void PlayBar::SetCompact(bool compact) {
    if (compact == _compact) return;
    _compact = compact;
    // Without this the next Update would find the same count and par and keep the old form. The
    // text is cleared too, because with no grid Update compares none with none and returns early.
    _shown.reset();
    if (Engine::Text* t = _moves.Get()) t->text.clear();
}

void PlayBar::Start() {
    if (auto* undo = _undo.Get()) undo->onClick.Add([] {
        if (GridManager* grid = FindLevelGrid()) grid->Undo();
    });
    if (auto* restart = _restart.Get()) restart->onClick.Add([] {
        if (GridManager* grid = FindLevelGrid()) grid->Restart();
    });
}

void PlayBar::Update() {
    GridManager* grid = FindLevelGrid();
    // One answer drives both buttons, so Restart opens and closes together with Undo; without a
    // grid both are closed.
    bool open = grid && grid->CanUndo();
    // The words fade with the button, so a closed one reads as closed at a glance.
    for (Engine::Button* b : {_undo.Get(), _restart.Get()}) {
        if (!b || b->interactable == open) continue;
        b->interactable = open;
        if (auto* caption = b->gameObject().GetComponentInChildren<Engine::Text>()) caption->color.a = open ? 1.0f : 0.45f;
    }
    // The text is rebuilt only when the count or the par changes: a frame that changes
    // neither allocates nothing.
    Engine::Text* t = _moves.Get();
    if (!t) return;
    std::optional<Shown> shown;
    if (grid) shown = Shown{grid->BoardMoves(), grid->Par()};
    // With {3, 5} shown, another frame at 3 moves stops here; a fourth move gives {4, 5} and the
    // text becomes "Moves 4 / Par 5".
    if (shown == _shown) return;
    _shown = shown;
    t->text = shown ? MovesText(shown->moves, shown->par, _compact) : std::string();
}

PlayBar* BuildPlayBar(Engine::Runtime& r, Engine::GameObject* parent, float toolbarHeight,
                      std::function<void()> openLevels, std::function<void()> openSettings) {
    constexpr float HEIGHT = 130;
    Engine::GameObject* row = r.CreateObject("PlayBar", parent);
    // Under a toolbar of 200 the centre is at -200 - 65 + 10 = -255, so the row's top edge, at
    // -190, reaches 10 units into the toolbar's band.
    row->AddComponent<Engine::RectTransform>()->Place({0.5f, 1}, {1040, HEIGHT}, {0, -toolbarHeight - HEIGHT * 0.5f + 10});
    Fill(row, {0.99f, 0.95f, 0.86f, 0.92f}, "panel");
    Engine::GameObject* movesBox = Box(r, row, "Moves", {0, 0.5f}, {380, 100}, {205, 0});
    Engine::Text* moves = Label(r, movesBox, "", 38, INK, true, Engine::TextAnchor::MiddleLeft);
    const Engine::Color wood{0.55f, 0.40f, 0.30f, 1};
    // Centres count from the row's left edge: Undo spans 425 to 585 and Restart 595 to 785, so a
    // wider button means moving its neighbours.
    Engine::Button* undo = MakeButton(r, row, BUTTON_UNDO, "Undo", {0, 0.5f}, {160, 96}, {505, 0}, wood);
    Engine::Button* restart = MakeButton(r, row, BUTTON_RESTART_LEVEL, "Restart", {0, 0.5f}, {190, 96}, {690, 0}, wood);
    Engine::Button* levels = MakeButton(r, row, BUTTON_LEVELS, "", {0, 0.5f}, {110, 96}, {865, 0}, NORI);
    Fill(Box(r, &levels->gameObject(), "Icon", {0.5f, 0.5f}, {70, 70}), Engine::Color::White(), "star");
    Engine::Button* settings = MakeButton(r, row, BUTTON_SETTINGS, "", {0, 0.5f}, {110, 96}, {980, 0}, NORI);
    Fill(Box(r, &settings->gameObject(), "Icon", {0.5f, 0.5f}, {64, 64}), CREAM, "icon_settings");
    levels->onClick.Add(std::move(openLevels));
    settings->onClick.Add(std::move(openSettings));
    auto* bar = row->AddComponent<PlayBar>();
    bar->Wire({moves, undo, restart});
    return bar;
}
