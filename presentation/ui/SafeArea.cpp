// Safe-area anchors.
#include "presentation/ui/SafeArea.h"

// Turns the screen's safe area from pixels into anchors on the object's own rectangle, once at
// Start and again when Update sees a different area.
void SafeArea::Awake() { _rectTransform = gameObject().GetComponent<Engine::RectTransform>(); }

void SafeArea::Start() {
    _safeArea = Engine::Screen::safeArea();
    ApplySafeArea();
}

void SafeArea::Update() {
    Engine::Rect current = Engine::Screen::safeArea();
    if (current == _safeArea) return;
    _safeArea = current;
    ApplySafeArea();
}

void SafeArea::ApplySafeArea() {
    float ws = static_cast<float>(Engine::Screen::width());
    float hs = static_cast<float>(Engine::Screen::height());
    // A screen without a size would mean dividing by zero, so the anchors stay as they were.
    if (ws <= 0 || hs <= 0) return;
    _minAnchor = {_safeArea.x / ws, _safeArea.y / hs};
    // On a screen 2000 high, an area from 100 with height 1800 ends at 1900 / 2000 = 0.95.
    _maxAnchor = {(_safeArea.x + _safeArea.width) / ws, (_safeArea.y + _safeArea.height) / hs};
    if (Engine::RectTransform* rect = _rectTransform.Get()) {
        rect->anchorMin = _minAnchor;
        rect->anchorMax = _maxAnchor;
    }
}
