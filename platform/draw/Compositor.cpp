// Composing a frame: list, compare, redraw the changed rectangles.
#include "platform/draw/Compositor.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Runtime.h"

namespace Engine::Frame {

namespace {
// Pixels of looks painted a frame for the world under the loading cover.
constexpr long long COVERED_PAINT_BUDGET = 300000;
constexpr double CACHE_BUDGET_1080X2400 = 11.0 * 1024 * 1024;
// Rows drawn together: every layer is laid over a band of rows while the band is still in the
// processor's cache, instead of each layer going over the whole area through memory in turn.
constexpr int STRIP_ROWS = 32;

template <class Draw>
void InStrips(const IntRect& area, Draw draw) {
    for (int y = area.y0; y < area.y1; y += STRIP_ROWS) draw(IntRect{area.x0, y, area.x1, std::min(area.y1, y + STRIP_ROWS)});
}
// The most pixels a look may paint on the first frame.
constexpr long long FIRST_FRAME_LOOK_PIXELS = 40000;
} // namespace

Compositor::Compositor() : _cache(&_text) {}

void Compositor::FrameSize(const Runtime& runtime, int outW, int outH, int& w, int& h) {
    float renderScale = std::clamp(runtime.CurrentQuality().renderScale, 0.25f, 1.0f);
    outW = std::max(outW, 1);
    outH = std::max(outH, 1);
    w = std::max(1, static_cast<int>(std::ceil(static_cast<float>(outW) * renderScale - 1e-3f)));
    h = std::max(1, static_cast<int>(std::ceil(static_cast<float>(outH) * renderScale - 1e-3f)));
}

bool Compositor::Compose(const Runtime& runtime, int outW, int outH, FrameTarget* target) {
    const QualityLevel& quality = runtime.CurrentQuality();
    int w = 1, h = 1;
    FrameSize(runtime, outW, outH, w, h);
    outW = std::max(outW, 1);
    outH = std::max(outH, 1);
    if (w != _width || h != _height) {
        _width = w;
        _height = h;
        // The baked looks' budget grows with the frame: 11 MiB at a 1080x2400 phone.
        double area = static_cast<double>(w) * static_cast<double>(h) / (1080.0 * 2400.0);
        _cache.SetBudget(static_cast<size_t>(CACHE_BUDGET_1080X2400 * area));
        _world = PixelBuffer{};  // made when the world is first drawn (not under a first cover)
    }
    if (target) {
        if (!_buffer.pixels.empty()) _buffer = PixelBuffer{};  // the target keeps the frame
    } else if (_buffer.width != w || _buffer.height != h) {
        // Not filled: the whole frame is redrawn below, and every pixel of a strip is written
        // (what no opaque look hides gets black or the world's copy first), so a fill would
        // only be painted over.
        _buffer.ResizeUnfilled(w, h);
        _tiles.Invalidate();
    }
    float fit = runtime.screenWidth > 0 ? static_cast<float>(outW) / static_cast<float>(runtime.screenWidth) : 1.0f;
    float scale = fit * static_cast<float>(w) / static_cast<float>(outW);

    ++_frames;
    _groupComposed = 0;
    // The first frame is presented as soon as it is drawn, and it is a cover over the whole
    // screen (the loading cover) with a few texts on it: the texts under the cover are baked as
    // the next frame lists them, not on this one.
    _list.Build(runtime, scale, w, h, quality.shadows, _cache, _frames > 1);
    if (_frames == 1) {
        const DrawItem* cover = TopCover(_list.begin(), _list.end(), IntRect{0, 0, w, h});
        _list.AddTextsLeftOut(cover ? static_cast<size_t>(cover - _list.begin()) + 1 : 0, _cache);
    }
    // The first frame is presented as soon as it is drawn: a large picture it would paint (the
    // loading cover's logo) is left out of it and painted as the next frame draws it, while
    // the cover shows and nothing on it moves.
    if (_frames == 1 && _cache.PassingSizes()) {
        for (const DrawItem* it = _list.WorldEnd(); it != _list.end(); ++it) {
            if (it->kind == DrawItem::SPRITE && it->key.source == SpriteKey::SPRITE &&
                _cache.PaintCost(it->key) > FIRST_FRAME_LOOK_PIXELS)
                _list.LeaveOut(it);
        }
    }
    _tiles.Begin(w, h);
    if (_keepWorld) _worldTiles.Begin(w, h);
    if (!_tracking) {
        _tiles.Invalidate();
        _worldTiles.Invalidate();
    }
    bool grouped = false;
    for (const DrawItem* it = _list.begin(); it != _list.end(); ++it) {
        if (_keepWorld && it < _list.WorldEnd()) _worldTiles.Add(it->rect, it->hash);
        // A look on screen is kept even while nothing redraws it, so that the frame that next
        // uncovers or redraws it copies it instead of painting it again.
        if (it->kind == DrawItem::SPRITE) _cache.Touch(it->key);
        if (it->kind != DrawItem::GROUP) {
            _tiles.Add(it->rect, it->hash);
            continue;
        }
        // A group changes the pixels its members cover, not the whole box around them.
        grouped = true;
        for (const DrawItem* m = _list.MembersBegin(*it); m != _list.MembersEnd(*it); ++m) {
            _tiles.Add(m->rect, m->hash * 0x100000001B3ull ^ it->opacity);
            if (m->kind == DrawItem::SPRITE) _cache.Touch(m->key);
        }
    }
    // Kept for a while after a layer changes too: made ahead of a fade (see PrepareHiddenScreens).
    if (!grouped && _shownFrames == 0 && !_group.rows.empty()) _group = GroupLook{};
    _tiles.Finish(_dirty);
    if (_keepWorld) _worldTiles.Finish(_worldDirty);
    else _worldDirty.clear();

    // When to paint the sizes waiting to be painted is decided from the list alone (an opaque
    // fill over everything, e.g. the loading cover; a list the same as the last frame's), never
    // from what happens to be baked or redrawn, so every compositor bakes alike.
    bool hidden = false;
    IntRect all{0, 0, w, h};
    // Above the world: the camera's background fill covers everything too, but hides nothing.
    for (const DrawItem* it = _list.WorldEnd(); it != _list.end(); ++it) {
        hidden = hidden || (it->kind == DrawItem::FILL && Covers(*it, all));
    }
    // What a cover hides is drawn when it shows, except under the loading cover (after the
    // first frame, which is presented as soon as it is drawn): there the new world's looks are
    // painted a share a frame, so that the frames the cover lifts over only copy them instead
    // of painting the whole level on a frame the player sees.
    bool prepareWorld = hidden && _frames > 1;
    bool worldPainted = !prepareWorld || PaintWorldLooks();
    _paintingWorld = !worldPainted;
    // Unless SetWorldBuffer asked for one, no buffer of the world's own is kept (it would be a
    // second frame's worth of memory): what moves over the world redraws the world's layers
    // under it from their baked looks. With one, the world's changed parts are drawn into it
    // first, and the frame lays what lies over the world over a copy of it.
    if (!_dirty.empty() || !_worldDirty.empty()) NoteOpaqueItems();
    for (const IntRect& area : _worldDirty) {
        // Hidden now: drawn when it shows, or, under the loading cover, once its looks are
        // painted, so that the frame the cover starts to lift only copies it.
        if (Hidden(area, _list.WorldEnd(), _list.end()) &&
            (!prepareWorld || PaintCost(area, _list.begin(), _list.WorldEnd()) > 0)) {
            _worldTiles.Forget(area);
            continue;
        }
        if (_world.width != w || _world.height != h) _world.Resize(w, h);
        InStrips(area, [&](const IntRect& strip) { DrawStrip(_world, strip, _list.begin(), _list.WorldEnd(), nullptr); });
    }
    _drawnPixels = 0;
    for (const IntRect& area : _dirty) {
        _drawnPixels += area.Area();
        if (!target) {
            DrawFrame(_buffer, area);
            continue;
        }
        PixelTarget dst = target->Open(area);
        if (dst.origin) DrawFrame(dst, area);
        target->Close();
    }
    _covered = hidden;
    uint64_t signature = 0;
    for (const DrawItem& item : _list) signature = signature * 0x100000001B3ull ^ item.hash;
    bool still = signature == _signature;
    _signature = signature;
    // The waiting screens' looks are painted once the world's are: one look is painted ahead
    // at a time.
    bool layersChanged = _list.Layers() != _layers;
    _layers = _list.Layers();
    PrepareHiddenScreens(runtime, scale, hidden && worldPainted, still && !hidden, layersChanged);
    using Moment = SpriteCache::Moment;
    // Once the world under a cover is painted, the waiting screens have the hidden frame's band:
    // the sizes waiting to be painted (of what the cover hides) get a busy frame's, so the two
    // together keep a frame the player may see (a full-screen ad's backdrop) short.
    Moment moment = hidden ? (worldPainted ? Moment::BUSY : Moment::HIDDEN) : still ? Moment::STILL : Moment::BUSY;
    _cache.BakeQueued(moment);
    _cache.EndFrame(hidden);
    return !_dirty.empty();
}

void Compositor::SetPixelOrder(PixelOrder order) {
    if (order == _cache.Order()) return;
    _cache.SetOrder(order);
    _tiles.Invalidate();
    _worldTiles.Invalidate();
}

void Compositor::SetWorldBuffer(bool on) {
    if (on == _keepWorld) return;
    _keepWorld = on;
    _world = PixelBuffer{};
    _worldTiles.Invalidate();
}

IntRect Compositor::DirtyBounds() const {
    IntRect all;
    for (const IntRect& r : _dirty) all = all.Union(r);
    return all;
}

const DrawItem* Compositor::TopCover(const DrawItem* begin, const DrawItem* end, const IntRect& area) const {
    for (const DrawItem* it = end; it != begin;) {
        --it;
        if (Covers(*it, area)) return it;
    }
    return nullptr;
}

bool Compositor::Covers(const DrawItem& item, const IntRect& area) const {
    if (!item.rect.Contains(area) || item.opacity != 255 || item.kind == DrawItem::GROUP) return false;
    if (item.kind == DrawItem::FILL) return (item.color >> 24) == 255;
    return _cache.KnownOpaque(item.key);
}

void Compositor::PrepareHiddenScreens(const Runtime& runtime, float scale, bool covered, bool still,
                                      bool layersChanged) {
    // The screens waiting to be shown (completed, failed, the play display, a full-screen ad)
    // are painted on frames a full-screen cover hides anyway (the loading cover), and kept while
    // they wait, so that the frame they appear on copies them (or, while they grow in,
    // resamples them) instead of painting them. A band of rows a frame, so that no frame of the
    // cover's fade stalls, and none on the first frame, which is presented as soon as it is
    // drawn.
    constexpr long long PREPARE_BUDGET = 120000;  // pixels a frame
    // On a frame the player sees, a screen that may come up soon and is not painted yet (one
    // only prepared once the level is over, or one whose looks gave their room to others) gets a
    // band of two milliseconds or so on a still frame (one that changed nothing: no slide, fade
    // or burst waits for it) that paints no other look whole: enough for the full-screen ad
    // within the second the completed screen shows before "next" can be pressed. Under a cover
    // whose world is still being painted, the world has the frame's band.
    constexpr long long VISIBLE_BUDGET = 40000;
    // While nothing is left to paint they are only kept from being dropped, which a visit now
    // and then does (the cache keeps a look a couple of seconds, and a prepared look until the
    // next visit unless the budget needs its room).
    constexpr long long KEEP_VISIT = 30;  // frames
    // A screen shown but not seen yet (the completed screen's card waits a beat, then fades
    // in) gets that band on every frame for a second after a layer is shown or hidden, still or
    // not, from the frame after: what it shows may be known only as it is shown (a level's
    // moves), and the frame it first appears on should only copy its looks. Only its own looks
    // are begun on such a frame.
    constexpr long long SHOWN_FRAMES = 60;
    covered = covered && _frames > 1;
    bool paintWaiting = covered || (_hiddenUnpainted && still && !_cache.ChoseUnprepared());
    bool paintShown = _shownUnpainted && !layersChanged && _shownFrames > 0 && !_cache.ChoseUnprepared();
    if (layersChanged) _shownUnpainted = true, _shownFrames = SHOWN_FRAMES;
    _shownFrames = std::max(0LL, _shownFrames - 1);
    bool paint = paintWaiting || paintShown;
    if (!paint && _frames % KEEP_VISIT != 0) return;
    // A screen shown but not seen gets less a frame, shared by its texts and its other looks:
    // the frames of its beat are busy (a win's burst), and its looks are few and small.
    constexpr long long SHOWN_BUDGET = 8000;
    long long budget = covered ? PREPARE_BUDGET : paintWaiting ? VISIBLE_BUDGET : paint ? SHOWN_BUDGET : 0;
    // Only the screens shown but not seen are listed on a frame that paints just them (the
    // visits now and then list all, which keeps the others' looks).
    bool shownOnly = !paintWaiting && _frames % KEEP_VISIT != 0;
    _hidden.BuildHidden(runtime, scale, _width, _height, budget, _cache, shownOnly, &_list);
    // (A visit that lists the unseen screens alone says nothing of the others.)
    if (!shownOnly) _hiddenUnpainted = _hidden.TextsLeftOut();
    _shownUnpainted = _hidden.ShownTextsLeftOut();
    // What waits never pushes out what a frame shows or another waiting screen's looks: a look
    // is begun only while the budget has room for it beside those.
    long long room = static_cast<long long>(_cache.Budget()) - static_cast<long long>(_cache.KeptBytes());
    // A screen shown already but not seen yet (a full-screen ad whose card fades in) may take the
    // room of looks that only wait.
    long long shownRoom = static_cast<long long>(_cache.Budget()) - static_cast<long long>(_cache.KeptBytes(false));
    // Every look listed, a group's members with the rest, topmost first.
    auto eachLook = [&](auto&& f) {
        for (const DrawItem* it = _hidden.end(); it != _hidden.begin();) {
            const DrawItem& item = *--it;
            if (item.kind == DrawItem::SPRITE) f(item);
            if (item.kind != DrawItem::GROUP) continue;
            for (const DrawItem* m = _hidden.MembersEnd(item); m != _hidden.MembersBegin(item);) {
                if ((--m)->kind == DrawItem::SPRITE) f(*m);
            }
        }
    };
    // A look left half painted is carried on first, whatever is listed above it: beginning
    // another would start it over.
    const DrawItem* painting = nullptr;
    eachLook([&](const DrawItem& item) {
        if (!painting && _cache.Painting(item.key)) painting = &item;
    });
    // One the world's painter left half done is its own to finish: none is begun meanwhile.
    for (const DrawItem* it = _list.begin(); _paintingWorld && !painting && it != _list.WorldEnd(); ++it) {
        if (it->kind == DrawItem::SPRITE && _cache.Painting(it->key)) budget = 0;
    }
    auto prepare = [&](const DrawItem& item) {
        bool bake = false;
        // Ready but not baked: dropped over budget while it waited, so painted again.
        bool missing = !_cache.Baked(item.key) || (item.key.source != SpriteKey::TEXT && !_cache.Ready(item.key));
        // A text's key has no box: its listed rectangle is the size of its look.
        long long area = item.key.source == SpriteKey::TEXT ? item.rect.Area() : SpriteCache::Bounds(item.key).Area();
        long long bytes = static_cast<long long>(_cache.LikelyBytes(item.key, static_cast<size_t>(area)));
        bool fits = _cache.Painting(item.key) || bytes <= (item.shown ? shownRoom : room);
        if (missing && fits && !_cache.Painting(item.key)) room -= bytes, shownRoom -= bytes;
        _hiddenUnpainted = _hiddenUnpainted || (missing && fits);
        _shownUnpainted = _shownUnpainted || (item.unseen && missing && fits);
        if (budget > 0 && missing && fits && (paintWaiting || item.unseen || _cache.Painting(item.key))) {
            if (item.key.source == SpriteKey::TEXT) budget -= area;
            bake = _cache.PaintAhead(item.key, budget);  // then made in its tint at once
            if (!bake) budget = 0;  // carried on next frame, before any other look is begun
        }
        // A screen shown already keeps its looks longer than those that only wait, so that over
        // budget the waiting ones go first.
        _cache.Prepare(item.key, item.text, bake, item.shown ? 2 * KEEP_VISIT : KEEP_VISIT);
    };
    if (painting) prepare(*painting);
    // Topmost first: of the screens that may come up, the one over the others shows first (the
    // full-screen ad over the next level's cover).
    eachLook([&](const DrawItem& item) {
        if (&item != painting) prepare(item);
    });
    // The picture of a card that fades in as one is made once its looks are, a band of rows a
    // frame, so that the frame the fade begins on only lays it over the screen.
    constexpr long long GROUP_AHEAD_PIXELS = 100000;
    for (const DrawItem& item : _hidden) {
        if (item.kind != DrawItem::GROUP || !item.unseen) continue;
        bool ready = true;
        for (const DrawItem* m = _hidden.MembersBegin(item); ready && m != _hidden.MembersEnd(item); ++m) {
            if (m->kind != DrawItem::SPRITE) continue;
            SpriteKey plain = m->key;
            plain.tint = 0xFFFFFF;
            ready = _cache.PaintCost(m->key) == 0 &&
                    (m->key.source != SpriteKey::TEXT || _cache.Baked(m->key) || _cache.Baked(plain));
        }
        if (!ready || !ComposeGroup(_hidden, item, paintShown ? GROUP_AHEAD_PIXELS : 0)) _shownUnpainted = true;
    }
}

bool Compositor::PaintWorldLooks() {
    long long budget = COVERED_PAINT_BUDGET;
    // In list order, one look at a time: a look left half painted is carried on next frame.
    // Once painted, the item's own look (a tint or stand-in of it) is made at once: that is
    // what the frame keeps, while the painted look it came from may be dropped over budget.
    for (const DrawItem* it = _list.begin(); it != _list.WorldEnd() && budget > 0; ++it) {
        if (it->kind != DrawItem::SPRITE || _cache.PaintCost(it->key) == 0) continue;
        if (!_cache.PaintAhead(it->key, budget)) return false;
        _cache.Get(it->key, it->text);
    }
    for (const DrawItem* it = _list.begin(); it != _list.WorldEnd(); ++it) {
        if (it->kind == DrawItem::SPRITE && _cache.PaintCost(it->key) > 0) return false;
    }
    return true;
}

void Compositor::NoteOpaqueItems() {
    _cores.assign(_list.Size(), IntRect{});
    for (const DrawItem* it = _list.begin(); it != _list.end(); ++it) {
        if (it->opacity != 255 || it->kind == DrawItem::GROUP) continue;
        IntRect& core = _cores[static_cast<size_t>(it - _list.begin())];
        if (it->kind == DrawItem::FILL) {
            if ((it->color >> 24) == 255) core = it->rect;
        } else if (const BakedSprite* look = _cache.Find(it->key); look && look->Held()) {
            int x = it->ax + look->x, y = it->ay + look->y;
            core = IntRect{look->core.x0 + x, look->core.y0 + y, look->core.x1 + x, look->core.y1 + y}.Intersect(it->rect);
        }
    }
}

namespace {
// The columns of a strip hidden over all its rows, as spans kept sorted and apart (spans that
// meet are merged). Past MAX spans a new one is not noted: what it hides is then drawn and
// drawn over, never left out wrongly.
struct HiddenColumns {
    static constexpr int MAX = 16;
    int from[MAX], to[MAX];
    int count = 0;

    bool Hide(int a, int b) const {
        for (int k = 0; k < count; ++k)
            if (from[k] <= a && to[k] >= b) return true;
        return false;
    }
    void Add(int a, int b) {
        if (a >= b) return;
        int keep = 0;
        for (int k = 0; k < count; ++k) {
            if (from[k] <= b && to[k] >= a) {
                a = std::min(a, from[k]);
                b = std::max(b, to[k]);
            } else {
                from[keep] = from[k];
                to[keep++] = to[k];
            }
        }
        count = keep;
        if (count == MAX) return;
        int at = count++;
        for (; at > 0 && from[at - 1] > a; --at) {
            from[at] = from[at - 1];
            to[at] = to[at - 1];
        }
        from[at] = a;
        to[at] = b;
    }
    // Calls f(x0, x1) for each part of [a, b) not hidden.
    template <class F>
    void EachGap(int a, int b, F f) const {
        for (int k = 0; k < count && a < b; ++k) {
            if (to[k] <= a) continue;
            if (from[k] >= b) break;
            if (from[k] > a) f(a, from[k]);
            a = to[k];
        }
        if (a < b) f(a, b);
    }
};
} // namespace

void Compositor::DrawFrame(const PixelTarget& dst, const IntRect& area) {
    if (_keepWorld && (_world.width != _width || _world.height != _height)) _world.Resize(_width, _height);
    InStrips(area, [&](const IntRect& strip) {
        if (_keepWorld) DrawStrip(dst, strip, _list.WorldEnd(), _list.end(), &_world);
        else DrawStrip(dst, strip, _list.begin(), _list.end(), nullptr);
    });
}

bool Compositor::Hidden(const IntRect& area, const DrawItem* begin, const DrawItem* end) const {
    HiddenColumns hidden;
    for (const DrawItem* it = begin; it != end; ++it) {
        const IntRect& core = _cores[static_cast<size_t>(it - _list.begin())];
        if (core.y0 <= area.y0 && core.y1 >= area.y1) hidden.Add(std::max(core.x0, area.x0), std::min(core.x1, area.x1));
    }
    return hidden.Hide(area.x0, area.x1);
}

long long Compositor::PaintCost(const IntRect& area, const DrawItem* begin, const DrawItem* end) const {
    long long cost = 0;
    for (const DrawItem* it = begin; it != end; ++it) {
        if (it->kind == DrawItem::SPRITE && !it->rect.Intersect(area).Empty()) cost += _cache.PaintCost(it->key);
    }
    return cost;
}

void Compositor::DrawStrip(const PixelTarget& dst, const IntRect& area, const DrawItem* begin, const DrawItem* end,
                           const PixelBuffer* under) {
    // What lies under opaque things over all the strip's rows is never seen: from the top down,
    // each item's columns not hidden by the opaque part of one above it are noted, down to where
    // the strip is hidden whole; then those are drawn from the bottom up. Every pixel of the
    // area is written: the target's pixels are not relied on.
    _visible.clear();
    HiddenColumns hidden;
    for (const DrawItem* it = end; it != begin && !hidden.Hide(area.x0, area.x1);) {
        --it;
        IntRect r = it->rect.Intersect(area);
        if (r.Empty() || it->opacity == 0) continue;
        hidden.EachGap(r.x0, r.x1, [&](int a, int b) { _visible.push_back({it, a, b}); });
        const IntRect& core = _cores[static_cast<size_t>(it - _list.begin())];
        if (core.y0 <= area.y0 && core.y1 >= area.y1) hidden.Add(std::max(core.x0, area.x0), std::min(core.x1, area.x1));
    }
    hidden.EachGap(area.x0, area.x1, [&](int a, int b) {
        if (!under) {
            FillRect(dst, {a, area.y0, b, area.y1}, 0xFF000000u);
            return;
        }
        for (int y = area.y0; y < area.y1; ++y) std::copy(under->Row(y) + a, under->Row(y) + b, dst.At(a, y));
    });
    for (size_t i = _visible.size(); i-- > 0;) {
        const Visible& v = _visible[i];
        DrawItems(dst, {v.x0, area.y0, v.x1, area.y1}, v.item, v.item + 1);
    }
}

void Compositor::DrawItems(const PixelTarget& dst, const IntRect& area, const DrawItem* begin, const DrawItem* end) {
    for (const DrawItem* it = begin; it != end; ++it) {
        IntRect r = it->rect.Intersect(area);
        if (r.Empty() || it->opacity == 0) continue;
        if (it->kind == DrawItem::FILL) {
            FillRect(dst, r, InOrder(it->color, _cache.Order()));
            continue;
        }
        if (it->kind == DrawItem::GROUP) {
            DrawGroup(dst, r, *it);
            continue;
        }
        const BakedSprite* look = _cache.Get(it->key, it->text);
        if (!look) continue;
        if (look->Indexed()) {
            BlitIndexed(dst, r, look->indices.data(), look->palette.data(), look->width, look->height, it->ax + look->x,
                        it->ay + look->y, it->opacity, look->opaque);
        } else {
            Blit(dst, r, look->pixels.data(), look->width, look->height, it->ax + look->x, it->ay + look->y, it->opacity,
                 look->opaque);
        }
    }
}

bool Compositor::ComposeGroup(const FrameList& list, const DrawItem& group, long long pixels) {
    const IntRect& r = group.rect;
    const int w = r.Width();
    if (_group.rows.empty() || _group.content != group.key.content || _group.rect != r) {
        _group = GroupLook{};
        _group.content = group.key.content;
        _group.rect = r;
        // Room for the members' extent on each row, so that the kept rows are stored in one go.
        size_t room = 0;
        for (int y = r.y0; y < r.y1; ++y) {
            int x0 = r.x1, x1 = r.x0;
            for (const DrawItem* m = list.MembersBegin(group); m != list.MembersEnd(group); ++m) {
                if (y >= m->rect.y0 && y < m->rect.y1) x0 = std::min(x0, m->rect.x0), x1 = std::max(x1, m->rect.x1);
            }
            room += static_cast<size_t>(std::max(0, x1 - x0));
        }
        _group.pixels.reserve(room);
        _group.rows.reserve(static_cast<size_t>(r.Height()));
    }
    // Composed a band of rows at a time, and of each row only the part from its first pixel that
    // is not clear to its last is kept: most of the box around a card and what comes with it is
    // clear.
    std::vector<uint32_t> band;
    while (static_cast<int>(_group.rows.size()) < r.Height() && pixels != 0) {
        int y0 = r.y0 + static_cast<int>(_group.rows.size());
        IntRect strip{r.x0, y0, r.x1, std::min(r.y1, y0 + STRIP_ROWS)};
        band.assign(static_cast<size_t>(w) * static_cast<size_t>(strip.Height()), 0u);
        DrawItems(PixelTarget(band.data(), w, strip), strip, list.MembersBegin(group), list.MembersEnd(group));
        for (int y = strip.y0; y < strip.y1; ++y) {
            const uint32_t* row = band.data() + static_cast<size_t>(y - strip.y0) * static_cast<size_t>(w);
            int x0 = 0, x1 = w;
            while (x0 < x1 && (row[x0] >> 24) == 0) ++x0;
            while (x1 > x0 && (row[x1 - 1] >> 24) == 0) --x1;
            _group.rows.push_back({x0, x1, _group.pixels.size()});
            _group.pixels.insert(_group.pixels.end(), row + x0, row + x1);
        }
        _groupComposed += strip.Area();
        if (pixels > 0) pixels = std::max(0LL, pixels - strip.Area());
    }
    return static_cast<int>(_group.rows.size()) == r.Height();
}

void Compositor::DrawGroup(const PixelTarget& dst, const IntRect& area, const DrawItem& group) {
    ComposeGroup(_list, group, -1);
    const IntRect& g = _group.rect;
    for (int y = std::max(area.y0, g.y0); y < std::min(area.y1, g.y1); ++y) {
        const GroupLook::Row& row = _group.rows[static_cast<size_t>(y - g.y0)];
        IntRect span{std::max(area.x0, g.x0 + row.x0), y, std::min(area.x1, g.x0 + row.x1), y + 1};
        if (!span.Empty())
            Blit(dst, span, _group.pixels.data() + row.at, row.x1 - row.x0, 1, g.x0 + row.x0, y, group.opacity, false);
    }
}

} // namespace Engine::Frame
