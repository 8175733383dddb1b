// The compositor's pixel types: whole-pixel rectangles and an ARGB8888 pixel buffer, plus the
// plain blits and fills that make a frame. No windowing code: a backend presents the buffer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace Engine::Frame {

// A rectangle of whole pixels, top-left origin, right and bottom edges excluded.
struct IntRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    int Width() const { return x1 - x0; }
    int Height() const { return y1 - y0; }
    long long Area() const { return Empty() ? 0 : static_cast<long long>(Width()) * Height(); }
    IntRect Intersect(const IntRect& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    IntRect Union(const IntRect& o) const {
        if (Empty()) return o;
        if (o.Empty()) return *this;
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    bool Contains(const IntRect& o) const { return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1; }
    bool operator==(const IntRect&) const = default;
};

// An allocator whose elements made without a value are left as the memory holds them, for a
// buffer that is written whole before it is read (a frame is 10 MB at 1080x2400: filling it only
// to paint over it costs a pass over all of it).
template <class T>
struct UnfilledAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UnfilledAllocator<U>;
    };
    UnfilledAllocator() = default;
    template <class U>
    UnfilledAllocator(const UnfilledAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// Premultiplied pixels (ARGB8888 unless the compositor was asked for another order), rows from
// the top, no padding.
struct PixelBuffer {
    int width = 0, height = 0;
    std::vector<uint32_t, UnfilledAllocator<uint32_t>> pixels;

    // Every pixel opaque black.
    void Resize(int w, int h) {
        width = w;
        height = h;
        pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0xFF000000u);
    }
    // The pixels left unset: for a buffer its next use writes whole.
    void ResizeUnfilled(int w, int h) {
        width = w;
        height = h;
        pixels.clear();
        pixels.shrink_to_fit();
        pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    }
    uint32_t* Row(int y) { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
    const uint32_t* Row(int y) const { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
    IntRect Bounds() const { return {0, 0, width, height}; }
};

// Where a blit or fill writes: `bounds` of a frame, stored from `origin` (the pixel at the
// bounds' upper-left) in rows `pitch` pixels apart. A whole frame buffer, or one rectangle of a
// presenter's own memory (a locked texture).
struct PixelTarget {
    uint32_t* origin = nullptr;
    int pitch = 0;
    IntRect bounds;

    PixelTarget() = default;
    PixelTarget(uint32_t* origin, int pitch, const IntRect& bounds) : origin(origin), pitch(pitch), bounds(bounds) {}
    PixelTarget(PixelBuffer& buffer) : origin(buffer.pixels.data()), pitch(buffer.width), bounds(buffer.Bounds()) {}
    // The pixel at (x, y), inside the bounds.
    uint32_t* At(int x, int y) const {
        return origin + static_cast<ptrdiff_t>(y - bounds.y0) * pitch + (x - bounds.x0);
    }
};

// The order of a finished pixel's channels, as the presenting backend asks for it:
// - ARGB8888: 32-bit words 0xAARRGGBB (SDL's streaming textures);
// - RGBA32: bytes R, G, B, A in memory (a browser canvas's image data, put as it is).
// On a little-endian machine both keep alpha in a word's top byte and differ only in where red
// and blue sit, so every blend and fill works the same for either: the looks are baked in the
// order asked for and fills are swapped once, and nothing is converted per frame.
enum class PixelOrder : uint8_t { ARGB8888, RGBA32 };

// Swaps the red and blue channels of a 32-bit pixel: ARGB8888 <-> RGBA32 (little-endian).
inline uint32_t SwapRedBlue(uint32_t p) { return (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16); }
// An ARGB8888 pixel in `order`.
inline uint32_t InOrder(uint32_t argb, PixelOrder order) { return order == PixelOrder::RGBA32 ? SwapRedBlue(argb) : argb; }
// Puts ARGB8888 pixels into `order`, in place.
void ToOrder(std::vector<uint32_t>& pixels, PixelOrder order);

// Straight colour (0..1 floats) to premultiplied ARGB8888.
uint32_t PremultipliedArgb(float r, float g, float b, float a);

// Fills `area` of `dst` with a premultiplied colour laid over what is there (a plain store when
// the colour is opaque).
void FillRect(const PixelTarget& dst, const IntRect& area, uint32_t premultiplied);

// Copies the part of `src` (w x h premultiplied pixels, placed with its upper-left at (x, y))
// that falls in `area`, laid over what is there with `opacity` (0..255). Opaque sources at full
// opacity are plain row copies.
void Blit(const PixelTarget& dst, const IntRect& area, const uint32_t* src, int w, int h, int x, int y, uint8_t opacity,
          bool opaqueSource);

// Blit for a look held as one byte a pixel indexing `palette` (premultiplied pixels): the same
// pixels as Blit of the look the indices stand for.
void BlitIndexed(const PixelTarget& dst, const IntRect& area, const uint8_t* src, const uint32_t* palette, int w, int h,
                 int x, int y, uint8_t opacity, bool opaqueSource);

} // namespace Engine::Frame
