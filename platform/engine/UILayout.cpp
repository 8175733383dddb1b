// Anchored rectangles of UI elements.
#include "platform/engine/UILayout.h"

#include "platform/engine/UI.h"

namespace Engine {

void RectTransform::Stretch(float left, float bottom, float right, float top) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    offsetMin = {left, bottom};
    offsetMax = {-right, -top};
}

void RectTransform::Place(Vector2 anchor, Vector2 size, Vector2 position, Vector2 boxPivot) {
    anchorMin = anchor;
    anchorMax = anchor;
    pivot = boxPivot;
    offsetMin = {position.x - size.x * boxPivot.x, position.y - size.y * boxPivot.y};
    offsetMax = offsetMin + size;
}

void RectTransform::TopBand(float height) {
    anchorMin = {0, 1};
    anchorMax = {1, 1};
    pivot = {0.5f, 1};
    offsetMin = {0, -height};
    offsetMax = {0, 0};
}

void RectTransform::BottomBand(float height) {
    anchorMin = {0, 0};
    anchorMax = {1, 0};
    pivot = {0.5f, 0};
    offsetMin = {0, 0};
    offsetMax = {0, height};
}

void RectTransform::SetSizeDelta(Vector2 size) {
    Vector2 position = AnchoredPosition();
    offsetMin = {position.x - size.x * pivot.x, position.y - size.y * pivot.y};
    offsetMax = offsetMin + size;
}

Vector2 RectTransform::AnchoredPosition() const {
    // The pivot's place relative to the point the anchors mark at the same pivot share.
    Vector2 size = SizeDelta();
    return {offsetMin.x + size.x * pivot.x, offsetMin.y + size.y * pivot.y};
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
    Vector2 shift = position - AnchoredPosition();
    offsetMin = offsetMin + shift;
    offsetMax = offsetMax + shift;
}

Rect RectTransform::RectIn(Rect parent) const {
    float x0 = parent.x + anchorMin.x * parent.width + offsetMin.x;
    float y0 = parent.y + anchorMin.y * parent.height + offsetMin.y;
    float x1 = parent.x + anchorMax.x * parent.width + offsetMax.x;
    float y1 = parent.y + anchorMax.y * parent.height + offsetMax.y;
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect RectTransform::ScreenRect() const { return ScreenRectOf(gameObject()); }

namespace {

// The rectangle of `object` in its layer's units: the layer's own rectangle laid out down the
// chain of rect transforms between them. Recursive rather than collecting the chain, so a lookup
// asked every frame allocates nothing.
Rect RectInLayer(const GameObject& object, const Canvas*& layer) {
    if (auto* c = object.GetComponent<Canvas>(); c && c->IsRootLayer()) {
        layer = c;
        return c->RootRect();
    }
    Transform* parent = object.transform().Parent();
    Rect r = parent ? RectInLayer(parent->gameObject(), layer) : Rect{};
    auto* rt = object.GetComponent<RectTransform>();
    return rt ? rt->RectIn(r) : r;
}

} // namespace

Rect ScreenRectOf(const GameObject& object) {
    const Canvas* layer = nullptr;
    Rect r = RectInLayer(object, layer);
    return layer ? layer->Mapping().ToScreen(r) : r;
}

void SafeAreaAnchors(Rect safe, int screenWidth, int screenHeight, Vector2& anchorMin, Vector2& anchorMax) {
    float w = screenWidth > 0 ? static_cast<float>(screenWidth) : 1.0f;
    float h = screenHeight > 0 ? static_cast<float>(screenHeight) : 1.0f;
    anchorMin = {safe.x / w, safe.y / h};
    anchorMax = {(safe.x + safe.width) / w, (safe.y + safe.height) / h};
}

} // namespace Engine
