// Composing a frame: list, compare, redraw the changed rectangles.
#include "platform/backend/sdl/Compositor.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Runtime.h"

namespace Engine::Frame {

Compositor::Compositor() : _cache(&_text) {}

bool Compositor::Compose(const Runtime& runtime, int outW, int outH) {
    const QualityLevel& quality = runtime.CurrentQuality();
    float renderScale = std::clamp(quality.renderScale, 0.25f, 1.0f);
    outW = std::max(outW, 1);
    outH = std::max(outH, 1);
    int w = std::max(1, static_cast<int>(std::ceil(static_cast<float>(outW) * renderScale - 1e-3f)));
    int h = std::max(1, static_cast<int>(std::ceil(static_cast<float>(outH) * renderScale - 1e-3f)));
    if (w != _buffer.width || h != _buffer.height) _buffer.Resize(w, h);
    float fit = runtime.screenWidth > 0 ? static_cast<float>(outW) / static_cast<float>(runtime.screenWidth) : 1.0f;
    float scale = fit * static_cast<float>(w) / static_cast<float>(outW);

    _list.Build(runtime, scale, w, h, quality.shadows, _cache);
    _tiles.Begin(w, h);
    if (!_tracking) _tiles.Invalidate();
    for (const DrawItem& item : _list) {
        _tiles.Add(item.rect, item.hash);
        // A look on screen is kept even while nothing redraws it, so that the frame that next
        // uncovers or redraws it copies it instead of painting it again.
        if (item.kind == DrawItem::SPRITE) _cache.Touch(item.key);
    }
    _tiles.Finish(_dirty);

    _drawnPixels = 0;
    for (const IntRect& area : _dirty) Draw(area);
    // Both are decided from the list alone (an opaque fill over everything, e.g. the loading
    // cover), never from what happens to be baked, so every compositor bakes alike.
    bool hidden = false;
    IntRect all{0, 0, w, h};
    for (const DrawItem& item : _list) hidden = hidden || (item.kind == DrawItem::FILL && Covers(item, all));
    PrepareHiddenScreens(runtime, scale, hidden);
    _cache.BakeQueued(hidden);
    _cache.EndFrame();
    return !_dirty.empty();
}

IntRect Compositor::DirtyBounds() const {
    IntRect all;
    for (const IntRect& r : _dirty) all = all.Union(r);
    return all;
}

bool Compositor::Covers(const DrawItem& item, const IntRect& area) const {
    if (!item.rect.Contains(area) || item.opacity != 255) return false;
    if (item.kind == DrawItem::FILL) return (item.color >> 24) == 255;
    return _cache.KnownOpaque(item.key);
}

void Compositor::PrepareHiddenScreens(const Runtime& runtime, float scale, bool covered) {
    // The screens waiting to be shown (completed, failed) are baked on a frame a full-screen
    // cover hides anyway (the loading cover), and kept while they wait, so that the frame they
    // appear on copies them (or, while they grow in, resamples them) instead of painting them.
    _hidden.BuildHidden(runtime, scale, _buffer.width, _buffer.height, covered, _cache);
    for (const DrawItem& item : _hidden) {
        if (item.kind == DrawItem::SPRITE) _cache.Prepare(item.key, item.text, covered);
    }
}

void Compositor::Draw(const IntRect& area) {
    _drawnPixels += area.Area();
    // Whatever lies under the topmost opaque thing covering the whole area is never seen.
    const DrawItem* first = _list.begin();
    for (const DrawItem* it = _list.end(); it != _list.begin();) {
        --it;
        if (Covers(*it, area)) {
            first = it;
            break;
        }
    }
    for (const DrawItem* it = first; it != _list.end(); ++it) {
        IntRect r = it->rect.Intersect(area);
        if (r.Empty()) continue;
        if (it->kind == DrawItem::FILL) {
            FillRect(_buffer, r, it->color);
            continue;
        }
        const BakedSprite* look = _cache.Get(it->key, it->text);
        if (!look) continue;
        Blit(_buffer, r, look->pixels.data(), look->width, look->height, it->ax + look->x, it->ay + look->y,
             it->opacity, look->opaque);
    }
}

} // namespace Engine::Frame
