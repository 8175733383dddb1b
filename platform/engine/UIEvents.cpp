// The UI event dispatcher and button look-ups.
#include "platform/engine/UIEvents.h"

#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/ScrollView.h"
#include "platform/input/InputSystem.h"

namespace Engine {

// ---- EventSystem -------------------------------------------------------------------------------------

void EventSystem::OnEnable() {
    // A nonzero id means the claimer is already registered, so enabling twice adds no second one.
    // With no input system the id stays 0 and a later enable tries again.
    if (_claimer != 0) return;
    _input = InputSystem::Current();
    if (!_input) return;
    // Asked before the action maps, so a press on a button never becomes a swipe.
    PointerClaimer claimer;
    // Returning false lets the press go on to other claimers. An idle dispatcher does so without
    // touching its own state; the current one answers with the _claimed that HandlePointer has
    // just set.
    claimer.down = [this](const PointerEvent& e) {
        if (Current() != this) return false;
        HandlePointer(e);
        return _claimed;
    };
    // Move and up don't ask Current() again, so a press begun here is still finished here if
    // another EventSystem has become the first active one meanwhile.
    claimer.move = [this](const PointerEvent& e) { HandlePointer(e); };
    claimer.up = [this](const PointerEvent& e) { HandlePointer(e); };
    _claimer = _input->AddClaimer(UI_CLAIM_PRIORITY, std::move(claimer));
}

void EventSystem::OnDisable() {
    // The claimer's lambdas hold a bare pointer to this object, so they must be gone before it is.
    // OnDestroy runs this again harmlessly, since the id is 0 by then.
    if (_claimer != 0 && _input) _input->RemoveClaimer(_claimer);
    _claimer = 0;
    _input.reset();
    // Without this a button held at this moment would keep its pressed look, as no up event would
    // reach it.
    Release();
    _claimed = false;
}

void EventSystem::OnDestroy() { OnDisable(); }

EventSystem* EventSystem::Current() {
    Runtime* r = Runtime::Current();
    if (!r) return nullptr;
    for (EventSystem* e : r->FindObjectsOfType<EventSystem>()) {
        if (e->IsActiveAndEnabled()) return e;
    }
    return nullptr;
}

UIHit EventSystem::HitTest(const Runtime& runtime, Vector2 screen) {
    std::vector<UILayerDraw> layers = CollectUILayers(runtime);
    // Layers and hits are listed in drawing order, so walking both backwards meets the topmost
    // first. A shield ends the search too: it gives claimed = true with a null button, and nothing
    // below it is hit.
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
        for (auto hit = layer->hits.rbegin(); hit != layer->hits.rend(); ++hit) {
            if (RectContains(hit->rect, screen)) return {hit->button, true, layer->canvas};
        }
    }
    return {};
}

bool EventSystem::ClaimsPointAt(Vector2 screen) {
    Runtime* r = Runtime::Current();
    return r && HitTest(*r, screen).claimed;
}

void EventSystem::HandlePointer(const PointerEvent& e) {
    switch (e.phase) {
    case PointerPhase::Down: {
        // Lets go of a button still held from a press whose up never arrived.
        Release();
        UIHit hit = HitTest(runtime(), e.position);
        _claimed = hit.claimed;
        if (hit.button) {
            _held = hit.button;
            hit.button->_pressed = true;
        }
        _scroll = hit.claimed ? ScrollView::At(hit.layer, e.position) : nullptr;
        if (ScrollView* view = _scroll.Get()) view->PointerDown(e.position, e.time);
        break;
    }
    case PointerPhase::Move:
        // The view is asked before the button. Once it takes the move, _held is emptied, so the
        // later up finds no button and clicks nothing, even if the pointer is back over it.
        if (ScrollView* view = _scroll.Get(); view && view->PointerMove(e.position, e.time)) {
            Release();
            break;
        }
        // Sliding off the button lifts its pressed look but keeps it in _held, so sliding back
        // presses it again and a release there still clicks.
        if (Button* b = _held.Get()) b->_pressed = HitTest(runtime(), e.position).button == b;
        break;
    case PointerPhase::Up: {
        if (ScrollView* view = _scroll.Get()) view->PointerUp(e.position, e.time);
        _scroll.Reset();
        Button* b = _held.Get();
        // Worked out before Release() empties _held. The click comes after it, so listeners
        // already see no held button, and CanBePressed is asked anew because the button may have
        // been switched off during the hold.
        bool over = b && HitTest(runtime(), e.position).button == b;
        Release();
        // IsPressClaimed stays true until the next press, for anyone asking about this release.
        if (over && b->CanBePressed()) b->Click();
        break;
    }
    }
}

void EventSystem::Release() {
    if (Button* b = _held.Get()) b->_pressed = false;
    _held.Reset();
}

// ---- Look-ups ------------------------------------------------------------------------------------------

std::vector<Button*> ActiveButtons() {
    std::vector<Button*> out;
    Runtime* r = Runtime::Current();
    if (!r) return out;
    for (const UILayerDraw& layer : CollectUILayers(*r)) {
        // Buttons are gathered from the object tree rather than the hit list, with no CanBePressed
        // check. That lets ClickButton tell a missing button from one that can't be pressed now.
        for (Button* b : layer.canvas->gameObject().GetComponentsInChildren<Button>()) {
            if (b->Enabled()) out.push_back(b);
        }
    }
    return out;
}

Button* FindButton(const std::string& name) {
    for (Button* b : ActiveButtons()) {
        // Names need not be unique: the first match wins, and since layers come in drawing order
        // it is on the lowest layer that has one.
        if (b->Name() == name) return b;
    }
    return nullptr;
}

std::optional<Vector2> ButtonCentre(const std::string& name) {
    Button* b = FindButton(name);
    if (!b) return std::nullopt;
    Rect r = ScreenRectOf(b->gameObject());
    return Vector2{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

bool ClickButton(const std::string& name) {
    Button* b = FindButton(name);
    if (!b) {
        Log::Error("ClickButton: no button named '" + name + "' on a shown layer; check the name and that its layer is active");
        return false;
    }
    if (!b->CanBePressed()) {
        Log::Error("ClickButton: button '" + name + "' can't be pressed now (not interactable, hidden or under a group that takes no input)");
        return false;
    }
    b->Click();
    return true;
}

} // namespace Engine
