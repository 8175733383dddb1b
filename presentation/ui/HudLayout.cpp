// Arranging the play display for the screen, and scaling layers to it.
#include "presentation/ui/HudLayout.h"

#include <algorithm>

#include "presentation/ui/PlayBar.h"

// Keeps two arrangements of the play display, regular and compact, and switches everything
// registered with it between them. Move, ShowOnly and Resize fill the lists at setup; each frame
// Update calls Arrange, which compares the safe area's height in layer units with a threshold and
// has Apply walk the lists when the answer changes. ScreenFit works beside it, setting the canvas
// scaling that this height is measured in. MeasureShown reads back what is on screen and changes
// nothing.
HudLayout::Placement HudLayout::Placement::Of(const Engine::RectTransform& rect) {
    return {rect.anchorMin, rect.anchorMax, rect.offsetMin, rect.offsetMax};
}

// Both anchors are the same point, so the offsets alone give the size. For size 100 x 40 at
// position (10, 0) the corners are (-40, -20) and (60, 20) from the anchor.
HudLayout::Placement HudLayout::Placement::Box(Engine::Vector2 anchor, Engine::Vector2 size, Engine::Vector2 position) {
    Engine::Vector2 low{position.x - size.x * 0.5f, position.y - size.y * 0.5f};
    return {anchor, anchor, low, low + size};
}

void HudLayout::Placement::ApplyTo(Engine::RectTransform& rect) const {
    rect.anchorMin = anchorMin;
    rect.anchorMax = anchorMax;
    rect.offsetMin = offsetMin;
    rect.offsetMax = offsetMax;
}

// The regular place is read at the moment of the call, so register before the compact arrangement
// is first applied; later, the compact place would be kept as the regular one. Resize has the same
// rule for font sizes.
void HudLayout::Move(Engine::GameObject* object, const Placement& compact) {
    auto* rect = object ? object->GetComponent<Engine::RectTransform>() : nullptr;
    if (rect) _moved.push_back({rect, Placement::Of(*rect), compact});
}

void HudLayout::ShowOnly(Engine::GameObject* object, bool inCompact) {
    if (object) _shown.push_back({object, nullptr, inCompact});
}

void HudLayout::ShowOnly(Engine::Graphic* graphic, bool inCompact) {
    if (graphic) _shown.push_back({nullptr, graphic, inCompact});
}

void HudLayout::Resize(Engine::Text* text, float compactSize) {
    if (text) _resized.push_back({text, text->fontSize, compactSize});
}


bool HudLayout::Arrange() {
    // The safe area's height in the layer's units, as the play layer lays it out.
    auto* canvas = gameObject().GetComponent<Engine::Canvas>();
    // The floor keeps the division below away from zero. Without a canvas, pixels count as units.
    float scale = canvas ? std::max(1e-3f, canvas->ScaleFactor()) : 1.0f;
    // A full 720 x 1280 screen scaled by width has scale 0.667, so 1920 units: compact. At 1080 x
    // 2400 the scale is 1 and 2400 units stay regular.
    bool compact = Engine::Screen::safeArea().height / scale < COMPACT_BELOW_UNITS;
    // _applied lets the first call through even when the answer equals the initial false of
    // _compact.
    if (_applied && compact == _compact) return false;
    _compact = compact;
    _applied = true;
    Apply();
    return true;
}

void HudLayout::Update() {
    bool changed = Arrange();
    auto* group = gameObject().GetComponent<Engine::CanvasGroup>();
    bool full = !group || group->alpha >= 0.999f;
    // Fires once as the fade completes, then again only for a new arrangement.
    if (full && (!_settled || changed) && gameObject().ActiveInHierarchy()) OnSettled.Invoke();
    _settled = full;
}

void HudLayout::Apply() {
    for (Moved& m : _moved) {
        if (Engine::RectTransform* rect = m.rect.Get()) (_compact ? m.compact : m.regular).ApplyTo(*rect);
    }
    for (Shown& s : _shown) {
        // An entry holds either an object or a graphic, so one of these two lines finds null.
        if (Engine::GameObject* o = s.object.Get()) o->SetActive(s.inCompact == _compact);
        if (Engine::Graphic* g = s.graphic.Get()) g->SetEnabled(s.inCompact == _compact);
    }
    for (Resized& r : _resized) {
        if (Engine::Text* t = r.text.Get()) t->fontSize = _compact ? r.compact : r.regular;
    }
    if (PlayBar* bar = _playBar.Get()) bar->SetCompact(_compact);
}

HudLayout::Measure HudLayout::MeasureShown() {
    Measure m;
    m.density = Engine::Screen::density();
    Engine::Runtime* r = Engine::Runtime::Current();
    if (!r) return m;
    Engine::Rect safe = Engine::Screen::safeArea();
    m.hudBottom = safe.y + safe.height;
    r->ForEachObjectOfType<HudLayout>([&m](const HudLayout& hud) { m.compact = hud.Compact(); }, true);
    for (const Engine::UILayerDraw& layer : Engine::CollectUILayers(*r)) {
        for (const Engine::UIDrawItem& item : layer.items) {
            // A text counts by its own colour: one fading in with its layer is read a moment later.
            if (!item.text || item.text->text.empty() || item.text->color.a <= 0.01f) continue;
            // 40 units at scale 1.5 and density 3 come to 20 sp.
            float sp = item.text->fontSize * item.scale / m.density;
            if (m.smallestTextSp == 0 || sp < m.smallestTextSp) {
                m.smallestTextSp = sp;
                m.smallestText = item.text->text;
            }
        }
        for (Engine::RectTransform* bar : layer.canvas->gameObject().GetComponentsInChildren<Engine::RectTransform>()) {
            const std::string& name = bar->gameObject().Name();
            // Bars are found by object name, so renaming one takes it out of the measure.
            if (name != "Toolbar" && name != "PlayBar" && name != "Counter") continue;
            Engine::Rect rect = bar->ScreenRect();
            if (rect.height > 0) m.hudBottom = std::min(m.hudBottom, rect.y);
        }
    }
    return m;
}

void ScreenFit::Update() {
    int w = Engine::Screen::width(), h = Engine::Screen::height();
    if (w == _width && h == _height) return;
    _width = w, _height = h;
    auto* canvas = gameObject().GetComponent<Engine::Canvas>();
    if (!canvas || w <= 0 || h <= 0) return;
    // Phones in portrait differ mostly in height: the layout follows the width, so rows made for
    // a phone's width fit every phone. A screen wider than that for its height (a tablet) is
    // scaled by its height instead, so the layout keeps the height it needs.
    canvas->referenceResolution = {WIDTH_UNITS, HEIGHT_UNITS};
    // The limit is 1080 / 1920 = 0.5625. A 1536 x 2048 tablet has 0.75 and is scaled by height.
    bool wide = static_cast<float>(w) / static_cast<float>(h) > WIDTH_UNITS / HEIGHT_UNITS;
    canvas->matchWidthOrHeight = wide ? 1.0f : 0.0f;
    if (Engine::RectTransform* safe = _safe.Get()) {
        // Read after the canvas settings above, since the scale follows from them. For 1536 x 2048
        // it is 1.067, giving 1440 units and an inset of 100 on each side.
        float units = static_cast<float>(w) / canvas->ScaleFactor();
        float inset = std::max(0.0f, (units - COLUMN_UNITS) * 0.5f);
        safe->offsetMin.x = inset;
        safe->offsetMax.x = -inset;
    }
}
