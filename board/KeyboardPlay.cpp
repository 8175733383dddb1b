// Keys to swipes and button presses.
#include "board/KeyboardPlay.h"

#include <algorithm>

#include "board/GridManager.h"
#include "game/Dependencies.h"
#include "game/GameManager.h"
#include "platform/engine/UI.h"
#include "platform/engine/UIEvents.h"
#include "presentation/camera/CameraFraming.h"
#include "presentation/ui/HintControl.h"

namespace {

// Plays the board from key events by way of one picked block, _selected. Update handles Escape in
// a pass of its own, then maps the other keys to Select, Swipe or a click on a named button. Swipe
// hands the picked block's position to the grid, the same call a touch ends in, and LateUpdate
// keeps the marker under the pick. BlocksInOrder fixes the order Tab walks through: each block
// once, at the place of its first cell in the board's cell list.
std::vector<Block*> BlocksInOrder(const Board& board) {
    std::vector<Block*> blocks;
    for (BlockChild* cell : board.BlocksChildrenList()) {
        Block* b = cell->Block();
        if (b && std::find(blocks.begin(), blocks.end(), b) == blocks.end()) blocks.push_back(b);
    }
    return blocks;
}

// The result tells whether a click happened, which lets callers fall back to another button or
// stop at the first one that worked.
bool PressIfShown(const char* name) {
    Engine::Button* button = Engine::FindButton(name);
    if (!button || !button->CanBePressed()) return false;
    button->Click();
    return true;
}

// The level screen or the settings panel is open over the board.
bool PanelShown() { return Engine::FindButton("levels_close") || Engine::FindButton("settings_close"); }

} // namespace

void KeyboardPlay::Select(int step) {
    GridManager* grid = FindLevelGrid();
    if (!grid || !grid->GameBoard()) return;
    std::vector<Block*> blocks = BlocksInOrder(*grid->GameBoard());
    if (blocks.empty()) return;
    auto it = std::find(blocks.begin(), blocks.end(), _selected.Get());
    int n = static_cast<int>(blocks.size());
    // Adding n before the remainder keeps a backward step from going negative: with 4 blocks,
    // index 0 and step -1 give (0 - 1 + 4) % 4 = 3, and index 3 with step 1 gives 0. When the pick
    // is empty or no longer on the board, Tab starts at the first block and Shift+Tab at the last.
    int index = it == blocks.end() ? (step > 0 ? 0 : n - 1) : (static_cast<int>(it - blocks.begin()) + step + n) % n;
    _selected = blocks[static_cast<size_t>(index)];
}

void KeyboardPlay::FocusHintedBlock() {
    auto hints = runtime().FindObjectsOfType<HintControl>();
    GridManager* grid = FindLevelGrid();
    if (hints.empty() || !grid || !grid->GameBoard() || hints.front()->LastAnswer() != HintControl::Answer::ARROW) return;
    Engine::Vector2 at = hints.front()->LastHintBlock();
    for (Block* b : BlocksInOrder(*grid->GameBoard())) {
        Engine::Vector3 p = b->transform().Position();
        // The comparison is exact, so the pick moves only if the block stands precisely at the
        // hint's point; at.y carries world z.
        if (p.x == at.x && p.z == at.y) {
            _selected = b;
            _used = true;
        }
    }
}

void KeyboardPlay::Swipe(SwipeDirection direction) {
    GridManager* grid = FindLevelGrid();
    if (!grid || !Dependencies::GameManager().IsWaitingInput() || PanelShown()) return;
    // With nothing picked yet, the first arrow key picks the first block and swipes it in the same
    // press.
    if (!_selected) Select(1);
    Block* block = _selected.Get();
    if (!block) return;
    Engine::Vector3 p = block->transform().Position();
    grid->ShiftBlock({p.x, 0, p.z}, direction);
}

namespace {

// Escape closes what lies on top: a full-screen ad once its close button shows, then the
// questions and panels over the board, the topmost first.
bool CloseTopmost() {
    // The list order is the priority, and the search stops at the first button that can be
    // pressed, so one Escape closes one thing.
    for (const char* close : {"ad_close", "reset_cancel", "hint_video_not_now", "settings_close", "levels_close",
                              "debug_close"}) {
        if (PressIfShown(close)) return true;
    }
    return false;
}

} // namespace

void KeyboardPlay::Update() {
    // A full-screen ad stops game time too, and Escape closes it once it may be closed.
    for (const Engine::KeyEvent& key : runtime().FrameKeyEvents()) {
        if (key.key == "Escape") CloseTopmost();
    }
    // Stopped game time means a pop-up covers the game (offline): the other keys wait with it.
    if (Engine::Time::timeScale() == 0) return;
    for (const Engine::KeyEvent& key : runtime().FrameKeyEvents()) {
        // Set for each key that gets this far, bound to an action or not; LateUpdate keeps the
        // marker hidden until then.
        _used = true;
        const std::string& k = key.key;
        if (k == "Tab") Select(key.shift ? -1 : 1);
        else if (k == "Left") Swipe(SwipeDirection::LEFT);
        else if (k == "Right") Swipe(SwipeDirection::RIGHT);
        else if (k == "Up") Swipe(SwipeDirection::UP);
        else if (k == "Down") Swipe(SwipeDirection::DOWN);
        else if (k == "H") {
            // FocusHintedBlock reads the hint's answer straight after the click, so it runs only
            // when the button was really pressed.
            if (PressIfShown("hint")) FocusHintedBlock();
        }
        else if (k == "U") PressIfShown("undo");
        else if (k == "L") {
            if (!PanelShown()) PressIfShown("levels");
        }
        else if (k == "S") {
            if (!PanelShown()) PressIfShown("settings");
        }
        else if (k == "R") PressIfShown("restart_level");
        else if (k == "Return" || k == "Space") {
            // The restart button is tried only when the next-level button could not be pressed.
            if (!PressIfShown("next")) PressIfShown("restart");
        }
    }
}

void KeyboardPlay::LateUpdate() {
    Engine::GameObject* marker = _marker.Get();
    if (!marker) return;
    Block* block = _selected.Get();
    // The order matters: Dependencies::Instance() is tested before the GameManager() calls, which
    // are skipped when it is null.
    bool show = _used && block && Dependencies::Instance() && !Dependencies::GameManager().IsLevelCompleted() &&
                !Dependencies::GameManager().IsLevelFailed();
    if (marker->ActiveSelf() != show) marker->SetActive(show);
    if (!show) return;
    // Over the middle of the piece's cells.
    Engine::Vector3 sum{};
    for (BlockChild* c : block->BlocksChildren()) sum += c->transform().Position();
    // The mean of the cell positions: cells at x = 2 and x = 3 put the marker at 2.5. The lower
    // bound of 1 avoids dividing by zero for a block without cells.
    Engine::Vector3 centre = sum / static_cast<float>(std::max<size_t>(1, block->BlocksChildren().size()));
    marker->transform().SetPosition({centre.x, 0.05f, centre.z});
}
