// From the scene graph to the frame's list of fills and baked looks.
#include "platform/draw/FrameList.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/draw/SpriteArt.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Log.h"
#include "platform/engine/OpacityGroup.h"
#include "platform/engine/Rendering.h"
#include "platform/engine/Runtime.h"
#include "platform/particles/ParticleEffect.h"

namespace Engine::Frame {

namespace {

// Turns the scene and its interface layers into one flat list of draw items, bottom first, each
// with a pixel rectangle and a hash of what decides its look. Build lists the background, world
// sprites and world layers, then particles and screen layers; BuildHidden lists the waiting
// screens instead. The Add methods convert to buffer pixels and pass each item through Push and
// Finish, which share _count: Push opens a slot and Finish closes or drops it before the next one
// opens. Screen texts that Build may not bake are noted in _textsLeft, and AddTextsLeftOut puts
// them back in place later.
const Color DEFAULT_BACKGROUND{0.08f, 0.06f, 0.05f, 1};

// A white box: the picture of a sprite that names none, tinted by its colour.
const Art::SpriteEntry PLAIN{"", {1, 1}, 0, [](Art::Raster& r, Art::V2 box) {
    r.Fill(Art::RoundBox(box * 0.5f, box * 0.5f + Art::V2{1, 1}, 0), Color::White());
}};

// Rounds to nearest after clamping, so 0.5 gives 128 and a value outside 0 to 1 cannot wrap.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
// Alpha is left out on purpose: it travels as the item's opacity, outside the look's key, so a
// fade keeps using the same baked look.
uint32_t Rgb(Color c) { return static_cast<uint32_t>(Byte(c.r)) << 16 | static_cast<uint32_t>(Byte(c.g)) << 8 | Byte(c.b); }
int Round(float v) { return static_cast<int>(std::lround(v)); }
float Distance(FramePoint a, FramePoint b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Order-dependent: mixing the same values in another order gives another hash.
uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h * 0xFF51AFD7ED558CCDull;
}

// This hash stands for the string in a text's key. Reading the bytes as unsigned keeps the result
// independent of whether char is signed.
uint64_t HashText(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

// The product of the opacity groups on the path from the object to the root.
float GroupAlpha(const GameObject& object) {
    float alpha = 1.0f;
    for (const GameObject* o = &object; o;) {
        for (auto& c : o->Components()) {
            auto* g = dynamic_cast<const OpacityGroup*>(c.get());
            if (g && g->Enabled()) alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
        }
        Transform* p = o->transform().Parent();
        o = p ? &p->gameObject() : nullptr;
    }
    return alpha;
}

} // namespace

const Art::SpriteEntry* FrameList::Find(const std::string& name) {
    if (name.empty()) return nullptr;
    // Names in other spellings are normalised by the registry, which builds a string; the
    // answer is kept so that a steady frame allocates nothing.
    auto it = _entries.find(name);
    // A name the registry doesn't know is kept as null too, so it is looked up there only once.
    if (it == _entries.end()) it = _entries.emplace(name, Art::SpriteRegistry::Builtin().Find(name)).first;
    return it->second;
}

// Slots are reused from frame to frame, and only those below _count are live. The reference lasts
// until the next Push, which may grow the vector and move the items.
DrawItem& FrameList::Push() {
    if (_count == _items.size()) _items.emplace_back();
    DrawItem& item = _items[_count++];
    // The slot still holds an item of an earlier frame, and callers set only the fields they need.
    item = DrawItem{};
    return item;
}

// Must be called on the item pushed last: dropping it just lowers _count, which would remove
// another item if something had been pushed in between.
void FrameList::Finish(DrawItem& item, const IntRect& clip) {
    item.rect = item.rect.Intersect(clip).Intersect({0, 0, _width, _height});
    if (item.rect.Empty() || item.opacity == 0 || (item.kind == DrawItem::FILL && (item.color >> 24) == 0)) {
        --_count;  // nothing of it shows
        return;
    }
    uint64_t h = Mix(item.kind, item.key.Hash());
    // The anchor is hashed as well as the clipped rectangle: a look larger than its clip can slide
    // beneath it while the rectangle stays the same. Going through uint32_t stops a negative y
    // from spreading its sign bits over x.
    h = Mix(h, static_cast<uint64_t>(static_cast<uint32_t>(item.ax)) << 32 | static_cast<uint32_t>(item.ay));
    h = Mix(h, static_cast<uint64_t>(static_cast<uint32_t>(item.rect.x0)) << 32 | static_cast<uint32_t>(item.rect.y0));
    h = Mix(h, static_cast<uint64_t>(static_cast<uint32_t>(item.rect.x1)) << 32 | static_cast<uint32_t>(item.rect.y1));
    item.hash = Mix(h, static_cast<uint64_t>(item.color) << 8 | item.opacity);
}

// The order of the calls is the drawing order. Without a main camera there are no sprites or
// particles, but the background and the layers are still listed.
void FrameList::Build(const Runtime& runtime, float scale, int width, int height, bool shadows, SpriteCache& cache,
                      bool bakeTexts) {
    _scale = scale;
    _width = width;
    _height = height;
    _shadows = shadows;
    _cache = &cache;
    _count = 0;
    _bakeTexts = true;
    // The notes hold list positions and pointers into the collected layers, so they mean nothing
    // once either is built again.
    _textsLeft.clear();
    Camera* camera = Camera::Main();
    Color bg = camera ? camera->backgroundColor : DEFAULT_BACKGROUND;
    // An opaque background, whatever alpha the camera's colour has.
    bg.a = 1;
    AddFill({0, 0, width, height}, bg);

    if (camera) AddSprites(runtime);
    size_t layers = 0;
    CollectUILayers(runtime, _layers, layers);
    for (size_t i = 0; i < layers; ++i) {
        if (_layers[i].canvas->mode == CanvasMode::World) AddLayer(_layers[i], cache);
    }
    // Items before this index are the world; particles and screens come after it.
    _worldEnd = _count;
    if (camera) AddParticles(runtime);
    // From here texts may be left out, so those of the world are never among the ones noted and
    // later insertions fall at or after _worldEnd.
    _bakeTexts = bakeTexts;
    for (size_t i = 0; i < layers; ++i) {
        if (_layers[i].canvas->mode == CanvasMode::Screen) AddLayer(_layers[i], cache);
    }
    // AddTextsLeftOut needs this set: with it off, AddText would note an unbaked text again and
    // the loop there would not end.
    _bakeTexts = true;
}

// Handles the noted texts at list position `from` or later and keeps the earlier ones for another
// call. The layers must not have been collected again since Build, as the notes point into them.
void FrameList::AddTextsLeftOut(size_t from, SpriteCache& cache) {
    // The topmost first: a text listed goes in before the items after it, which the texts below
    // it (inserted next) then come before too.
    while (!_textsLeft.empty() && _textsLeft.back().first >= from) {
        auto [at, item] = _textsLeft.back();
        _textsLeft.pop_back();
        size_t end = _count;
        AddText(*item, cache);
        using Offset = std::vector<DrawItem>::difference_type;
        // AddText appends, so the new items are moved from the end to where the text belongs. With
        // at 3, end 10 and a shadow plus text added, items 10 and 11 become 3 and 4, and the old 3
        // to 9 become 5 to 11. If nothing was added, nothing moves.
        std::rotate(_items.begin() + static_cast<Offset>(at), _items.begin() + static_cast<Offset>(end),
                    _items.begin() + static_cast<Offset>(_count));
    }
}

// Lists the waiting screens so that their looks can be prepared. No background or world is listed,
// and textBudget limits the pixels of text baked here.
void FrameList::BuildHidden(const Runtime& runtime, float scale, int width, int height, long long textBudget,
                            SpriteCache& cache) {
    _scale = scale;
    _width = width;
    _height = height;
    _cache = &cache;
    _count = 0;
    _worldEnd = 0;
    // Read by AddLook, AddImage, AddText and AddLayer, so it must be cleared again before the list
    // is used for a normal Build.
    _hidden = true;
    _textBudget = textBudget;
    _textsLeftOut = false;
    size_t layers = 0;
    CollectHiddenUILayers(runtime, _layers, layers);
    for (size_t i = 0; i < layers; ++i) {
        if (_layers[i].canvas->mode == CanvasMode::Screen) AddLayer(_layers[i], cache);
    }
    _hidden = false;
}

// The rectangle serves as its own clip, so only the frame's edges cut it. One that rounding has
// left empty is dropped by Finish.
void FrameList::AddFill(const IntRect& rect, Color color) {
    DrawItem& item = Push();
    item.kind = DrawItem::FILL;
    item.color = PremultipliedArgb(color.r, color.g, color.b, color.a);
    item.rect = rect;
    Finish(item, rect);
}

// ---- World sprites and particles ---------------------------------------------------------------------

void FrameList::AddSprites(const Runtime& runtime) {
    // One mapping for the frame: a camera builds one for every point it is asked about.
    const Camera::ScreenMapping toScreen = Camera::Main()->Mapping();
    _sprites.clear();
    runtime.ForEachObjectOfType<SpriteRenderer>([&](const SpriteRenderer& s) {
        // The size before the push numbers the sprites 0, 1, 2 in scene order. The sort needs that
        // number for ties, because std::sort does not keep equal elements in order.
        if (s.Enabled() && s.color.a > 0) _sprites.push_back({&s, s.transform().Position().y, _sprites.size()});
    });
    // Sorting order, then height above the table; ties keep scene order.
    std::sort(_sprites.begin(), _sprites.end(), [](const SortedSprite& a, const SortedSprite& b) {
        if (a.sprite->sortingOrder != b.sprite->sortingOrder) return a.sprite->sortingOrder < b.sprite->sortingOrder;
        if (a.y != b.y) return a.y < b.y;
        return a.order < b.order;
    });
    for (const SortedSprite& item : _sprites) {
        const SpriteRenderer& s = *item.sprite;
        Color color = s.color;
        color.a *= GroupAlpha(s.gameObject());
        if (color.a <= 0) continue;
        Matrix4 m = s.transform().LocalToWorldMatrix();
        float hx = s.size.x * 0.5f, hz = s.size.y * 0.5f;
        auto corner = [&](float x, float z) {
            Vector3 p = toScreen(m.MultiplyPoint({x, 0, z}));
            return ToTarget(p.x, p.y);
        };
        // Lower-left, lower-right and upper-left corners of the sprite, which lies in its local xz
        // plane. The fourth is not needed, as the quad is treated as a parallelogram.
        FramePoint c0 = corner(-hx, -hz), c1 = corner(hx, -hz), c3 = corner(-hx, hz);
        Vector3 scale = s.transform().LossyScale();
        Vector2 box{std::abs(s.size.x * scale.x), std::abs(s.size.y * scale.z)};
        // Pixels per world unit along the bottom edge: a box 2 units wide that covers 100 pixels
        // gives 50. A box without width gives 0 instead of a division by zero.
        float ppu = box.x > 0 ? Distance(c0, c1) / box.x : 0;
        AddQuad(s.sprite, c0, c1, c3, color, ppu, box);
    }
}

void FrameList::AddParticles(const Runtime& runtime) {
    const Camera::ScreenMapping toScreen = Camera::Main()->Mapping();
    static const std::string DEFAULT_SPRITE = "particle";
    runtime.ForEachObjectOfType<ParticleEffect>([&](const ParticleEffect& effect) {
        const auto& particles = effect.Particles();
        if (particles.empty()) return;
        // Found once for each effect, since its particles share the same object and the walk
        // climbs to the root.
        float groupAlpha = GroupAlpha(effect.gameObject());
        const std::string& sprite = effect.sprite.empty() ? DEFAULT_SPRITE : effect.sprite;
        for (const Particle& p : particles) {
            Color c = p.color;
            c.a *= groupAlpha;
            if (c.a <= 0 || p.size <= 0) continue;
            float h = p.size * 0.5f;
            auto corner = [&](float x, float z) {
                Vector3 s = toScreen(p.position + Vector3{x, 0, z});
                return ToTarget(s.x, s.y);
            };
            // Particles are squares along the world's x and z axes; neither the effect's rotation
            // nor its scale is applied here.
            FramePoint c0 = corner(-h, -h), c1 = corner(h, -h), c3 = corner(-h, h);
            AddQuad(sprite, c0, c1, c3, c, Distance(c0, c1) / p.size, {p.size, p.size});
        }
    });
}

// Chooses how a quad is drawn: plain when no sprite is found, tiled when the sprite has a tile
// size, otherwise as a single look. An empty name is a valid request for a plain quad; an unknown
// one is logged once per name.
void FrameList::AddQuad(const std::string& name, FramePoint c0, FramePoint c1, FramePoint c3, Color color, float ppu,
                        Vector2 box) {
    const Art::SpriteEntry* entry = Find(name);
    if (!entry) {
        if (!name.empty() && _warned.find(name) == _warned.end()) {
            _warned.insert(name);
            Log::Error("Render: no sprite named '" + name + "'; drawn as a plain quad (see the sprite registry)");
        }
        AddLook(nullptr, c0, c1, c3, color, ppu, {0, 0, _width, _height});
        return;
    }
    if (entry->shadow && !_shadows) return;
    // Quads with an edge under half a pixel are skipped before any look is asked for.
    if (Distance(c0, c1) < 0.5f || Distance(c0, c3) < 0.5f) return;
    if (entry->tile > 0 && box.x > 0 && box.y > 0) {
        AddTiles(*entry, c0, c1, c3, color, ppu);
        return;
    }
    AddLook(entry, c0, c1, c3, color, ppu, {0, 0, _width, _height});
}

void FrameList::AddLook(const Art::SpriteEntry* entry, FramePoint c0, FramePoint c1, FramePoint c3, Color color,
                        float ppu, const IntRect& clip) {
    // Upright means unrotated and unmirrored, within a hundredth of a pixel. Buffer y grows
    // downwards, so the upper corner c3 has the smaller y.
    bool upright = std::abs(c0.y - c1.y) < 0.01f && std::abs(c0.x - c3.x) < 0.01f && c1.x > c0.x && c3.y < c0.y;
    if (!entry && upright) {
        AddFill({Round(c0.x), Round(c3.y), Round(c1.x), Round(c0.y)}, color);
        return;
    }
    DrawItem& item = Push();
    item.kind = DrawItem::SPRITE;
    item.key.entry = entry ? entry : &PLAIN;
    item.key.tint = Rgb(color);
    item.opacity = Byte(color.a);
    if (upright) {
        // Whole-pixel edges, so that neighbouring tiles meet without a gap or an overlap.
        int left = Round(c0.x), right = Round(c1.x), top = Round(c3.y), bottom = Round(c0.y);
        item.ax = left;
        item.ay = bottom;
        // Edges are stored in quarter pixels from the lower-left anchor, with up negative. Corners
        // at x 10.4 and 42.6 round to 10 and 43, so ex is 132; y 17.9 and 50.2 round to 18 and 50,
        // so fy is -128.
        item.key.ex = 4 * (right - left);
        item.key.fy = -4 * (bottom - top);
    } else {
        item.ax = Round(c0.x);
        item.ay = Round(c0.y);
        // A slanted quad keeps quarter-pixel edges, while its anchor is still a whole pixel, so
        // the same shape moved about can share one look.
        item.key.ex = Round((c1.x - c0.x) * 4), item.key.ey = Round((c1.y - c0.y) * 4);
        item.key.fx = Round((c3.x - c0.x) * 4), item.key.fy = Round((c3.y - c0.y) * 4);
    }
    // Rounding can leave no width: edges at 10.6 and 11.4 both become 11. The pushed slot is given
    // back.
    if (item.key.ex == 0 && item.key.ey == 0) {
        --_count;
        return;
    }
    // Free-box looks also depend on the units they are measured in.
    if (entry && (entry->natural.x <= 0 || entry->natural.y <= 0)) item.key.extra = Round(ppu * 4);
    // The key may come back changed, so the bounds below are taken from the chosen key and not
    // from the one asked for. The hidden list keeps the exact key.
    if (!_hidden) item.key = _cache->Choose(item.key);
    IntRect b = SpriteCache::Bounds(item.key);
    item.rect = {item.ax + b.x0, item.ay + b.y0, item.ax + b.x1, item.ay + b.y1};
    Finish(item, clip);
}

void FrameList::AddTiles(const Art::SpriteEntry& entry, FramePoint c0, FramePoint c1, FramePoint c3, Color color,
                         float ppu) {
    bool upright = std::abs(c0.y - c1.y) < 0.01f && std::abs(c0.x - c3.x) < 0.01f && c1.x > c0.x && c3.y < c0.y;
    // Rounded to whole pixels so that the copies can share one look, and at least 1 because it is
    // a divisor below. A tile of 0.5 units at 50.6 pixels per unit is 25 pixels.
    int tile = std::max(1, Round(entry.tile * ppu));
    // A slanted box is not repeated tile by tile; it becomes one look over the whole box.
    if (!upright) {
        AddLook(&entry, c0, c1, c3, color, ppu, {0, 0, _width, _height});
        return;
    }
    // One baked tile repeated over the box from its lower-left corner, the last row and column
    // cut short by the box.
    int left = Round(c0.x), right = Round(c1.x), top = Round(c3.y), bottom = Round(c0.y);
    IntRect clip = IntRect{left, top, right, bottom}.Intersect({0, 0, _width, _height});
    if (clip.Empty()) return;
    // Rounded up to cover the remainder: 110 pixels with tiles of 25 need 5 columns, and the clip
    // cuts the last to 10 pixels.
    int nx = static_cast<int>(std::ceil(static_cast<float>(right - left) / static_cast<float>(tile)));
    int ny = static_cast<int>(std::ceil(static_cast<float>(bottom - top) / static_cast<float>(tile)));
    // The tile's own units: it spans exactly `tile` pixels.
    float tilePpu = static_cast<float>(tile) / entry.tile;
    for (int j = 0; j < ny; ++j) {
        int ay = bottom - j * tile;
        // `ay` is the row's bottom edge, so the row covers ay - tile up to ay. Rows, and columns
        // below, that lie wholly outside the clip are skipped.
        if (ay <= clip.y0 || ay - tile >= clip.y1) continue;
        for (int i = 0; i < nx; ++i) {
            int ax = left + i * tile;
            if (ax >= clip.x1 || ax + tile <= clip.x0) continue;
            AddLook(&entry, {static_cast<float>(ax), static_cast<float>(ay)},
                    {static_cast<float>(ax + tile), static_cast<float>(ay)},
                    {static_cast<float>(ax), static_cast<float>(ay - tile)}, color, tilePpu, clip);
        }
    }
}

// ---- Layers ----------------------------------------------------------------------------------------

void FrameList::AddLayer(const UILayerDraw& layer, SpriteCache& cache) {
    const size_t first = _count;
    for (const UIDrawItem& item : layer.items) {
        if (item.color.a <= 0) continue;
        // An item's image goes in before its text, so the text lies on top.
        if (item.image) AddImage(item);
        if (item.text) AddText(item, cache);
    }
    // Can be true only in the hidden list, for a layer whose canvas object is itself active. It is
    // set after Finish, so it takes no part in the items' hashes.
    const bool shown = _hidden && layer.canvas->gameObject().ActiveSelf();
    for (size_t i = first; i < _count; ++i) _items[i].shown = shown;
}

void FrameList::AddImage(const UIDrawItem& item) {
    // Layer rectangles have their origin at the lower left with y up, so the top-left corner is at
    // y plus height.
    FramePoint tl = ToTarget(item.rect.x, item.rect.y + item.rect.height);
    float w = item.rect.width * _scale, h = item.rect.height * _scale;
    if (w < 0.5f || h < 0.5f) return;
    const Image& image = *item.image;
    float ppu = item.scale * _scale;  // buffer pixels per layer unit
    if (image.sprite.empty()) {
        IntRect r{Round(tl.x), Round(tl.y), Round(tl.x + w), Round(tl.y + h)};
        if (image.cornerRadius <= 0) {
            AddFill(r, item.color);
            return;
        }
        const int radius = Round(image.cornerRadius * ppu * 4);  // quarter pixels
        // Lists the part of a rounded box of width x height that falls in `clip`, with the box's
        // top-left corner at ax, ay. The height is positive here because the box hangs down from
        // its anchor.
        auto piece = [&](int width, int height, int ax, int ay, const IntRect& clip) {
            DrawItem& d = Push();
            d.kind = DrawItem::SPRITE;
            d.key.source = SpriteKey::ROUNDED_RECT;
            d.key.ex = 4 * width;
            d.key.fy = 4 * height;
            d.key.extra = radius;
            d.key.tint = Rgb(item.color);
            d.opacity = Byte(item.color.a);
            if (!_hidden) d.key = _cache->Choose(d.key);
            d.ax = ax;
            d.ay = ay;
            d.rect = clip;
            Finish(d, clip);
        };
        // A large box (a panel, a card) is its rim and a plain fill: the rim's rows are those of a
        // box as wide and `side` tall, its columns those of one as tall and `side` wide, and
        // within `rim` of no edge every pixel is the colour itself, so the same pixels come from
        // two thin looks instead of one the size of the box.
        const int rim = (radius + 3) / 4 + 2, side = 2 * rim + 1;
        // These whole-pixel sizes hide the float w and h of the outer scope.
        const int w = r.Width(), h = r.Height();
        // Splits only when it saves enough pixels. With a side of 41, a 400 x 300 box has 120000
        // pixels against a limit of 114800 and is split; a 200 x 200 one has 40000 against 65600
        // and stays whole.
        if (w <= 2 * side || h <= 2 * side || static_cast<long long>(w) * h < 4LL * side * (w + h)) {
            piece(w, h, r.x0, r.y0, r);
            return;
        }
        // The four pieces and the fill must not overlap, or a translucent colour would be laid
        // twice there. The bottom and right looks are anchored `side` back from their edge, so
        // that their far rims land on it.
        piece(w, side, r.x0, r.y0, {r.x0, r.y0, r.x1, r.y0 + rim});
        piece(w, side, r.x0, r.y1 - side, {r.x0, r.y1 - rim, r.x1, r.y1});
        piece(side, h, r.x0, r.y0, {r.x0, r.y0 + rim, r.x0 + rim, r.y1 - rim});
        piece(side, h, r.x1 - side, r.y0, {r.x1 - rim, r.y0 + rim, r.x1, r.y1 - rim});
        AddFill({r.x0 + rim, r.y0 + rim, r.x1 - rim, r.y1 - rim}, item.color);
        return;
    }
    const Art::SpriteEntry* entry = Find(image.sprite);
    float x = tl.x, y = tl.y;
    if (entry && image.preserveAspect && entry->natural.x > 0 && entry->natural.y > 0) {
        float aspect = entry->natural.x / entry->natural.y;
        // Fits the picture inside the box and centres it: a 2 to 1 sprite in a 100 x 100 box
        // becomes 100 x 50, moved down by 25.
        float fw = std::min(w, h * aspect), fh = fw / aspect;
        x += (w - fw) * 0.5f;
        y += (h - fh) * 0.5f;
        w = fw;
        h = fh;
    }
    // Free-box interface sprites are measured in hundreds of layer pixels.
    float unit = ppu * 100.0f;
    AddQuad(image.sprite, {x, y + h}, {x + w, y + h}, {x, y}, item.color, unit, {w / unit, h / unit});
}

void FrameList::AddText(const UIDrawItem& item, SpriteCache& cache) {
    const Text& text = *item.text;
    if (text.text.empty()) return;
    float ppu = item.scale * _scale;
    FramePoint tl = ToTarget(item.rect.x, item.rect.y + item.rect.height);
    float rw = item.rect.width * _scale, rh = item.rect.height * _scale;
    // The upper limit also keeps the size below bit 16 of the key, where the bold flag starts.
    int pixels = std::clamp(Round(text.fontSize * ppu), 4, 512);
    int wrap = text.wrap ? std::max(1, static_cast<int>(rw)) : 0;
    SpriteKey key;
    key.source = SpriteKey::TEXT;
    key.content = HashText(text.text);
    // Alignment counts along rows of three: 5 is column 2 (right) and row 1 (middle).
    int column = static_cast<int>(text.alignment) % 3;  // left, centre, right
    // Wrapped lines line up with each other as the text does with its box.
    key.extra = static_cast<int64_t>(pixels) | static_cast<int64_t>(text.bold ? 1 : 0) << 16 |
                static_cast<int64_t>(wrap ? column : 0) << 17 | static_cast<int64_t>(wrap) << 19;
    // The untinted look places the text; only what is drawn (its tints) counts as drawn.
    const BakedSprite* baked = cache.Measure(key, &text.text, !_hidden && _bakeTexts);
    if (!baked && !_hidden && !_bakeTexts) {
        // Notes where in the list the text belongs, for AddTextsLeftOut to insert it there.
        _textsLeft.emplace_back(_count, &item);
        return;
    }
    // The budget is checked before baking and charged afterwards, so the last text baked may
    // overrun it.
    if (!baked && _hidden && _textBudget > 0) {
        baked = cache.Measure(key, &text.text, true);
        if (baked) _textBudget -= static_cast<long long>(baked->width) * baked->height;
    }
    _textsLeftOut = _textsLeftOut || (!baked && _hidden);
    if (!baked) return;
    int row = static_cast<int>(text.alignment) / 3;     // upper, middle, lower
    // Column 0, 1 or 2 takes none, half or all of the spare width: an 80 pixel text in a 200 pixel
    // box starts at 0, 60 or 120. Text wider than its box sticks out to the left when centred or
    // right-aligned.
    float x = tl.x + (rw - static_cast<float>(baked->width)) * 0.5f * static_cast<float>(column);
    float y = tl.y + (rh - static_cast<float>(baked->height)) * 0.5f * static_cast<float>(row);
    // In effect no clip but the frame's. The limits are halved so that even the box's width still
    // fits an int.
    IntRect box{INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2};
    if (text.keepLastLines && static_cast<float>(baked->height) > rh) {
        // Too tall a text is set on the box's bottom edge and clipped to the box, so its first
        // lines are the ones cut off.
        y = tl.y + rh - static_cast<float>(baked->height);
        box = {Round(tl.x), Round(tl.y), Round(tl.x + rw), Round(tl.y + rh)};
    }
    auto place = [&](Color c, float dx, float dy) {
        DrawItem& d = Push();
        d.kind = DrawItem::SPRITE;
        d.key = key;
        d.key.tint = Rgb(c);
        // Points at the component's own string, which must stay alive and unchanged while the list
        // is in use.
        d.text = &text.text;
        d.opacity = Byte(c.a);
        d.ax = Round(x + dx);
        d.ay = Round(y + dy);
        d.rect = {d.ax, d.ay, d.ax + baked->width, d.ay + baked->height};
        Finish(d, box);
    };
    if (text.shadowColor.a > 0) {
        Color sc = text.shadowColor;
        // The shadow fades along with its text. It is placed first so that it lies underneath.
        sc.a *= item.color.a;
        // Layer units point up; buffer pixels point down.
        place(sc, text.shadowOffset.x * ppu, -text.shadowOffset.y * ppu);
    }
    place(item.color, 0, 0);
}

} // namespace Engine::Frame
