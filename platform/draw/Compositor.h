// Our own compositor: draws the scene graph into a pixel buffer (ARGB8888 words, or RGBA bytes
// for a presenter that wants those) from looks baked
// once, redrawing only the tiles whose content changed since the last frame, and drawing
// nothing at all when nothing changed. The window, the screenshot and any other front-end
// share it: a backend only presents the buffer (the dirty area is enough) and reads input.
#pragma once

#include <vector>

#include "platform/draw/DirtyTiles.h"
#include "platform/draw/FrameList.h"
#include "platform/draw/Pixels.h"
#include "platform/draw/SpriteCache.h"
#include "platform/draw/TextRaster.h"

namespace Engine {
class Runtime;
}

namespace Engine::Frame {

// A presenter that keeps the finished frame itself (a window's streaming texture) and lets the
// compositor draw straight into it, so that no frame buffer of the compositor's own is kept.
class FrameTarget {
public:
    // Where the pixels of `area` go. Whatever was there is not relied on: every pixel of the area
    // is written before Close. An empty target (no origin) leaves the area undrawn.
    virtual PixelTarget Open(const IntRect& area) = 0;
    virtual void Close() = 0;

protected:
    ~FrameTarget() = default;
};

class Compositor {
public:
    Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    // Brings the buffer up to date for an output of outWidth x outHeight pixels (the screen
    // scaled to fit). The buffer is that size times the quality level's render scale; the
    // presenter stretches it. True when any pixel may have changed (see DirtyRects).
    // With a target the redrawn rectangles go to it and the compositor keeps no frame buffer;
    // the target must hold the frames composed before (else Invalidate first).
    bool Compose(const Runtime& runtime, int outWidth, int outHeight, FrameTarget* target = nullptr);
    // The frame's size Compose makes for that output.
    static void FrameSize(const Runtime& runtime, int outWidth, int outHeight, int& width, int& height);

    // The frame as last composed without a target.
    const PixelBuffer& Pixels() const { return _buffer; }
    // What the last Compose redrew, and the rectangle holding all of it.
    const std::vector<IntRect>& DirtyRects() const { return _dirty; }
    IntRect DirtyBounds() const;
    // Off: every frame is redrawn whole (the tracked frames must match these pixel for pixel).
    void SetTracking(bool on) { _tracking = on; }
    // Off: sizes a look only passes through are painted exactly too, not resampled.
    void SetPassingSizes(bool on) { _cache.SetPassingSizes(on); }
    // The channel order of the buffer, as the presenter wants it (ARGB8888 unless told);
    // changing it redraws the next frame whole with every look baked again.
    void SetPixelOrder(PixelOrder order);
    PixelOrder Order() const { return _cache.Order(); }
    // The next frame is redrawn whole (e.g. after a presenter lost its copy).
    void Invalidate() { _tiles.Invalidate(); }
    // On: the world under particles and screens is kept composed in a buffer of its own, a
    // second frame's worth of memory, so that what moves over a still world is laid over a
    // copy of it instead of over all its layers again. Off (as made): no such buffer is kept.
    void SetWorldBuffer(bool on);

    size_t CachedLooks() const { return _cache.Size(); }
    size_t CachedBytes() const { return _cache.Bytes(); }
    size_t CachedPixels() const { return _cache.HeldPixels(); }
    size_t CacheBudget() const { return _cache.Budget(); }
    long long DrawnPixels() const { return _drawnPixels; }
    // Pixels of looks painted by the last Compose (copies, tints and resampled sizes aside).
    long long PaintedPixels() const { return _cache.PaintedPixels(); }
    // Pixels of a fading group's picture (see DrawItem::GROUP) composed by the last Compose.
    long long GroupPixelsComposed() const { return _groupComposed; }
    // True when an opaque fill over the whole frame (the loading cover) hid the world last frame.
    bool Covered() const { return _covered; }

private:
    // The topmost item of [begin, end) that hides the whole area, or null.
    const DrawItem* TopCover(const DrawItem* begin, const DrawItem* end, const IntRect& area) const;
    // Notes the rectangle each listed item hides whatever lies under (its opaque part, at full
    // opacity), from the looks baked so far.
    void NoteOpaqueItems();
    void DrawItems(const PixelTarget& dst, const IntRect& area, const DrawItem* begin, const DrawItem* end);
    // The finished frame over `area`: the world's copy or every layer, with what lies over it.
    void DrawFrame(const PixelTarget& dst, const IntRect& area);
    // The items of [begin, end) over a strip of rows, laid over `under`'s pixels (black
    // without it), each only where nothing opaque above it hides it.
    void DrawStrip(const PixelTarget& dst, const IntRect& area, const DrawItem* begin, const DrawItem* end,
                   const PixelBuffer* under);
    // True when the opaque parts of the items of [begin, end) hide the whole area.
    bool Hidden(const IntRect& area, const DrawItem* begin, const DrawItem* end) const;
    // Pixels of looks the items of [begin, end) over `area` would paint to be drawn.
    long long PaintCost(const IntRect& area, const DrawItem* begin, const DrawItem* end) const;
    void PrepareHiddenScreens(const Runtime& runtime, float scale, bool covered, bool still, bool layersChanged);
    bool Covers(const DrawItem& item, const IntRect& area) const;
    // Paints the world's looks not painted yet, up to a budget a frame (at least one row);
    // true when all are painted.
    bool PaintWorldLooks();
    // A group's picture (see DrawItem::GROUP) from its members in `list`, begun again when they
    // change, composed a band of rows at a time while `pixels` last (all of it when negative);
    // true once whole.
    bool ComposeGroup(const FrameList& list, const DrawItem& group, long long pixels);
    void DrawGroup(const PixelTarget& dst, const IntRect& area, const DrawItem& group);

    TextRaster _text;
    SpriteCache _cache;
    FrameList _list;
    FrameList _hidden;  // the screens waiting to be shown
    DirtyTiles _tiles, _worldTiles;
    int _width = 0, _height = 0;  // of the frame
    PixelBuffer _buffer;  // the frame, when composed without a target
    bool _keepWorld = false;
    PixelBuffer _world;   // with SetWorldBuffer: the world under its particles and screens
    std::vector<IntRect> _dirty, _worldDirty;
    // The picture of the group fading as one (a card fading in): composed once for the fade and
    // laid over the frame at each frame's opacity; dropped once no group is listed.
    struct GroupLook {
        uint64_t content = 0;
        IntRect rect;
        struct Row {
            int x0 = 0, x1 = 0;  // the columns kept, from the box's left
            size_t at = 0;       // where they start in `pixels`
        };
        std::vector<Row> rows;
        std::vector<uint32_t> pixels;  // the rows' kept parts, one after another
    } _group;
    std::vector<IntRect> _cores;  // per listed item this frame: what it hides
    struct Visible {
        const DrawItem* item;
        int x0, x1;  // columns of the strip it shows in
    };
    std::vector<Visible> _visible;  // the strip being drawn's, kept between frames
    bool _tracking = true;
    bool _covered = false;
    bool _paintingWorld = false;   // the world under the loading cover has looks left to paint
    bool _hiddenUnpainted = true;  // a waiting screen has looks left to paint that the budget has room for
    bool _shownUnpainted = false;  // so has a screen shown already but not seen yet
    long long _shownFrames = 0;    // frames left in which such a screen is painted on any frame
    uint64_t _layers = 0;          // the layers the last frame listed
    uint64_t _signature = 0;  // of the last frame's list
    long long _frames = 0;    // composed so far
    long long _drawnPixels = 0;
    long long _groupComposed = 0;
};

} // namespace Engine::Frame
