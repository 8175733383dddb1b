// Baking and keeping sprite looks.
#include "platform/draw/SpriteCache.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/draw/SpriteArt.h"
#include "platform/draw/TextRaster.h"

namespace Engine::Frame {

const BakedSprite* SpriteCache::Touch(const SpriteKey& key) {
    auto it = _baked.find(key);
    if (it == _baked.end()) return nullptr;
    it->second->lastUsed = it->second->shown = _frame;
    KeepUntinted(key);
    return it->second->width > 0 ? it->second.get() : nullptr;
}

bool SpriteCache::AnotherTintShown(const SpriteKey& key) const {
    for (const auto& [k, look] : _baked) {
        // The same look at its exact size in another tint: the key but for its tint and passing size.
        SpriteKey same = k;
        same.tint = key.tint;
        same.passing = key.passing;
        if (k.tint != key.tint && !k.passing && same == key && look->shown >= 0 &&
            look->shown >= _frame - KEEP_RECENT_FRAMES && look->shown < _frame)
            return true;
    }
    return false;
}

void SpriteCache::KeepUntinted(const SpriteKey& key) {
    if (key.tint == 0xFFFFFF) return;
    SpriteKey plain = key;
    plain.tint = 0xFFFFFF;
    auto it = _baked.find(plain);
    if (it == _baked.end() || !it->second->tintSource) return;
    it->second->lastUsed = std::max(it->second->lastUsed, _frame);
    it->second->shown = std::max(it->second->shown, _frame);
}

namespace {

constexpr long long KEEP_FRAMES = 120;
constexpr long long KEEP_SOURCE_FRAMES = 30;
constexpr long long QUEUE_PATIENCE_FRAMES = 60;

constexpr int MAX_SIDE = 4096;
// The largest untinted look kept for tints shown in turn (a control's, not a panel's).
constexpr long long MAX_KEPT_SOURCE_PIXELS = 65536;

inline uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h * 0xFF51AFD7ED558CCDull;
}

// Multiplies the colour channels of premultiplied pixels by an RGB tint.
void Tint(std::vector<uint32_t>& px, uint32_t tint) {
    // Each channel's 256 products worked out once, already in place: a pixel is three lookups.
    uint32_t r[256], g[256], b[256];
    for (uint32_t c = 0; c < 256; ++c) {
        r[c] = (c * ((tint >> 16) & 0xFF) + 127u) / 255u << 16;
        g[c] = (c * ((tint >> 8) & 0xFF) + 127u) / 255u << 8;
        b[c] = (c * (tint & 0xFF) + 127u) / 255u;
    }
    for (uint32_t& p : px) p = (p & 0xFF000000u) | r[(p >> 16) & 0xFF] | g[(p >> 8) & 0xFF] | b[p & 0xFF];
}

// A look's pixels tinted: an indexed look's palette alone, the same pixels for a fraction of the
// work.
void Tint(BakedSprite& look, uint32_t tint) { Tint(look.Indexed() ? look.palette : look.pixels, tint); }

// Looks smaller than this stay 32-bit: their palette and the test would cost more than they save.
constexpr size_t INDEXED_MIN_PIXELS = 16384;

} // namespace

// Gathers a look's pixels as one byte each indexing a palette, while they have at most 256
// distinct values. An open-addressed table holds the values met so far; runs of one value
// skip it.
class SpriteCache::Packer {
public:
    explicit Packer(size_t total) : _indices(total) { std::fill(std::begin(_slots), std::end(_slots), int16_t{-1}); }
    // Adds n pixels; false, adding none of them, when they would make a 257th value.
    [[gnu::noinline]] bool Add(const uint32_t* px, size_t n) {
        size_t before = _count;
        for (size_t i = 0; i < n; ++i) {
            uint32_t p = px[i];
            if (p != _last || _count == 0) {
                uint32_t h = (p * 0x9E3779B1u) >> 22;
                while (_slots[h] >= 0 && _values[h] != p) h = (h + 1) & (SLOTS - 1);
                if (_slots[h] < 0) {
                    if (_colours == 256) {
                        _count = before;
                        return false;
                    }
                    _slots[h] = static_cast<int16_t>(_colours);
                    _values[h] = p;
                    _palette[_colours++] = p;
                }
                _last = p;
                _lastIndex = static_cast<uint8_t>(_slots[h]);
            }
            _indices[_count++] = _lastIndex;
        }
        return true;
    }
    size_t Bytes() const { return _indices.size() + sizeof _palette; }
    // The pixels added so far, as 32-bit pixels.
    void Expand(std::vector<uint32_t>& out) const {
        out.resize(_count);
        for (size_t i = 0; i < _count; ++i) out[i] = _palette[_indices[i]];
    }
    // Hands the indices and the palette to the look.
    void Give(BakedSprite& look) {
        _indices.resize(_count);
        look.indices = std::move(_indices);
        look.palette.assign(_palette, _palette + _colours);
        std::vector<uint32_t>().swap(look.pixels);
    }

private:
    static constexpr uint32_t SLOTS = 1024;
    std::vector<uint8_t> _indices;
    size_t _count = 0;
    uint32_t _palette[256];
    size_t _colours = 0;
    uint32_t _values[SLOTS];
    int16_t _slots[SLOTS];
    uint32_t _last = 0;
    uint8_t _lastIndex = 0;
};

namespace {

// Holds a look of at most 256 distinct pixels as one byte a pixel and a palette; leaves any
// other as it is.
void Pack(BakedSprite& look) {
    if (look.pixels.size() < INDEXED_MIN_PIXELS) return;
    auto packer = std::make_unique<SpriteCache::Packer>(look.pixels.size());
    if (packer->Add(look.pixels.data(), look.pixels.size())) packer->Give(look);  // else too many colours: kept as it is
}

bool AllOpaque(const std::vector<uint32_t>& px) {
    return !px.empty() && std::all_of(px.begin(), px.end(), [](uint32_t p) { return (p >> 24) == 255; });
}

// The rectangle of opaque pixels a look is known to hide with: the longest run of them across
// its middle row, grown up and down while the rows stay opaque all along it. A rounded panel's
// is its whole width between the corners' rows.
template <class Opaque>
IntRect OpaqueCore(int w, int h, Opaque opaqueAt) {
    if (w <= 0 || h <= 0) return {};
    const int mid = h / 2;
    int from = 0, to = 0;
    for (int x = 0; x < w;) {
        if (!opaqueAt(x, mid)) {
            ++x;
            continue;
        }
        int end = x;
        while (end < w && opaqueAt(end, mid)) ++end;
        if (end - x > to - from) from = x, to = end;
        x = end;
    }
    if (from == to) return {};
    auto rowOpaque = [&](int y) {
        for (int x = from; x < to; ++x)
            if (!opaqueAt(x, y)) return false;
        return true;
    };
    int top = mid, bottom = mid + 1;
    while (top > 0 && rowOpaque(top - 1)) --top;
    while (bottom < h && rowOpaque(bottom)) ++bottom;
    return {from, top, to, bottom};
}

// Notes whether the look is opaque throughout, and the rectangle of it that is.
void NoteOpacity(BakedSprite& look) {
    const size_t w = static_cast<size_t>(look.width);
    // Every palette entry stands for a pixel, so the palette tells whether all are opaque.
    look.opaque = AllOpaque(look.Indexed() ? look.palette : look.pixels);
    if (look.opaque) {
        look.core = {0, 0, look.width, look.height};
    } else if (look.Indexed()) {
        look.core = OpaqueCore(look.width, look.height, [&](int x, int y) {
            return (look.palette[look.indices[static_cast<size_t>(y) * w + static_cast<size_t>(x)]] >> 24) == 255;
        });
    } else {
        look.core = OpaqueCore(look.width, look.height, [&](int x, int y) {
            return (look.pixels[static_cast<size_t>(y) * w + static_cast<size_t>(x)] >> 24) == 255;
        });
    }
}

} // namespace

uint64_t SpriteKey::Hash() const {
    uint64_t h = Mix(source, reinterpret_cast<uintptr_t>(entry));
    h = Mix(h, content);
    h = Mix(h, static_cast<uint64_t>(static_cast<uint32_t>(ex)) << 32 | static_cast<uint32_t>(ey));
    h = Mix(h, static_cast<uint64_t>(static_cast<uint32_t>(fx)) << 32 | static_cast<uint32_t>(fy));
    h = Mix(h, static_cast<uint64_t>(extra));
    h = Mix(h, passing);
    return Mix(h, tint);
}

SpriteCache::SpriteCache(TextRaster* text) : _text(text) {}
SpriteCache::~SpriteCache() = default;

IntRect SpriteCache::Bounds(const SpriteKey& k) {
    // The four corners of the box: 0, e, f, e + f (quarter pixels).
    int xs[4] = {0, k.ex, k.fx, k.ex + k.fx}, ys[4] = {0, k.ey, k.fy, k.ey + k.fy};
    auto lo = [](const int* v) { return *std::min_element(v, v + 4); };
    auto hi = [](const int* v) { return *std::max_element(v, v + 4); };
    auto down = [](int q) { return q >= 0 ? q / 4 : -((-q + 3) / 4); };
    auto up = [](int q) { return q >= 0 ? (q + 3) / 4 : -((-q) / 4); };
    return {down(lo(xs)), down(lo(ys)), up(hi(xs)), up(hi(ys))};
}

const BakedSprite* SpriteCache::Get(const SpriteKey& key, const std::string* text) {
    BakedSprite& look = Source(key, text);
    look.lastUsed = look.shown = _frame;
    KeepUntinted(key);
    return look.width > 0 && look.Held() ? &look : nullptr;
}

namespace {
// A text's untinted look whose pixels went over budget: only its size is kept.
bool Measured(const BakedSprite& look) { return look.width > 0 && !look.Held(); }
} // namespace

const BakedSprite* SpriteCache::Measure(const SpriteKey& key, const std::string* text, bool bake) {
    auto it = _baked.find(key);
    if (it == _baked.end()) {
        if (!bake) return nullptr;
        Source(key, text);
        it = _baked.find(key);
    }
    BakedSprite& look = *it->second;
    look.lastUsed = std::max(look.lastUsed, _frame);
    return look.width > 0 ? &look : nullptr;
}

BakedSprite& SpriteCache::Source(const SpriteKey& key, const std::string* text) {
    auto it = _baked.find(key);
    if (it == _baked.end() && _ahead.canvas && _ahead.key == key) {
        // Wanted whole while painted ahead: the rows left are painted, not the look over again.
        IntRect b = Bounds(key);
        int height = std::clamp(b.Height(), 1, MAX_SIDE);
        PaintBand(_ahead, height - _ahead.row);
        FinishPainting(_ahead);
        _ahead = Queued{};
        it = _baked.find(key);
    }
    if (it != _baked.end() && Measured(*it->second) && text) {
        // Its pixels went over budget: painted again, keeping what was known of its use.
        if (std::unique_ptr<BakedSprite> again = Bake(key, text)) {
            again->lastUsed = it->second->lastUsed;
            again->shown = it->second->shown;
            again->keptUntil = it->second->keptUntil;
            Pack(*again);
            _bytes += again->Bytes();
            again->stored = it->second->stored;
            it->second = std::move(again);
        }
    }
    if (it == _baked.end()) {
        // A look that can't be painted is kept as an empty one, so it isn't tried every frame.
        std::unique_ptr<BakedSprite> baked = Bake(key, text);
        if (!baked) baked = std::make_unique<BakedSprite>();
        baked->lastUsed = _frame - 1;
        baked->shown = -1;
        baked->keptUntil = -1;
        it = Store(key, std::move(baked));
    }
    return *it->second;
}

namespace {

bool Upright(const SpriteKey& k) { return k.ey == 0 && k.fx == 0 && k.ex > 0 && k.fy != 0; }

uint64_t LookOf(const SpriteKey& k) { return Mix(k.source, reinterpret_cast<uintptr_t>(k.entry)); }

// Packs a size (and free-box units) into 63 bits: 21 bits each.
uint64_t PackSize(const SpriteKey& k) {
    auto f = [](int64_t v) { return static_cast<uint64_t>(std::min<int64_t>(std::abs(v), 0x1FFFFF)); };
    return f(k.ex) << 42 | f(k.fy) << 21 | f(k.extra);
}

SpriteKey UnpackSize(const SpriteKey& k) {
    SpriteKey source = k;
    source.passing = 0;
    source.content = 0;
    source.ex = static_cast<int32_t>((k.content >> 42) & 0x1FFFFF);
    int32_t fy = static_cast<int32_t>((k.content >> 21) & 0x1FFFFF);
    source.fy = k.fy < 0 ? -fy : fy;
    source.extra = static_cast<int64_t>(k.content & 0x1FFFFF);
    return source;
}

// How far a look must be stretched to stand in for another size: the sum of the two axes'
// log ratios; negative when it may not. A stand-in keeps its shape within half again, so that
// the few frames it shows for (a size passed through while growing in) look like the real one.
constexpr float MAX_ASPECT_CHANGE = 0.405f;  // log(1.5)

float StretchCost(const SpriteKey& from, const SpriteKey& to) {
    if (!Upright(from) || (from.fy < 0) != (to.fy < 0)) return -1;
    float gx = std::log(static_cast<float>(to.ex) / static_cast<float>(from.ex));
    float gy = std::log(static_cast<float>(std::abs(to.fy)) / static_cast<float>(std::abs(from.fy)));
    if (std::abs(gx - gy) > MAX_ASPECT_CHANGE) return -1;
    // The same tint is a little nearer: its look is more likely baked already.
    return std::abs(gx) + std::abs(gy) + (from.tint == to.tint ? 0.0f : 1e-3f);
}

} // namespace

void SpriteCache::MarkReady(const SpriteKey& key) {
    Asked& a = _asked[key];
    a.frame = std::max(a.frame, _frame);
    if (a.ready) return;
    a.ready = true;
    _ready[LookOf(key)].push_back(key);
}

const SpriteKey* SpriteCache::NearestReady(const SpriteKey& key) const {
    auto it = _ready.find(LookOf(key));
    if (it == _ready.end()) return nullptr;
    const SpriteKey* best = nullptr;
    float bestCost = 0;
    for (const SpriteKey& size : it->second) {
        float cost = StretchCost(size, key);
        if (cost >= 0 && (!best || cost < bestCost)) best = &size, bestCost = cost;
    }
    return best;
}

SpriteKey SpriteCache::Choose(const SpriteKey& key) {
    if (!_passingSizes || key.source == SpriteKey::TEXT || !Upright(key)) return key;
    auto [it, fresh] = _asked.try_emplace(key);
    Asked& asked = it->second;
    bool held = !fresh && asked.frame >= _frame - 1;
    asked.frame = _frame;
    if (asked.ready) return key;
    const SpriteKey* source = NearestReady(key);
    if (source && source->ex == key.ex && source->fy == key.fy && source->extra == key.extra) {
        // The same size in another tint: tinting it is cheap, so it is made exactly.
        MarkReady(key);
        return key;
    }
    if (!source) {
        // Nothing can stand in for it: painted where it is drawn.
        _paintedUnprepared = true;
        MarkReady(key);
        return key;
    }
    if (held && !asked.queued) {
        asked.queued = true;
        _queued.emplace_back();
        _queued.back().key = key;
    }
    SpriteKey passing = key;
    passing.passing = 1;
    passing.content = PackSize(*source);
    return passing;
}

void SpriteCache::BakeQueued(Moment moment) {
    // Pixels painted a frame: a band of a millisecond or so while things move, more on a still
    // frame, everything on a hidden one.
    // Even a hidden frame has a budget: the cover's own fade must keep moving.
    constexpr long long BUSY_BUDGET = 8000, STILL_BUDGET = 40000, HIDDEN_BUDGET = 160000;
    bool unprepared = _paintedUnprepared;
    _paintedUnprepared = false;
    long long budget = moment == Moment::HIDDEN  ? HIDDEN_BUDGET
                       : moment == Moment::STILL ? STILL_BUDGET
                       : unprepared              ? 0
                                                 : BUSY_BUDGET;
    size_t done = 0;
    while (done < _queued.size() && budget > 0) {
        Queued& q = _queued[done];
        auto it = _asked.find(q.key);
        // A size left behind since it was queued is not painted; one asked for again within a
        // moment (a bounce that comes back to it) is carried on where it was left.
        if (it == _asked.end() || it->second.frame < _frame - QUEUE_PATIENCE_FRAMES) {
            if (it != _asked.end()) it->second.queued = false;
            ++done;
            continue;
        }
        // The bands follow from the size alone, whether or not this cache has the look already,
        // so that every cache makes it ready on the same frame.
        IntRect b = Bounds(q.key);
        int width = std::clamp(b.Width(), 1, MAX_SIDE), height = std::clamp(b.Height(), 1, MAX_SIDE);
        int rows = height - q.row;
        rows = static_cast<int>(std::min<long long>(rows, std::max<long long>(1, budget / width)));
        budget -= static_cast<long long>(rows) * width;
        PaintBand(q, rows);
        q.row += rows;
        if (q.row < height) break;
        FinishPainting(q);
        Get(q.key);  // drawn from the next frame on
        it->second.queued = false;
        MarkReady(q.key);
        DropStandIns(q.key);
        ++done;
    }
    _queued.erase(_queued.begin(), _queued.begin() + static_cast<std::ptrdiff_t>(done));
}

void SpriteCache::DropStandIns(const SpriteKey& key) {
    // From the next frame on the exact size is drawn: what stood in for it is never drawn again.
    for (auto it = _baked.begin(); it != _baked.end();) {
        const SpriteKey& k = it->first;
        bool standIn = k.passing && k.source == key.source && k.entry == key.entry && k.ex == key.ex &&
                       k.ey == key.ey && k.fx == key.fx && k.fy == key.fy && k.extra == key.extra && k.tint == key.tint;
        it = standIn ? Drop(it) : std::next(it);
    }
}

void SpriteCache::PaintBand(Queued& q, int rows) {
    SpriteKey plain = q.key;
    plain.tint = 0xFFFFFF;
    auto found = _baked.find(plain);
    if (q.row == 0 && found == _baked.end()) {
        q.look = std::make_unique<BakedSprite>();
        q.canvas = Canvas(plain, *q.look, true);
        if (q.canvas) {
            // Each band is taken as it is painted: into indices while the look has few
            // colours, else into 32-bit pixels, so no large look holds both at once.
            size_t total = static_cast<size_t>(q.canvas->Width()) * static_cast<size_t>(q.canvas->Height());
            if (total >= INDEXED_MIN_PIXELS) q.packer = std::make_unique<Packer>(total);
            else q.look->pixels.reserve(total);
        }
    }
    if (!q.canvas) {
        // Tinted from a look baked already: that one is kept as drawn until the bands are done,
        // or the last of them would paint it whole again.
        if (found != _baked.end()) found->second->shown = std::max(found->second->shown, _frame);
        return;
    }
    q.canvas->PaintRows(q.row, q.row + rows);
    _painted += static_cast<long long>(rows) * q.canvas->Width();
    plain.entry->paint(*q.canvas, q.canvas->Size());
    const std::vector<uint32_t>& band = q.canvas->Pixels();
    if (q.packer && !q.packer->Add(band.data(), band.size())) {
        // Too many colours: what was gathered goes back to 32-bit pixels.
        q.look->pixels.reserve(static_cast<size_t>(q.canvas->Width()) * static_cast<size_t>(q.canvas->Height()));
        q.packer->Expand(q.look->pixels);
        q.packer.reset();
    }
    if (!q.packer) {
        std::vector<uint32_t>& px = q.look->pixels;
        size_t at = px.size();
        px.resize(at + band.size());
        std::copy(band.begin(), band.end(), px.begin() + static_cast<std::ptrdiff_t>(at));
    }
}

void SpriteCache::TakeBands(Queued& q) {
    q.canvas.reset();
    if (q.packer) q.packer->Give(*q.look);
    q.packer.reset();
    ToOrder(q.look->Indexed() ? q.look->palette : q.look->pixels, _order);
    NoteOpacity(*q.look);
}

void SpriteCache::FinishPainting(Queued& q, uint32_t tint) {
    if (q.canvas) {
        SpriteKey plain = q.key, tinted = q.key;
        plain.tint = 0xFFFFFF;
        if (tint != 0xFFFFFF) tinted.tint = tint;
        TakeBands(q);
        q.look->tintSource = !(plain == tinted) && q.look->Pixels() <= MAX_KEPT_SOURCE_PIXELS && AnotherTintShown(tinted);
        // A copy of a large look would cost a frame of its own and twice its memory.
        bool large = q.look->Bytes() >= _budget / 8;
        if (!(plain == tinted) && !q.look->tintSource && (!HasRoomFor(*q.look) || large) &&
            _baked.find(tinted) == _baked.end()) {
            // No room for the untinted look beside its tint: the painted pixels become the tint.
            Tint(*q.look, InOrder(tinted.tint, _order));
            q.look->lastUsed = _frame - 1;
            Store(tinted, std::move(q.look));
            return;
        }
        q.look->lastUsed = _frame - 1;  // the tint made of it below is what is drawn
        Store(plain, std::move(q.look));
    }
    Source(q.key, nullptr);  // a tint of the painted look, or a look painted whole
}

void SpriteCache::Prepare(const SpriteKey& key, const std::string* text, bool bake, long long keepFrames) {
    if (bake && key.source != SpriteKey::TEXT) MarkReady(key);
    auto found = _baked.find(key);
    if (bake && (found == _baked.end() || Measured(*found->second))) {
        Source(key, text);
        found = _baked.find(key);
    }
    // Prepared, not drawn: a waiting screen's looks go over budget before what frames showed.
    if (found != _baked.end()) {
        BakedSprite& look = *found->second;
        look.lastUsed = std::max(look.lastUsed, _frame);
        look.keptUntil = std::max(look.keptUntil, _frame + keepFrames);
    }
    auto it = _asked.find(key);
    if (it != _asked.end()) it->second.frame = _frame;
}

std::unique_ptr<BakedSprite> SpriteCache::Resample(const SpriteKey& key) {
    // Kept as drawn for a while: a scale tween resamples it frame after frame, though not
    // every frame makes a new size of it.
    BakedSprite& from = Source(UnpackSize(key), nullptr);
    from.lastUsed = _frame;
    from.shown = std::max(from.shown, _frame + KEEP_SOURCE_FRAMES);
    const BakedSprite* source = from.width > 0 ? &from : nullptr;
    if (!source) return nullptr;
    auto out = std::make_unique<BakedSprite>();
    IntRect b = Bounds(key);
    out->x = b.x0;
    out->y = b.y0;
    out->width = std::clamp(b.Width(), 1, MAX_SIDE);
    out->height = std::clamp(b.Height(), 1, MAX_SIDE);
    // Nearest pixel: the look is shown at this size for a frame or two. Every row takes the
    // same source columns, worked out once (a division each) rather than per pixel.
    thread_local std::vector<int> columns;
    columns.resize(static_cast<size_t>(out->width));
    for (int x = 0; x < out->width; ++x) columns[static_cast<size_t>(x)] = std::min(source->width - 1, (2 * x + 1) * source->width / (2 * out->width));
    auto sourceRow = [&](int y) { return std::min(source->height - 1, (2 * y + 1) * source->height / (2 * out->height)); };
    // Picked in the source's own form: an indexed look's indices, with its palette.
    auto pick = [&](const auto& from, auto& to) {
        to.resize(static_cast<size_t>(out->width) * static_cast<size_t>(out->height));
        for (int y = 0; y < out->height; ++y) {
            int sy = sourceRow(y);
            const auto* row = from.data() + static_cast<size_t>(sy) * static_cast<size_t>(source->width);
            auto* dst = to.data() + static_cast<size_t>(y) * static_cast<size_t>(out->width);
            for (int x = 0; x < out->width; ++x) dst[x] = row[columns[static_cast<size_t>(x)]];
        }
    };
    if (source->Indexed()) {
        pick(source->indices, out->indices);
        out->palette = source->palette;
    } else {
        pick(source->pixels, out->pixels);
    }
    out->opaque = source->opaque;
    // The pixels picked from the source's opaque rectangle: columns and rows are picked in
    // order, so they are one rectangle too.
    const IntRect& c = source->core;
    IntRect core{0, 0, 0, 0};
    while (core.x0 < out->width && columns[static_cast<size_t>(core.x0)] < c.x0) ++core.x0;
    for (core.x1 = core.x0; core.x1 < out->width && columns[static_cast<size_t>(core.x1)] < c.x1;) ++core.x1;
    while (core.y0 < out->height && sourceRow(core.y0) < c.y0) ++core.y0;
    for (core.y1 = core.y0; core.y1 < out->height && sourceRow(core.y1) < c.y1;) ++core.y1;
    out->core = c.Empty() ? IntRect{} : core;
    return out;
}

namespace {
// The look painted for a key: a stand-in's source size, untinted.
SpriteKey PaintedLook(const SpriteKey& key) {
    SpriteKey plain = key.passing ? UnpackSize(key) : key;
    plain.tint = 0xFFFFFF;
    return plain;
}
} // namespace

void SpriteCache::SetOrder(PixelOrder order) {
    if (order == _order) return;
    _order = order;
    Clear();
    _asked.clear();
    _ready.clear();
    _queued.clear();
    _ahead = Queued{};
}

long long SpriteCache::PaintCost(const SpriteKey& key) const {
    if (_baked.find(key) != _baked.end()) return 0;
    SpriteKey plain = PaintedLook(key);
    if (key.source == SpriteKey::TEXT || _baked.find(plain) != _baked.end()) return 0;
    return Bounds(plain).Area();
}

size_t SpriteCache::LikelyBytes(const SpriteKey& key, size_t area) const {
    SpriteKey plain = key;
    plain.tint = 0xFFFFFF;
    for (const SpriteKey& k : {key, plain}) {
        auto it = _baked.find(k);
        if (it != _baked.end() && it->second->Held()) return it->second->Bytes();
    }
    // A sprite whose looks were held indexed before (a panel, a button) is taken to be so again.
    bool fewColours = key.source != SpriteKey::SPRITE || _fewColours.count(key.entry) != 0;
    if (fewColours && area >= INDEXED_MIN_PIXELS) return area + 256 * sizeof(uint32_t);
    return area * sizeof(uint32_t);
}

bool SpriteCache::Painting(const SpriteKey& key) const {
    return _ahead.canvas && _ahead.key == PaintedLook(key);
}

bool SpriteCache::PaintAhead(const SpriteKey& key, long long& budget) {
    SpriteKey plain = PaintedLook(key);
    if (key.source == SpriteKey::TEXT || _baked.find(plain) != _baked.end()) return true;
    if (plain.source != SpriteKey::SPRITE) {
        // Not painted in bands (a rounded box): painted whole, leaving the look painted ahead
        // where it was.
        budget -= Bounds(plain).Area();
        Source(plain, nullptr);
        return true;
    }
    if (!(_ahead.key == plain) || !_ahead.canvas) {
        // A look begun and left (its key no longer asked for) starts over as a new one.
        _ahead = Queued{};
        _ahead.key = plain;
    }
    IntRect b = Bounds(plain);
    int width = std::clamp(b.Width(), 1, MAX_SIDE), height = std::clamp(b.Height(), 1, MAX_SIDE);
    int rows = static_cast<int>(std::min<long long>(height - _ahead.row, std::max<long long>(1, budget / width)));
    budget -= static_cast<long long>(rows) * width;
    PaintBand(_ahead, rows);
    _ahead.row += rows;
    if (_ahead.canvas && _ahead.row < height) return false;
    FinishPainting(_ahead, key.tint);  // a look that can't be painted in bands is painted whole here
    _ahead = Queued{};
    return true;
}

bool SpriteCache::KnownOpaque(const SpriteKey& key) const {
    auto it = _baked.find(key);
    return it != _baked.end() && it->second->opaque;
}

std::unique_ptr<BakedSprite> SpriteCache::Bake(const SpriteKey& key, const std::string* text) {
    // A passing size is resampled from a stand-in of the same tint: picking pixels commutes
    // with tinting them.
    if (key.passing) return Resample(key);
    auto out = std::make_unique<BakedSprite>();
    if (key.tint != 0xFFFFFF) {
        // A tinted look starts from the untinted one, baked once.
        SpriteKey plain = key;
        plain.tint = 0xFFFFFF;
        // Only a source: drawing a tint is no use of it, so it is dropped before what is drawn.
        bool fresh = _baked.find(plain) == _baked.end();
        bool alternates = Bounds(plain).Area() <= MAX_KEPT_SOURCE_PIXELS && AnotherTintShown(key);
        BakedSprite& base = Source(plain, text);
        if (base.width == 0 || !base.Held()) return nullptr;
        base.tintSource = base.tintSource || alternates;
        if (fresh && !alternates && plain.source != SpriteKey::TEXT && !HasRoomFor(base)) {
            // Painted just now and no room for it beside its tint: its pixels become the tint.
            _bytes -= base.Bytes();
            *out = std::move(base);
            _baked.erase(plain);
        } else {
            *out = base;
            out->tintSource = false;
            // Made again at the cost of a copy while its source is kept: it goes once off screen.
            out->cheapTint = base.tintSource;
        }
        Tint(*out, InOrder(key.tint, _order));
        return out;
    }
    if (key.source == SpriteKey::TEXT) {
        if (!_text || !text) return nullptr;
        int pixels = static_cast<int>(key.extra & 0xFFFF);
        bool bold = ((key.extra >> 16) & 1) != 0;
        int column = static_cast<int>((key.extra >> 17) & 3);
        int wrap = static_cast<int>(key.extra >> 19);
        if (!_text->Render(*text, pixels, bold, wrap, column, out->pixels, out->width, out->height)) return nullptr;
        ToOrder(out->pixels, _order);
        out->opaque = false;
        _painted += static_cast<long long>(out->pixels.size());
        return out;
    }
    if (key.source == SpriteKey::ROUNDED_RECT) {
        IntRect b = Bounds(key);
        out->x = b.x0;
        out->y = b.y0;
        out->width = std::clamp(b.Width(), 1, MAX_SIDE);
        out->height = std::clamp(b.Height(), 1, MAX_SIDE);
        Art::Raster r = Art::BakeRoundedRect(out->width, out->height, static_cast<float>(key.extra) / 4.0f);
        out->pixels = std::move(r.Pixels());
    } else if (static_cast<size_t>(Bounds(key).Area()) >= INDEXED_MIN_PIXELS) {
        // A large picture is painted a band of rows at a time even when wanted at once, each
        // band gathered as it is painted, so that it never holds all its rows at 32 bits.
        constexpr int BAND_ROWS = 64;
        Queued q;
        q.key = key;
        int height = std::clamp(Bounds(key).Height(), 1, MAX_SIDE);
        for (; q.row < height; q.row += BAND_ROWS) {
            PaintBand(q, std::min(BAND_ROWS, height - q.row));
            if (!q.canvas) return nullptr;
        }
        TakeBands(q);
        return std::move(q.look);
    } else {
        std::unique_ptr<Art::Raster> canvas = Canvas(key, *out);
        if (!canvas) return nullptr;
        key.entry->paint(*canvas, canvas->Size());
        out->pixels = std::move(canvas->Pixels());
    }
    ToOrder(out->pixels, _order);
    NoteOpacity(*out);
    _painted += static_cast<long long>(out->pixels.size());
    return out;
}

std::unique_ptr<Art::Raster> SpriteCache::Canvas(const SpriteKey& key, BakedSprite& out, bool bandOnly) {
    if (key.source != SpriteKey::SPRITE || !key.entry || key.passing || key.tint != 0xFFFFFF) return nullptr;
    IntRect b = Bounds(key);
    out.x = b.x0;
    out.y = b.y0;
    out.width = std::clamp(b.Width(), 1, MAX_SIDE);
    out.height = std::clamp(b.Height(), 1, MAX_SIDE);
    // The centre (px + 0.5, py + 0.5) of an image pixel lies at q = (b.x0, b.y0) + centre
    // from the anchor, and q = E * u.x / U.x + F * u.y / U.y for design units u in the box U.
    float ex = static_cast<float>(key.ex) / 4, ey = static_cast<float>(key.ey) / 4;
    float fx = static_cast<float>(key.fx) / 4, fy = static_cast<float>(key.fy) / 4;
    Art::V2 units = key.entry->natural;
    if (units.x <= 0 || units.y <= 0) {
        float ppu = std::max(static_cast<float>(key.extra) / 4.0f, 1e-3f);
        units = {std::hypot(ex, ey) / ppu, std::hypot(fx, fy) / ppu};
    }
    float det = ex * fy - fx * ey;
    if (std::abs(det) < 1e-6f || units.x <= 0 || units.y <= 0) return nullptr;
    // u / U = M^-1 q with M = [E F]; then scale by U.
    float ixx = fy / det, ixy = -fx / det, iyx = -ey / det, iyy = ex / det;
    float ox = static_cast<float>(b.x0), oy = static_cast<float>(b.y0);
    Art::PixelToUnits map{ixx * units.x, ixy * units.x, (ixx * ox + ixy * oy) * units.x,
                          iyx * units.y, iyy * units.y, (iyx * ox + iyy * oy) * units.y};
    return std::make_unique<Art::Raster>(out.width, out.height, map, units, bandOnly);
}

SpriteCache::BakedMap::iterator SpriteCache::Store(const SpriteKey& key, std::unique_ptr<BakedSprite> look) {
    auto [it, fresh] = _baked.emplace(key, std::move(look));
    if (fresh) {
        Pack(*it->second);
        if (key.source == SpriteKey::SPRITE && it->second->Indexed()) _fewColours.insert(key.entry);
        _bytes += it->second->Bytes();
        it->second->stored = ++_stored;
    }
    return it;
}

SpriteCache::BakedMap::iterator SpriteCache::Drop(BakedMap::iterator it) {
    _bytes -= it->second->Bytes();
    return _baked.erase(it);
}

void SpriteCache::Clear() {
    _baked.clear();
    _bytes = 0;
}

size_t SpriteCache::KeptBytes(bool prepared) const {
    size_t bytes = PaintingBytes();
    for (const auto& [key, look] : _baked) {
        if (look->shown >= _frame - KEEP_RECENT_FRAMES || (prepared && look->keptUntil >= _frame))
            bytes += look->Bytes();
    }
    return bytes;
}

size_t SpriteCache::HeldPixels() const {
    size_t pixels = 0;
    for (const auto& entry : _baked) pixels += entry.second->Pixels();
    return pixels;
}

size_t SpriteCache::PaintingBytes() const {
    size_t bytes = 0;
    auto add = [&](const Queued& q) {
        if (!q.canvas) return;
        // What the look being painted holds: its band, and what it has gathered so far.
        bytes += q.canvas->Pixels().size() * sizeof(uint32_t) + q.look->pixels.capacity() * sizeof(uint32_t);
        if (q.packer) bytes += q.packer->Bytes();
    };
    for (const Queued& q : _queued) add(q);
    add(_ahead);
    return bytes;
}

void SpriteCache::KeepWithinBudget(long long recentFrames) {
    // Least recently drawn first (a look only made another from before any drawn), then the
    // looks prepared for waiting screens (the one visited longest ago first), never a look
    // drawn in the last few frames or kept (what is on screen); what a drawn look was only
    // made from (the untinted look under a tint, the size a stand-in was resampled from) may
    // go. Only baked pixels go: what is ready stays ready, so every cache decides its frames
    // alike; a look dropped and drawn again is painted again. A text's untinted look keeps its
    // size, which places the text.
    _overBudget.clear();
    for (auto it = _baked.begin(); it != _baked.end(); ++it) {
        if (it->second->shown < _frame - recentFrames && it->second->Held()) _overBudget.push_back(it);
    }
    long long now = _frame;
    std::sort(_overBudget.begin(), _overBudget.end(), [now](const BakedMap::iterator& a, const BakedMap::iterator& b) {
        const BakedSprite &x = *a->second, &y = *b->second;
        bool px = x.keptUntil >= now, py = y.keptUntil >= now;
        if (px != py) return py;
        if (px) {
            // Of the looks one visit prepared, the small ones first: the frame their screen
            // appears on then paints a few controls, never its panels.
            if (x.keptUntil != y.keptUntil) return x.keptUntil < y.keptUntil;
            if (x.Bytes() != y.Bytes()) return x.Bytes() < y.Bytes();
            return x.stored < y.stored;
        }
        if (x.shown != y.shown) return x.shown < y.shown;
        return x.lastUsed != y.lastUsed ? x.lastUsed < y.lastUsed : x.stored < y.stored;
    });
    for (BakedMap::iterator it : _overBudget) {
        if (Bytes() <= _budget) break;
        if (it->first.source == SpriteKey::TEXT && it->first.tint == 0xFFFFFF) {
            _bytes -= it->second->Bytes();
            it->second->Release();
        } else {
            Drop(it);
        }
    }
    _overBudget.clear();
}

void SpriteCache::EndFrame(bool hidden) {
    _paintedLastFrame = _painted;
    _painted = 0;
    if (Bytes() > _budget) KeepWithinBudget(hidden ? 0 : KEEP_RECENT_FRAMES);
    long long ended = _frame++;
    for (auto it = _baked.begin(); it != _baked.end();) {
        const BakedSprite& look = *it->second;
        bool spareTint = look.cheapTint && look.shown < ended && look.keptUntil < ended;
        if (spareTint || _frame - look.lastUsed > KEEP_FRAMES) it = Drop(it);
        else ++it;
    }
    for (auto it = _asked.begin(); it != _asked.end();) {
        if (_frame - it->second.frame <= KEEP_FRAMES) {
            ++it;
            continue;
        }
        if (it->second.ready) {
            std::vector<SpriteKey>& sizes = _ready[LookOf(it->first)];
            sizes.erase(std::remove(sizes.begin(), sizes.end(), it->first), sizes.end());
        }
        it = _asked.erase(it);
    }
}


} // namespace Engine::Frame
