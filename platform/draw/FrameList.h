// The frame as a list of plain copies: walks the scene graph (the main camera's world sprites,
// world layers, particle bursts, then screen layers by order) and turns every visible thing
// into a fill or a baked look placed at whole pixels, with the pixels it covers and a hash of
// everything that decides those pixels. Invisible things (alpha 0, off the buffer, no size)
// are left out. The lists are kept between frames, so a steady frame allocates nothing.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/draw/Pixels.h"
#include "platform/draw/SpriteCache.h"
#include "platform/engine/Math.h"
#include "platform/engine/UI.h"

namespace Engine {
class Runtime;
class SpriteRenderer;
} // namespace Engine

namespace Engine::Frame {

struct DrawItem {
    enum Kind : uint8_t { FILL, SPRITE };
    Kind kind = FILL;
    uint8_t opacity = 255;
    // Listed by BuildHidden from a layer shown already (one fading in from nothing): wanted now,
    // before the screens that only wait.
    bool shown = false;
    uint32_t color = 0;  // fills: the premultiplied colour
    SpriteKey key;       // baked looks
    const std::string* text = nullptr;  // text looks: the string they show
    int ax = 0, ay = 0;  // the anchor the look is placed at
    IntRect rect;        // the buffer pixels it touches
    uint64_t hash = 0;
};

struct FramePoint {
    float x = 0, y = 0;
};

class FrameList {
public:
    // Lists the frame for a width x height buffer showing the screen at `scale` buffer pixels per
    // screen pixel. Text looks are baked at once (their size places them); others when drawn.
    // With `bakeTexts` false, a text of a screen layer whose look is not baked yet is left out
    // for now, and AddTextsLeftOut lists the ones a frame shows.
    void Build(const Runtime& runtime, float scale, int width, int height, bool shadows, SpriteCache& cache,
               bool bakeTexts = true);
    // Bakes and lists, each where it belongs, the texts the last Build left out that come at
    // list index `from` or later (those under an opaque item over the whole frame at `from - 1`
    // stay out).
    void AddTextsLeftOut(size_t from, SpriteCache& cache);
    // The looks of the screens waiting to be shown, at the sizes they will be drawn: a compositor
    // prepares them before they appear. Texts not baked yet are baked while `textBudget` pixels
    // last, and left out after.
    void BuildHidden(const Runtime& runtime, float scale, int width, int height, long long textBudget,
                     SpriteCache& cache);
    // True when the last BuildHidden left out texts its budget could not bake.
    bool TextsLeftOut() const { return _textsLeftOut; }
    const DrawItem* begin() const { return _items.data(); }
    const DrawItem* end() const { return _items.data() + _count; }
    size_t Size() const { return _count; }
    // The items before this one are the world under the camera (sprites and world layers):
    // what particles and screen layers are laid over.
    const DrawItem* WorldEnd() const { return _items.data() + _worldEnd; }
    // Leaves a listed item out of this frame (drawn as wholly transparent); its hash changes
    // with it, so that the frame it is next listed as it is redraws it.
    void LeaveOut(const DrawItem* item) {
        DrawItem& left = _items[static_cast<size_t>(item - _items.data())];
        left.opacity = 0;
        left.hash = left.hash * 0x100000001B3ull ^ 0x9E3779B97F4A7C15ull;
    }

private:
    FramePoint ToTarget(float x, float y) const { return {x * _scale, static_cast<float>(_height) - y * _scale}; }
    const Art::SpriteEntry* Find(const std::string& name);
    DrawItem& Push();
    void Finish(DrawItem& item, const IntRect& clip);
    void AddFill(const IntRect& rect, Color color);
    // A sprite's box: c0 its lower-left corner, c1 the lower-right, c3 the upper-left, in buffer
    // pixels; `box` its size in world (or layer) units; ppu buffer pixels per unit.
    void AddQuad(const std::string& sprite, FramePoint c0, FramePoint c1, FramePoint c3, Color color, float ppu,
                 Vector2 box);
    void AddLook(const Art::SpriteEntry* entry, FramePoint c0, FramePoint c1, FramePoint c3, Color color, float ppu,
                 const IntRect& clip);
    void AddTiles(const Art::SpriteEntry& entry, FramePoint c0, FramePoint c1, FramePoint c3, Color color, float ppu);
    void AddSprites(const Runtime& runtime);
    void AddParticles(const Runtime& runtime);
    void AddLayer(const UILayerDraw& layer, SpriteCache& cache);
    void AddImage(const UIDrawItem& item);
    void AddText(const UIDrawItem& item, SpriteCache& cache);

    struct SortedSprite {
        const SpriteRenderer* sprite;
        float y;
        size_t order;
    };

    float _scale = 1;
    int _width = 0, _height = 0;
    bool _shadows = true;
    bool _hidden = false;  // listing hidden screens: keys as they are, texts baked while _textBudget lasts
    long long _textBudget = 0;
    bool _textsLeftOut = false;
    bool _bakeTexts = true;
    // The texts Build left out, with the list index each would have had, lowest first.
    std::vector<std::pair<size_t, const UIDrawItem*>> _textsLeft;
    SpriteCache* _cache = nullptr;
    std::vector<DrawItem> _items;
    size_t _count = 0;
    size_t _worldEnd = 0;
    std::vector<SortedSprite> _sprites;
    std::vector<UILayerDraw> _layers;
    std::set<std::string, std::less<>> _warned;
    std::map<std::string, const Art::SpriteEntry*, std::less<>> _entries;
};

} // namespace Engine::Frame
