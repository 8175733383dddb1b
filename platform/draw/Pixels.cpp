// Plain copies and source-over blends of premultiplied pixels, eight bits per channel.
#include "platform/draw/Pixels.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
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

#if defined(__SSE2__)
// Four pixels at a time, with exactly the arithmetic of Scale and Over above, so that a pixel
// comes out the same whichever way it was drawn (a full frame and a redrawn rectangle split
// rows differently).
// For every 16-bit t, (t + (t >> 8)) >> 8 is (t * 257) >> 16: the high half of one multiply.
inline __m128i Scale16(__m128i c, __m128i k) {
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(c, k), _mm_set1_epi16(128));
    return _mm_mulhi_epu16(t, _mm_set1_epi16(257));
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
#elif defined(__wasm_simd128__)
// The same four-pixel arithmetic in the browser's 128-bit vectors, with the same rounding, so a
// pixel matches the plain loop's bit for bit. Bytes are multiplied straight into 16-bit lanes
// (extmul), and each pixel's 255 - alpha is spread over its four bytes by one shuffle.
inline v128_t Div255(v128_t t) {
    t = wasm_i16x8_add(t, wasm_i16x8_splat(128));
    return wasm_u16x8_shr(wasm_i16x8_add(t, wasm_u16x8_shr(t, 8)), 8);
}

// Each byte of p times the matching byte of k / 255, rounded.
inline v128_t ScaleBytes(v128_t p, v128_t k) {
    return wasm_u8x16_narrow_i16x8(Div255(wasm_u16x8_extmul_low_u8x16(p, k)), Div255(wasm_u16x8_extmul_high_u8x16(p, k)));
}

// Each pixel's alpha in its four bytes.
inline v128_t AlphaBytes(v128_t px) { return wasm_i8x16_shuffle(px, px, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15); }

inline v128_t Over4(v128_t s, v128_t d) { return wasm_i8x16_add(s, ScaleBytes(d, wasm_v128_not(AlphaBytes(s)))); }

inline v128_t Scale4(v128_t p, v128_t k) { return ScaleBytes(p, k); }
#endif

// Lays n source pixels over n destination pixels, the source first scaled by `opacity`.
void BlendRow(uint32_t* d, const uint32_t* s, int n, uint32_t opacity) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i k = _mm_set1_epi16(static_cast<short>(opacity));
    for (; i + 4 <= n; i += 4) {
        __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        if (opacity != 255) src = Scale4(src, k);
        __m128i alpha = _mm_srli_epi32(src, 24);
        // Four clear pixels leave the row as it is; four opaque ones replace it (the blend
        // would give the source itself).
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_setzero_si128())) == 0xFFFF) continue;
        __m128i* dst = reinterpret_cast<__m128i*>(d + i);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_set1_epi32(255))) == 0xFFFF) {
            _mm_storeu_si128(dst, src);
            continue;
        }
        _mm_storeu_si128(dst, Over4(src, _mm_loadu_si128(dst)));
    }
#elif defined(__wasm_simd128__)
    const v128_t k = wasm_u8x16_splat(static_cast<uint8_t>(opacity));
    const v128_t alpha = wasm_i32x4_splat(static_cast<int32_t>(0xFF000000u));
    if (opacity == 255) {
        for (; i + 4 <= n; i += 4) {
            v128_t src = wasm_v128_load(s + i);
            v128_t a = wasm_v128_and(src, alpha);
            // Four clear pixels leave the row as it is; four opaque ones replace it.
            if (!wasm_v128_any_true(a)) continue;
            if (wasm_i32x4_all_true(wasm_i32x4_eq(a, alpha))) wasm_v128_store(d + i, src);
            else wasm_v128_store(d + i, Over4(src, wasm_v128_load(d + i)));
        }
    } else {
        for (; i + 4 <= n; i += 4) {
            // Four clear pixels leave the row as it is at any opacity, before they are scaled:
            // most of a text's or an icon's box is clear, and a card fading in is mostly those.
            v128_t raw = wasm_v128_load(s + i);
            if (!wasm_v128_any_true(wasm_v128_and(raw, alpha))) continue;
            wasm_v128_store(d + i, Over4(Scale4(raw, k), wasm_v128_load(d + i)));
        }
    }
#endif
    for (; i < n; ++i) {
        uint32_t p = opacity == 255 ? s[i] : Scale(s[i], opacity);
        uint32_t a = p >> 24;
        if (a == 255) d[i] = p;
        else if (a != 0) d[i] = Over(p, d[i]);
    }
}

// n copies of one pixel: four at a time where the compiler would store them one by one.
void FillCopies(uint32_t* d, uint32_t c, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(static_cast<int>(c));
    for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), four);
#endif
    for (; i < n; ++i) d[i] = c;
}

// n pixels with one colour laid over them: Over4 with what depends on the colour alone worked
// out once, outside the loop.
void FillRow(uint32_t* d, uint32_t c, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i src = _mm_set1_epi32(static_cast<int>(c)), zero = _mm_setzero_si128();
    const __m128i k = _mm_set1_epi16(static_cast<short>(255u - (c >> 24)));
    for (; i + 4 <= n; i += 4) {
        __m128i* dst = reinterpret_cast<__m128i*>(d + i);
        __m128i px = _mm_loadu_si128(dst);
        __m128i lo = Scale16(_mm_unpacklo_epi8(px, zero), k), hi = Scale16(_mm_unpackhi_epi8(px, zero), k);
        _mm_storeu_si128(dst, _mm_add_epi8(src, _mm_packus_epi16(lo, hi)));
    }
#elif defined(__wasm_simd128__)
    const v128_t src = wasm_i32x4_splat(static_cast<int32_t>(c));
    for (; i + 4 <= n; i += 4) wasm_v128_store(d + i, Over4(src, wasm_v128_load(d + i)));
#endif
    for (; i < n; ++i) d[i] = Over(c, d[i]);
}

// The eight pixels the eight indices packed in v (the first in the lowest byte) stand for,
// stored at d: built in vector registers and stored two at a time, where storing them one by one
// would take a store for every pixel.
inline void LookUpEight(uint32_t* d, uint64_t v, const uint32_t* palette) {
    auto at = [&](int k) { return palette[(v >> (8 * k)) & 0xFFu]; };
#if defined(__SSE2__)
    auto pair = [&](int k) {
        return _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(at(k))), _mm_cvtsi32_si128(static_cast<int>(at(k + 1))));
    };
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi64(pair(0), pair(2)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4), _mm_unpacklo_epi64(pair(4), pair(6)));
#elif defined(__wasm_simd128__)
    auto four = [&](int k) {
        return wasm_i32x4_make(static_cast<int32_t>(at(k)), static_cast<int32_t>(at(k + 1)), static_cast<int32_t>(at(k + 2)),
                               static_cast<int32_t>(at(k + 3)));
    };
    wasm_v128_store(d, four(0));
    wasm_v128_store(d + 4, four(4));
#else
    for (int k = 0; k < 8; ++k) d[k] = at(k);
#endif
}

} // namespace

void ToOrder(std::vector<uint32_t>& pixels, PixelOrder order) {
    if (order == PixelOrder::ARGB8888) return;
    for (uint32_t& p : pixels) p = SwapRedBlue(p);
}

uint32_t PremultipliedArgb(float r, float g, float b, float a) {
    auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    uint32_t A = byte(a);
    auto pm = [&](float v) { return (byte(v) * A + 127u) / 255u; };
    return A << 24 | pm(r) << 16 | pm(g) << 8 | pm(b);
}

void FillRect(const PixelTarget& dst, const IntRect& area, uint32_t c) {
    IntRect r = area.Intersect(dst.bounds);
    if (r.Empty()) return;
    uint32_t a = c >> 24;
    if (a == 0) return;
    for (int y = r.y0; y < r.y1; ++y) {
        uint32_t* row = dst.At(r.x0, y);
        if (a == 255) FillCopies(row, c, r.Width());
        else FillRow(row, c, r.Width());
    }
}

void Blit(const PixelTarget& dst, const IntRect& area, const uint32_t* src, int w, int h, int x, int y, uint8_t opacity,
          bool opaqueSource) {
    IntRect r = area.Intersect(dst.bounds).Intersect({x, y, x + w, y + h});
    if (r.Empty() || opacity == 0) return;
    int n = r.Width();
    for (int row = r.y0; row < r.y1; ++row) {
        uint32_t* d = dst.At(r.x0, row);
        const uint32_t* s = src + static_cast<size_t>(row - y) * static_cast<size_t>(w) + (r.x0 - x);
        if (opacity == 255 && opaqueSource) std::memcpy(d, s, static_cast<size_t>(n) * sizeof(uint32_t));
        else BlendRow(d, s, n, opacity);
    }
}

void BlitIndexed(const PixelTarget& dst, const IntRect& area, const uint8_t* src, const uint32_t* palette, int w, int h,
                 int x, int y, uint8_t opacity, bool opaqueSource) {
    IntRect r = area.Intersect(dst.bounds).Intersect({x, y, x + w, y + h});
    if (r.Empty() || opacity == 0) return;
    int n = r.Width();
    const bool plain = opacity == 255;
    // Groups of eight pixels of one index (a clear margin, a panel's body) are skipped or
    // stored at once; the others are looked up into a stretch of pixels on the stack and laid
    // over as Blit lays 32-bit pixels. Each pixel's blend depends on that pixel alone, so the
    // pixels come out the same however a row is split.
    constexpr int GROUP = 8, STRETCH = 256;
    constexpr uint64_t SPREAD = 0x0101010101010101ull;
    uint32_t stretch[STRETCH];
    for (int row = r.y0; row < r.y1; ++row) {
        uint32_t* d = dst.At(r.x0, row);
        const uint8_t* s = src + static_cast<size_t>(row - y) * static_cast<size_t>(w) + (r.x0 - x);
        if (plain && opaqueSource) {
            // Eight indices are read at once: a group of one index is one fill, any other is
            // looked up into two vectors stored whole.
            int i = 0;
            for (; i + GROUP <= n; i += GROUP) {
                uint64_t v;
                std::memcpy(&v, s + i, sizeof v);
                if (v == (v & 0xFFu) * SPREAD) {
                    FillCopies(d + i, palette[v & 0xFFu], GROUP);
                    continue;
                }
                LookUpEight(d + i, v, palette);
            }
            for (; i < n; ++i) d[i] = palette[s[i]];
            continue;
        }
        int from = 0, held = 0;  // the pixels [from, from + held) wait in the stretch
        auto flush = [&] {
            if (held > 0) BlendRow(d + from, stretch, held, opacity);
            held = 0;
        };
        int i = 0;
        for (; i + GROUP <= n; i += GROUP) {
            uint64_t v;
            std::memcpy(&v, s + i, sizeof v);
            if (v == (v & 0xFFu) * SPREAD) {
                // One pixel, scaled once, laid over all eight (a clear one leaves the row as it
                // is): the same arithmetic as blending each, without looking each up.
                uint32_t p = palette[v & 0xFFu];
                if (!plain && (p >> 24) != 0) p = Scale(p, opacity);
                uint32_t a = p >> 24;
                flush();
                if (a == 255) FillCopies(d + i, p, GROUP);
                else if (a != 0) FillRow(d + i, p, GROUP);
                continue;
            }
            if (plain) {
                // A group of opaque pixels (the inside of a look of many colours) is stored
                // as it is looked up: blending would give the same pixels.
                uint32_t px[GROUP];
                uint32_t all = 0xFFFFFFFFu;
                for (int j = 0; j < GROUP; ++j) all &= px[j] = palette[s[i + j]];
                if ((all >> 24) == 255) {
                    flush();
                    std::memcpy(d + i, px, sizeof px);
                    continue;
                }
                if (held == 0) from = i;
                std::memcpy(stretch + held, px, sizeof px);
                held += GROUP;
                if (held == STRETCH) flush();
                continue;
            }
            if (held == 0) from = i;
            for (int j = 0; j < GROUP; ++j) stretch[held + j] = palette[s[i + j]];
            held += GROUP;
            if (held == STRETCH) flush();
        }
        if (held == 0) from = i;
        for (; i < n; ++i) stretch[held++] = palette[s[i]];
        flush();
    }
}

} // namespace Engine::Frame
