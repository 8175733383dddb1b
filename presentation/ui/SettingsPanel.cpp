// Switches, the reset question, and the panel's objects.
#include "presentation/ui/SettingsPanel.h"

#include <algorithm>

#include "game/Dependencies.h"
#include "game/GameManager.h"
#include "game/SceneUtils.h"
#include "presentation/ui/PlayerProgress.h"
#include "presentation/ui/UiParts.h"

using namespace UiParts;

namespace {
// Runs the settings panel, whose two switches write straight to PlayerProgress and are then
// repainted from it, so the panel keeps no copy of either setting. BuildSettingsPanel makes the
// objects and passes their pointers in through Wire; Start then hooks up the buttons and hides the
// layer, and Open repaints before showing it. Wire has to come before Start, which tests each
// pointer once and leaves a null control without a handler.
const Engine::Color ON{0.30f, 0.45f, 0.35f, 1};
const Engine::Color OFF{0.55f, 0.50f, 0.46f, 1};

void ShowSwitch(Engine::Button* button, Engine::Text* text, const char* what, bool on) {
    if (text) text->text = std::string(what) + (on ? ": On" : ": Off");
    if (button) {
        if (auto* image = button->gameObject().GetComponent<Engine::Image>()) image->color = on ? ON : OFF;
    }
}
} // namespace

void SettingsPanel::Start() {
    // The handlers hold this Ref instead of a bare pointer and test it before touching the panel,
    // as a button may be pressed after the panel is gone.
    Engine::Ref<SettingsPanel> self(this);
    auto with = [self](void (SettingsPanel::*fn)()) {
        return [self, fn] {
            if (self) (self.Get()->*fn)();
        };
    };
    // The setting is flipped before the test on self, so the choice is stored in either case; only
    // the repaint needs the panel.
    if (_w.sound) _w.sound->onClick.Add([self] {
        PlayerProgress::SetSoundOn(!PlayerProgress::SoundOn());
        if (self) self->Refresh();
    });
    if (_w.haptics) _w.haptics->onClick.Add([self] {
        PlayerProgress::SetHapticsOn(!PlayerProgress::HapticsOn());
        if (self) self->Refresh();
    });
    if (_w.reset) _w.reset->onClick.Add([self] {
        if (self && self->_w.confirm) self->_w.confirm->SetActive(true);
    });
    if (_w.confirmNo) _w.confirmNo->onClick.Add([self] {
        if (self && self->_w.confirm) self->_w.confirm->SetActive(false);
    });
    if (_w.confirmYes) _w.confirmYes->onClick.Add(with(&SettingsPanel::ResetProgress));
    if (_w.close) _w.close->onClick.Add(with(&SettingsPanel::Close));
    // Hiding the layer is the last step here, so an Open made before Start would be undone.
    Close();
}

void SettingsPanel::Open() {
    Refresh();
    // Close hides only the layer, so a question left unanswered would otherwise still be up on the
    // next opening.
    if (_w.confirm) _w.confirm->SetActive(false);
    if (_w.layer) _w.layer->SetActive(true);
}

void SettingsPanel::Close() {
    if (_w.layer) _w.layer->SetActive(false);
}

bool SettingsPanel::IsOpen() const { return _w.layer && _w.layer->ActiveSelf(); }

void SettingsPanel::Refresh() {
    ShowSwitch(_w.sound, _w.soundText, "Sound", PlayerProgress::SoundOn());
    ShowSwitch(_w.haptics, _w.hapticsText, "Haptics", PlayerProgress::HapticsOn());
}

void SettingsPanel::ResetProgress() {
    int current = Dependencies::GameManager().CurrentLevelIndex().Value();
    // The +1 turns a zero-based index into a count, and the larger figure wins: with 20 levels and
    // index 24 reached, 25 levels are reset, not 20.
    int known = std::max(SceneUtils::GetTotalLevelCount(), PlayerProgress::LevelReached(current) + 1);
    PlayerProgress::ResetProgress(known);
    Engine::Log::Info("Progress reset: every level's stars forgotten, back to the first order");
    Close();
    Dependencies::GameManager().DebugLevel(0);
}

SettingsPanel* BuildSettingsPanel(Engine::Runtime& r) {
    Layer layer = MakeLayer(r, "SettingsPanel", 15);
    Engine::GameObject* card = Card(r, layer, "Settings", "Kept on this device", {860, 980});
    SettingsPanel::Wiring w;
    w.layer = layer.root;
    w.close = MakeButton(r, card, BUTTON_SETTINGS_CLOSE, "", {1, 1}, {100, 100}, {-70, -70}, {0.55f, 0.32f, 0.26f, 1},
                         "icon_close");
    w.sound = MakeButton(r, card, BUTTON_SOUND, "", {0.5f, 1}, {600, 130}, {0, -420}, ON);
    // MakeButton got an empty caption and so made no label; this one is kept in the wiring for
    // Refresh to rewrite.
    w.soundText = Label(r, &w.sound->gameObject(), "Sound: On", 48, CREAM);
    w.haptics = MakeButton(r, card, BUTTON_HAPTICS, "", {0.5f, 1}, {600, 130}, {0, -580}, ON);
    w.hapticsText = Label(r, &w.haptics->gameObject(), "Haptics: On", 48, CREAM);
    w.reset = MakeButton(r, card, BUTTON_RESET_PROGRESS, "Reset progress", {0.5f, 1}, {600, 130}, {0, -780}, SALMON,
                         "icon_restart");

    // The question covers the panel's buttons until it is answered.
    Engine::GameObject* confirm = Box(r, card, "Confirm", {0.5f, 0.5f}, {800, 590}, {0, -115});
    // Made after the buttons, the box lies above them as a later sibling, and raycastTarget makes
    // it take the presses that would otherwise reach them.
    Fill(confirm, CREAM, "panel")->raycastTarget = true;
    Engine::GameObject* question = Box(r, confirm, "Question", {0.5f, 1}, {720, 200}, {0, -195});
    Engine::Text* q = Label(r, question, "Forget every order's stars and start again from the first order?", 46, INK);
    q->wrap = true;
    w.confirmYes = MakeButton(r, confirm, BUTTON_RESET_CONFIRM, "Reset", {0.5f, 0}, {300, 120}, {-170, 120}, SALMON);
    w.confirmNo = MakeButton(r, confirm, BUTTON_RESET_CANCEL, "Keep", {0.5f, 0}, {300, 120}, {170, 120}, ON);
    w.confirm = confirm;

    auto* panel = layer.root->AddComponent<SettingsPanel>();
    panel->Wire(w);
    return panel;
}
