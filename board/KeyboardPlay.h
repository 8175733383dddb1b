// Keyboard play on the desktop: Tab (Shift+Tab) picks the next (previous) piece, the arrow keys
// swipe it, H asks for a hint and picks the hinted piece, U takes a swipe back, R restarts the
// level, Return or Space presses the next-level or restart button when one is shown, L opens the
// level screen and S the settings, and Escape closes a full-screen ad (once it may be closed),
// the questions and the panels, the topmost first. A glow
// under the picked piece appears once the keyboard is used.
#pragma once

#include "board/BoardModel.h"
#include "board/SwipeDirection.h"
#include "platform/engine/Engine.h"

class KeyboardPlay : public Engine::Component {
public:
    void SetMarker(Engine::GameObject* marker) { _marker = marker; }
    void Update() override;
    void LateUpdate() override;

    Block* Selected() const { return _selected.Get(); }

private:
    void Select(int step);
    void Swipe(SwipeDirection direction);
    // After a hint, the pick moves to the piece the arrow points at.
    void FocusHintedBlock();

    Engine::Ref<Engine::GameObject> _marker;
    Engine::Ref<Block> _selected;
    bool _used = false;
};
