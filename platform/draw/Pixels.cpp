// Plain copies and source-over blends of premultiplied pixels, eight bits per channel.
#include "platform/draw/Pixels.h"

#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Engine::Frame {

namespace {

// Each of the four channels times k / 255, rounded (k in 0..255).
inline uint32_t Scale(uint32_t p, uint32_t k) {
    uint32_t rb = (p & 0x00FF00FFu) * k + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t ag = ((p >> 8) & 0x00FF00FFu) * k + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return rb | ag;
}

// Source over destination, both premultiplied.
inline uint32_t Over(uint32_t s, uint32_t d) { return s + Scale(d, 255u - (s >> 24)); }

#ifdef __SSE2__
// Four pixels at a time, with exactly the arithmetic of Scale and Over above, so that a pixel
// comes out the same whichever way it was drawn (a full frame and a redrawn rectangle split
// rows differently).
inline __m128i Scale16(__m128i c, __m128i k) {
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(c, k), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

inline __m128i AlphaLanes(__m128i px16) {
    px16 = _mm_shufflelo_epi16(px16, _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_shufflehi_epi16(px16, _MM_SHUFFLE(3, 3, 3, 3));
}

inline __m128i Over4(__m128i s, __m128i d) {
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
    __m128i sLo = _mm_unpacklo_epi8(s, zero), sHi = _mm_unpackhi_epi8(s, zero);
    __m128i kLo = _mm_sub_epi16(full, AlphaLanes(sLo)), kHi = _mm_sub_epi16(full, AlphaLanes(sHi));
    __m128i dLo = Scale16(_mm_unpacklo_epi8(d, zero), kLo), dHi = Scale16(_mm_unpackhi_epi8(d, zero), kHi);
    return _mm_add_epi8(s, _mm_packus_epi16(dLo, dHi));
}

inline __m128i Scale4(__m128i p, __m128i k) {
    const __m128i zero = _mm_setzero_si128();
    return _mm_packus_epi16(Scale16(_mm_unpacklo_epi8(p, zero), k), Scale16(_mm_unpackhi_epi8(p, zero), k));
}
#endif

// Lays n source pixels over n destination pixels, the source first scaled by `opacity`.
void BlendRow(uint32_t* d, const uint32_t* s, int n, uint32_t opacity) {
    int i = 0;
#ifdef __SSE2__
    const __m128i k = _mm_set1_epi16(static_cast<short>(opacity));
    for (; i + 4 <= n; i += 4) {
        __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        if (opacity != 255) src = Scale4(src, k);
        // Four clear pixels leave the row as it is.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(src, 24), _mm_setzero_si128())) == 0xFFFF) continue;
        __m128i* dst = reinterpret_cast<__m128i*>(d + i);
        _mm_storeu_si128(dst, Over4(src, _mm_loadu_si128(dst)));
    }
#endif
    for (; i < n; ++i) {
        uint32_t p = opacity == 255 ? s[i] : Scale(s[i], opacity);
        uint32_t a = p >> 24;
        if (a == 255) d[i] = p;
        else if (a != 0) d[i] = Over(p, d[i]);
    }
}

void FillRow(uint32_t* d, uint32_t c, int n) {
    int i = 0;
#ifdef __SSE2__
    const __m128i src = _mm_set1_epi32(static_cast<int>(c));
    for (; i + 4 <= n; i += 4) {
        __m128i* dst = reinterpret_cast<__m128i*>(d + i);
        _mm_storeu_si128(dst, Over4(src, _mm_loadu_si128(dst)));
    }
#endif
    for (; i < n; ++i) d[i] = Over(c, d[i]);
}

} // namespace

uint32_t PremultipliedArgb(float r, float g, float b, float a) {
    auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    uint32_t A = byte(a);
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
        if (a == 255) std::fill(row + r.x0, row + r.x1, c);
        else FillRow(row + r.x0, c, r.Width());
    }
}

void Blit(PixelBuffer& dst, const IntRect& area, const uint32_t* src, int w, int h, int x, int y, uint8_t opacity,
          bool opaqueSource) {
    IntRect r = area.Intersect(dst.Bounds()).Intersect({x, y, x + w, y + h});
    if (r.Empty() || opacity == 0) return;
    int n = r.Width();
    for (int row = r.y0; row < r.y1; ++row) {
        uint32_t* d = dst.Row(row) + r.x0;
        const uint32_t* s = src + static_cast<size_t>(row - y) * static_cast<size_t>(w) + (r.x0 - x);
        if (opacity == 255 && opaqueSource) std::memcpy(d, s, static_cast<size_t>(n) * sizeof(uint32_t));
        else BlendRow(d, s, n, opacity);
    }
}

} // namespace Engine::Frame
