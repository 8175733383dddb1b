// Baked sprites: every look (sprite, turn, size, tint) painted once into premultiplied pixels
// at exactly the size it is drawn, so that a frame only copies them. A sprite is found by a
// key of plain numbers, without building strings; looks not drawn for a while are dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/draw/Pixels.h"

namespace Engine {
class Text;
namespace Art {
struct SpriteEntry;
class Raster;
} // namespace Art
} // namespace Engine

namespace Engine::Frame {

class TextRaster;

// What a baked look is made from. Edges are in quarter pixels, y down: `e` runs along the
// design's x, `f` along its y (so an upright box of w x h pixels has e = (4w, 0), f = (0, -4h)).
struct SpriteKey {
    enum Source : uint8_t { SPRITE, ROUNDED_RECT, TEXT };
    Source source = SPRITE;
    const Art::SpriteEntry* entry = nullptr;
    uint64_t content = 0;  // text: a hash of the string
    int32_t ex = 0, ey = 0, fx = 0, fy = 0;
    // Free-box sprites: pixels per unit in quarters; rounded rectangles: the radius in quarter
    // pixels; text: the size in pixels, bold and the wrap width packed together.
    int64_t extra = 0;
    uint32_t tint = 0xFFFFFF;  // RGB multiplied into the picture
    // A size the look only passes through (a scale tween): made by resampling the look baked at
    // the size packed in `content`, instead of painting it again.
    uint8_t passing = 0;

    bool operator==(const SpriteKey&) const = default;
    uint64_t Hash() const;
};

struct SpriteKeyHash {
    size_t operator()(const SpriteKey& k) const { return static_cast<size_t>(k.Hash()); }
};

struct BakedSprite {
    int x = 0, y = 0;  // the upper-left pixel relative to the anchor it is drawn at
    int width = 0, height = 0;
    // The pixels, held in one of two forms: premultiplied 32-bit pixels, or, for a look of at
    // most 256 distinct pixels (a text, a tinted shape or panel, an icon: most looks but the
    // pieces), one byte a pixel indexing `palette`, a quarter of the memory for the same pixels.
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> indices;
    std::vector<uint32_t> palette;
    bool opaque = false;  // every pixel fully opaque: copies need no blending
    // A rectangle of pixels, from the upper-left one, all fully opaque (empty when none is
    // known): what the look hides wherever it is drawn at full opacity.
    IntRect core;
    long long lastUsed = 0;  // the frame it was last drawn, kept or made another look from
    long long shown = -1;    // the frame it was last drawn or kept
    // Prepared for a waiting screen: kept until this frame, unless the budget needs its room
    // after every look no frame needs has gone.
    long long keptUntil = -1;
    bool tintSource = false;  // untinted, and the source of tints shown in turn: kept while one is drawn
    bool cheapTint = false;   // a tint of such a source: dropped at the end of a frame it was not on screen
    uint64_t stored = 0;  // the order it was stored in: ties over budget are broken alike in every run

    bool Held() const { return !pixels.empty() || !indices.empty(); }
    bool Indexed() const { return pixels.empty() && !indices.empty(); }
    // The pixels held, in either form.
    size_t Pixels() const { return Indexed() ? indices.size() : pixels.size(); }
    // The memory its pixels take, in whichever form they are held.
    size_t Bytes() const { return pixels.size() * sizeof(uint32_t) + indices.size() + palette.size() * sizeof(uint32_t); }
    // Lets the pixels go (the size stays).
    void Release() {
        std::vector<uint32_t>().swap(pixels);
        std::vector<uint8_t>().swap(indices);
        std::vector<uint32_t>().swap(palette);
    }
};

class SpriteCache {
public:
    class Packer;
    explicit SpriteCache(TextRaster* text);
    ~SpriteCache();

    // The pixels, relative to the anchor, a sprite or rounded rectangle with this key covers.
    static IntRect Bounds(const SpriteKey& key);
    // The baked look, painted on first use; null when it has no pixels. Text looks need the
    // string they show.
    const BakedSprite* Get(const SpriteKey& key, const std::string* text = nullptr);
    // The key to draw a look with this frame: itself when that size is ready (painted, or
    // chosen to be painted, before) or no other size of the look is ready to stand in for it;
    // otherwise a passing key that resamples the nearest ready size. A size held two frames
    // is queued to be painted exactly (see BakeQueued); a size only passed through (a scale
    // tween) never is. Decided from the keys asked for alone, so every renderer decides alike.
    SpriteKey Choose(const SpriteKey& key);
    // Paints the sizes queued to be painted exactly, a band of rows at a time so that no frame
    // pays for a whole look: many bands on a frame nothing shows (`HIDDEN`, e.g. under the
    // loading cover), a few on a frame in which nothing changed, else one band, and none on a
    // frame that already had to paint a look with no stand-in. A size is ready (drawn
    // with its own key) from the frame after its last band.
    enum class Moment : uint8_t { HIDDEN, STILL, BUSY };
    void BakeQueued(Moment moment);
    // A look prepared ahead of being shown (a waiting screen): painted now when `bake`, and from
    // then on ready, so a size passing near it is resampled from it; kept for `keepFrames` more
    // frames (until it is next prepared). Over budget it goes after the looks no frame needs
    // and before those recent frames drew.
    void Prepare(const SpriteKey& key, const std::string* text, bool bake, long long keepFrames);
    // The size of a text's untinted look, which places its tinted copies: painted when `bake`
    // and not known yet, and never counted as drawn. Over budget its pixels go before those of
    // drawn looks while its size stays known, so placing a text never paints it again.
    const BakedSprite* Measure(const SpriteKey& key, const std::string* text, bool bake);
    // The bytes the look for this key, of `area` pixels, holds once made: known when it or its
    // untinted look is held; otherwise a text or rounded rectangle takes a byte a pixel (few
    // colours), a sprite is taken to need four.
    size_t LikelyBytes(const SpriteKey& key, size_t area) const;
    // True while PaintAhead has begun this look and not finished it.
    bool Painting(const SpriteKey& key) const;
    // The bytes the budget can not take back: looks being painted, drawn in the last few frames
    // or prepared for a waiting screen. The rest goes, least recently drawn first, when a new
    // look needs its room.
    // Without `prepared`, the looks prepared for waiting screens are left out: room a look
    // wanted now may take from them.
    size_t KeptBytes(bool prepared = true) const;
    // True when the key was prepared or chosen to be drawn as it is (whether or not it is baked).
    bool Ready(const SpriteKey& key) const {
        auto it = _asked.find(key);
        return it != _asked.end() && it->second.ready;
    }
    // True when its pixels are held (a text's untinted look may hold only its size).
    bool Baked(const SpriteKey& key) const {
        auto it = _baked.find(key);
        return it != _baked.end() && !(it->second->width > 0 && !it->second->Held());
    }
    // The baked look if there is one, kept from being dropped; never paints.
    const BakedSprite* Touch(const SpriteKey& key);
    // The baked look if there is one, as it is: never paints, and counts as no use of it.
    const BakedSprite* Find(const SpriteKey& key) const {
        auto it = _baked.find(key);
        return it != _baked.end() && it->second->width > 0 ? it->second.get() : nullptr;
    }
    // The channel order looks are baked in; a change drops every look baked so far.
    void SetOrder(PixelOrder order);
    PixelOrder Order() const { return _order; }
    // Off: every size is painted exactly (screenshots, looked at one frame at a time).
    void SetPassingSizes(bool on) { _passingSizes = on; }
    bool PassingSizes() const { return _passingSizes; }
    // Paints ahead of need, a band of rows at a time, the look Get would paint for this key (the
    // untinted, exact size a tint or stand-in is made from), spending `budget` pixels; never
    // less than one row. True once that look is baked. Changes nothing of what is ready, so it
    // may be called on frames nobody sees without changing any frame that is seen.
    bool PaintAhead(const SpriteKey& key, long long& budget);
    // Pixels that Get would paint for this key now (0 when it is baked, or only resampled or
    // tinted from a baked look): what drawing it would cost beyond copying.
    long long PaintCost(const SpriteKey& key) const;
    // True when the look was baked before and is fully opaque.
    bool KnownOpaque(const SpriteKey& key) const;
    // Ends a frame: drops looks unused for a while. On a frame a cover hid whole (`hidden`),
    // nothing drawn before it is seen any more: over budget, only the looks it listed and the
    // prepared ones stay, not those of the last few frames.
    void EndFrame(bool hidden = false);
    void Clear();
    size_t Size() const { return _baked.size(); }
    // The most the baked looks may hold, in bytes: at the end of a frame over it, the looks
    // drawn least recently and not in the last few frames are dropped until it is met. What
    // those frames show is always kept, so the cache may hold more than its budget.
    void SetBudget(size_t bytes) { _budget = bytes; }
    // The frames a drawn look stays over budget: a thing that moves may round to one pixel
    // more or less now and then, and so come back to a size it left a frame or two ago.
    static constexpr long long KEEP_RECENT_FRAMES = 10;
    size_t Budget() const { return _budget; }
    // The looks held and those being painted a band at a time.
    size_t Bytes() const { return _bytes + PaintingBytes(); }
    // The pixels of the looks held, whichever form holds them.
    size_t HeldPixels() const;
    // Pixels painted (not copied, tinted or resampled) in the frame EndFrame last ended.
    long long PaintedPixels() const { return _paintedLastFrame; }
    // True when this frame chose to paint a look that nothing could stand in for (see Choose).
    bool ChoseUnprepared() const { return _paintedUnprepared; }

private:
    std::unique_ptr<BakedSprite> Bake(const SpriteKey& key, const std::string* text);
    // The look (an empty one when it has no pixels), painted if need be, that another is made
    // from: not counted as drawn.
    BakedSprite& Source(const SpriteKey& key, const std::string* text);
    std::unique_ptr<BakedSprite> Resample(const SpriteKey& key);

    TextRaster* _text;
    using BakedMap = std::unordered_map<SpriteKey, std::unique_ptr<BakedSprite>, SpriteKeyHash>;
    BakedMap::iterator Store(const SpriteKey& key, std::unique_ptr<BakedSprite> look);
    BakedMap::iterator Drop(BakedMap::iterator it);
    void KeepWithinBudget(long long recentFrames);
    size_t PaintingBytes() const;
    // True when a copy of the look fits in the budget beside what is held.
    bool HasRoomFor(const BakedSprite& look) const { return Bytes() + look.Bytes() <= _budget; }
    BakedMap _baked;
    size_t _bytes = 0;  // pixels held by _baked
    uint64_t _stored = 0;
    long long _painted = 0, _paintedLastFrame = 0;
    size_t _budget = SIZE_MAX;
    std::vector<BakedMap::iterator> _overBudget;  // kept between frames so a drop allocates nothing
    struct Asked {
        long long frame = 0;  // the frame it was last asked for
        bool ready = false;   // drawn with this very key
        bool queued = false;  // waiting to be painted exactly
    };
    struct Queued {
        SpriteKey key;
        int row = 0;  // the next row to paint
        std::unique_ptr<BakedSprite> look;
        std::unique_ptr<Art::Raster> canvas;  // null when there is nothing to paint in bands
        std::unique_ptr<Packer> packer;       // the bands painted so far, while they index a palette
    };
    // The canvas a sprite's look is painted on; with `bandOnly` it holds only the band of rows
    // being painted (see Art::Raster).
    std::unique_ptr<Art::Raster> Canvas(const SpriteKey& key, BakedSprite& out, bool bandOnly = false);
    void PaintBand(Queued& q, int rows);
    // Stores the painted look; with a `tint`, a look painted only to be made in that tint may
    // become it (no room beside it, or too large to copy) instead of being kept untinted.
    // The look the bands of `q` made, in its order, its opacity known.
    void TakeBands(Queued& q);
    void FinishPainting(Queued& q, uint32_t tint = 0xFFFFFF);
    void DropStandIns(const SpriteKey& key);
    // A look shown in more than one tint (a control that greys out while a piece slides and
    // comes back) keeps the untinted look its tints are made from while any of them is drawn,
    // so that a change of tint costs a copy, not a paint; a look drawn in one tint only lets
    // its source go over budget.
    void KeepUntinted(const SpriteKey& key);
    // True when the same look in another tint was drawn in the last few frames, not this one.
    bool AnotherTintShown(const SpriteKey& key) const;
    void MarkReady(const SpriteKey& key);
    const SpriteKey* NearestReady(const SpriteKey& key) const;

    std::unordered_map<SpriteKey, Asked, SpriteKeyHash> _asked;
    std::unordered_set<const Art::SpriteEntry*> _fewColours;  // sprites a look of was held indexed
    std::unordered_map<uint64_t, std::vector<SpriteKey>> _ready;  // per look, its ready sizes
    std::vector<Queued> _queued;
    Queued _ahead;  // the look PaintAhead is painting
    bool _paintedUnprepared = false;  // this frame chose to paint a look with no stand-in
    long long _frame = 0;
    bool _passingSizes = true;
    PixelOrder _order = PixelOrder::ARGB8888;
};

} // namespace Engine::Frame
