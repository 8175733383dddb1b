// Plain copies and source-over blends of premultiplied pixels, eight bits per channel.
#include "platform/backend/sdl/Pixels.h"

#include <cmath>
#include <cstring>

namespace Engine::Frame {

namespace {

// Each of the four channels times k / 255, rounded (k in 0..255).
inline uint32_t Scale(uint32_t p, uint32_t k) {
    // Two channels are scaled at once, each with 16 bits of room: 255 * 255 + 128 is 65153, so
    // nothing carries into the neighbour.
    uint32_t rb = (p & 0x00FF00FFu) * k + 0x00800080u;
    // Adding the high byte back before the shift divides by 255 instead of 256. For 128 * 128:
    // 16384 + 128 = 16512, plus 64 is 16576, and the shift gives 64.
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t ag = ((p >> 8) & 0x00FF00FFu) * k + 0x00800080u;
    // The results already sit in the high byte of each half, where alpha and green belong, so
    // there is no last shift.
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return rb | ag;
}

// Source over destination, both premultiplied.
inline uint32_t Over(uint32_t s, uint32_t d) { return s + Scale(d, 255u - (s >> 24)); }

} // namespace

uint32_t PremultipliedArgb(float r, float g, float b, float a) {
    auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    uint32_t A = byte(a);
    // Colour never exceeds alpha here, so the sum in Over can't overflow a channel. White at 0.5
    // has A = 128 and gives (255 * 128 + 127) / 255 = 128.
    auto pm = [&](float v) { return (byte(v) * A + 127u) / 255u; };
    return A << 24 | pm(r) << 16 | pm(g) << 8 | pm(b);
}

void FillRect(PixelBuffer& dst, const IntRect& area, uint32_t c) {
    IntRect r = area.Intersect(dst.Bounds());
    if (r.Empty()) return;
    uint32_t a = c >> 24;
    if (a == 0) return;
    for (int y = r.y0; y < r.y1; ++y) {
        uint32_t* row = dst.Row(y);
        if (a == 255) {
            std::fill(row + r.x0, row + r.x1, c);
        } else {
            for (int x = r.x0; x < r.x1; ++x) row[x] = Over(c, row[x]);
        }
    }
}

void Blit(PixelBuffer& dst, const IntRect& area, const uint32_t* src, int w, int h, int x, int y, uint8_t opacity,
          bool opaqueSource) {
    // Clipping to the source's own rectangle as well keeps the reads below inside src.
    IntRect r = area.Intersect(dst.Bounds()).Intersect({x, y, x + w, y + h});
    if (r.Empty() || opacity == 0) return;
    int n = r.Width();
    for (int row = r.y0; row < r.y1; ++row) {
        uint32_t* d = dst.Row(row) + r.x0;
        const uint32_t* s = src + static_cast<size_t>(row - y) * static_cast<size_t>(w) + (r.x0 - x);
        if (opacity == 255 && opaqueSource) {
            // The caller's opaqueSource is taken at its word; no alpha is looked at on this path.
            std::memcpy(d, s, static_cast<size_t>(n) * sizeof(uint32_t));
        } else if (opacity == 255) {
            for (int i = 0; i < n; ++i) {
                uint32_t p = s[i];
                uint32_t a = p >> 24;
                if (a == 255) d[i] = p;
                else if (a != 0) d[i] = Over(p, d[i]);
            }
        } else {
            for (int i = 0; i < n; ++i) {
                // Opacity scales all four channels, which keeps the pixel premultiplied for Over.
                if (s[i] >> 24) d[i] = Over(Scale(s[i], opacity), d[i]);
            }
        }
    }
}

} // namespace Engine::Frame
