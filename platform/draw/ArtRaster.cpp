// Signed-distance shapes and their anti-aliased fill.
#include "platform/draw/ArtRaster.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace Engine::Art {

namespace {

float Length(V2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
V2 Min(V2 a, V2 b) { return {std::min(a.x, b.x), std::min(a.y, b.y)}; }
V2 Max(V2 a, V2 b) { return {std::max(a.x, b.x), std::max(a.y, b.y)}; }

uint32_t Hash(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

#if defined(__wasm_simd128__)
// A pixel's four channels at once in float lanes, in the bytes' order in memory (blue, green,
// red, alpha), each lane with exactly the operations the plain code does per channel, so every
// pixel comes out bit for bit the same.
// std::clamp(v, lo, hi) per lane (pmax and pmin are its comparisons, NaN kept as it keeps it).
inline v128_t ClampLanes(v128_t v, float lo, float hi) {
    return wasm_f32x4_pmin(wasm_f32x4_pmax(v, wasm_f32x4_splat(lo)), wasm_f32x4_splat(hi));
}

// Lanes of channel values (0..255 plus the half that rounds) truncated into one pixel's bytes.
inline uint32_t PackLanes(v128_t v) {
    v128_t words = wasm_i32x4_trunc_sat_f32x4(v);
    v128_t halves = wasm_u16x8_narrow_i32x4(words, words);
    return static_cast<uint32_t>(wasm_i32x4_extract_lane(wasm_u8x16_narrow_i16x8(halves, halves), 0));
}

// The colour's channels limited to 0..1, the alpha lane 1.
inline v128_t ColourLanes(Color c) { return ClampLanes(wasm_f32x4_make(c.b, c.g, c.r, 1.0f), 0.0f, 1.0f); }
#endif

float Lattice(int x, int y, uint32_t seed) { return static_cast<float>(Hash(x, y, seed) & 0xFFFF) / 65535.0f; }

} // namespace

Shape Circle(V2 c, float r) {
    return {[c, r](V2 p) { return Length(p - c) - r; }, {c.x - r, c.y - r}, {c.x + r, c.y + r}};
}

Shape Ellipse(V2 c, V2 radii) {
    // Distance approximated by scaling the circle distance with the local gradient.
    return {[c, radii](V2 p) {
                V2 q{(p.x - c.x) / radii.x, (p.y - c.y) / radii.y};
                float k0 = Length(q);
                V2 g{q.x / radii.x, q.y / radii.y};
                float k1 = Length(g);
                if (k1 < 1e-6f) return -std::min(radii.x, radii.y);
                return k0 * (k0 - 1.0f) / k1;
            },
            {c.x - radii.x, c.y - radii.y}, {c.x + radii.x, c.y + radii.y}};
}

Shape RoundBox(V2 c, V2 half, float radius, float degrees) {
    float a = degrees * DEG_TO_RAD;
    float cs = std::cos(a), sn = std::sin(a);
    radius = std::min({radius, half.x, half.y});
    float ex = std::abs(cs) * half.x + std::abs(sn) * half.y;
    float ey = std::abs(sn) * half.x + std::abs(cs) * half.y;
    return {[c, half, radius, cs, sn](V2 p) {
                V2 d = p - c;
                V2 l{d.x * cs + d.y * sn, -d.x * sn + d.y * cs};
                V2 q{std::abs(l.x) - half.x + radius, std::abs(l.y) - half.y + radius};
                float outside = Length(Max(q, {0, 0}));
                float inside = std::min(std::max(q.x, q.y), 0.0f);
                return outside + inside - radius;
            },
            {c.x - ex, c.y - ey}, {c.x + ex, c.y + ey}};
}

Shape Capsule(V2 a, V2 b, float r) {
    return {[a, b, r](V2 p) {
                V2 pa = p - a, ba = b - a;
                float h = std::clamp(V2::Dot(pa, ba) / std::max(V2::Dot(ba, ba), 1e-9f), 0.0f, 1.0f);
                return Length(pa - ba * h) - r;
            },
            Min(a, b) - V2{r, r}, Max(a, b) + V2{r, r}};
}

Shape Polygon(std::vector<V2> pts) {
    V2 lo = pts.front(), hi = pts.front();
    for (V2 p : pts) {
        lo = Min(lo, p);
        hi = Max(hi, p);
    }
    return {[pts](V2 p) {
                float d = V2::Dot(p - pts[0], p - pts[0]);
                float s = 1.0f;
                for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i, ++i) {
                    V2 e = pts[j] - pts[i], w = p - pts[i];
                    V2 b = w - e * std::clamp(V2::Dot(w, e) / std::max(V2::Dot(e, e), 1e-9f), 0.0f, 1.0f);
                    d = std::min(d, V2::Dot(b, b));
                    bool c1 = p.y >= pts[i].y, c2 = p.y < pts[j].y, c3 = e.x * w.y > e.y * w.x;
                    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
                }
                return s * std::sqrt(d);
            },
            lo, hi};
}

Shape Outline(Shape s, float t) {
    auto d = s.distance;
    return {[d, t](V2 p) { return std::abs(d(p)) - t * 0.5f; }, s.min - V2{t, t}, s.max + V2{t, t}};
}

Shape Union(Shape a, Shape b) {
    auto da = a.distance, db = b.distance;
    return {[da, db](V2 p) { return std::min(da(p), db(p)); }, Min(a.min, b.min), Max(a.max, b.max)};
}

Shape Intersect(Shape a, Shape b) {
    auto da = a.distance, db = b.distance;
    return {[da, db](V2 p) { return std::max(da(p), db(p)); }, Max(a.min, b.min), Min(a.max, b.max)};
}

Shape Subtract(Shape a, Shape b) {
    auto da = a.distance, db = b.distance;
    return {[da, db](V2 p) { return std::max(da(p), -db(p)); }, a.min, a.max};
}

Shape Offset(Shape s, float by) {
    auto d = s.distance;
    return {[d, by](V2 p) { return d(p) - by; }, s.min - V2{by, by}, s.max + V2{by, by}};
}

Paint Solid(Color c) { return SolidPaint{c}; }

Paint Linear(V2 from, Color a, V2 to, Color b) {
    V2 d = to - from;
    return LinearPaint{from, d, std::max(V2::Dot(d, d), 1e-9f), a, b};
}

Paint Radial(V2 c, float r, Color inner, Color outer) { return RadialPaint{c, r, inner, outer}; }

Color Rgb(int hex, float alpha) {
    return {((hex >> 16) & 0xFF) / 255.0f, ((hex >> 8) & 0xFF) / 255.0f, (hex & 0xFF) / 255.0f, alpha};
}

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color Shade(Color c, float f) {
    if (f <= 1.0f) return {c.r * f, c.g * f, c.b * f, c.a};
    float t = std::min(f - 1.0f, 1.0f);
    return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}

float Noise(V2 p, uint32_t seed) {
    int x0 = static_cast<int>(std::floor(p.x)), y0 = static_cast<int>(std::floor(p.y));
    float fx = p.x - static_cast<float>(x0), fy = p.y - static_cast<float>(y0);
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    float a = Lattice(x0, y0, seed), b = Lattice(x0 + 1, y0, seed);
    float c = Lattice(x0, y0 + 1, seed), d = Lattice(x0 + 1, y0 + 1, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// ---- Raster ------------------------------------------------------------------------------------------

PixelToUnits PixelToUnits::Inverse() const {
    float det = xx * yy - xy * yx;
    if (std::abs(det) < 1e-12f) return {};
    float ixx = yy / det, ixy = -xy / det, iyx = -yx / det, iyy = xx / det;
    return {ixx, ixy, -(ixx * x0 + ixy * y0), iyx, iyy, -(iyx * x0 + iyy * y0)};
}

Raster::Raster(int width, int height, V2 ppu)
    : Raster(width, height,
             PixelToUnits{1.0f / ppu.x, 0, 0, 0, -1.0f / ppu.y, static_cast<float>(std::max(height, 1)) / ppu.y},
             {static_cast<float>(std::max(width, 1)) / ppu.x, static_cast<float>(std::max(height, 1)) / ppu.y}) {
    _upright = true;
}

Raster::Raster(int width, int height, PixelToUnits map, V2 unitSize, bool bandOnly)
    : _width(std::max(width, 1)), _height(std::max(height, 1)), _map(map), _size(unitSize),
      _pixel(std::sqrt(std::abs(map.xx * map.yy - map.xy * map.yx))), _upright(false),
      _rowEnd(bandOnly ? 0 : _height), _bandOnly(bandOnly),
      _pixels(bandOnly ? 0 : static_cast<size_t>(_width) * static_cast<size_t>(_height), 0u) {
    if (_pixel <= 0) _pixel = 1;
}

bool Raster::InBox(V2 u) const {
    // Upright images are the box; a turned one leaves what lies outside it clear.
    return _upright || (u.x >= 0 && u.y >= 0 && u.x <= _size.x && u.y <= _size.y);
}

uint32_t Raster::Opaque(Color c) {
    // What Blend computes when the alpha is 1: the old pixel is weighed by nothing.
#if defined(__wasm_simd128__)
    v128_t v = wasm_f32x4_mul(ColourLanes(c), wasm_f32x4_splat(255.0f));
    return PackLanes(wasm_f32x4_add(ClampLanes(v, 0.0f, 255.0f), wasm_f32x4_splat(0.5f)));
#else
    auto channel = [](int shift, float v) {
        return static_cast<uint32_t>(std::clamp(v * 255.0f, 0.0f, 255.0f) + 0.5f) << shift;
    };
    return 0xFF000000u | channel(16, std::clamp(c.r, 0.0f, 1.0f)) | channel(8, std::clamp(c.g, 0.0f, 1.0f)) |
           channel(0, std::clamp(c.b, 0.0f, 1.0f));
#endif
}

void Raster::Blend(int x, int y, Color c, float coverage) {
    uint32_t& px = Row(y)[x];
    px = Blended(px, c, coverage);
}

uint32_t Raster::Blended(uint32_t px, Color c, float coverage) {
    float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
    if (a <= 0) return px;
    if (a >= 1.0f) return Opaque(c);
    float keep = 1.0f - a;
#if defined(__wasm_simd128__)
    v128_t bytes = wasm_u16x8_extend_low_u8x16(wasm_i32x4_splat(static_cast<int32_t>(px)));
    v128_t old = wasm_f32x4_convert_i32x4(wasm_u32x4_extend_low_u16x8(bytes));
    v128_t v = wasm_f32x4_add(wasm_f32x4_mul(wasm_f32x4_mul(ColourLanes(c), wasm_f32x4_splat(a)), wasm_f32x4_splat(255.0f)),
                              wasm_f32x4_mul(old, wasm_f32x4_splat(keep)));
    return PackLanes(wasm_f32x4_add(ClampLanes(v, 0.0f, 255.0f), wasm_f32x4_splat(0.5f)));
#else
    auto channel = [&](int shift, float v) {
        float old = static_cast<float>((px >> shift) & 0xFF);
        return static_cast<uint32_t>(std::clamp(v * a * 255.0f + old * keep, 0.0f, 255.0f) + 0.5f) << shift;
    };
    return channel(24, 1.0f) | channel(16, std::clamp(c.r, 0.0f, 1.0f)) | channel(8, std::clamp(c.g, 0.0f, 1.0f)) |
           channel(0, std::clamp(c.b, 0.0f, 1.0f));
#endif
}

void Raster::Fill(const Shape& shape, const Paint& paint, float softness) {
    if (const auto* solid = paint.target<SolidPaint>()) return FillWith(shape, *solid, softness);
    if (const auto* radial = paint.target<RadialPaint>()) return FillWith(shape, *radial, softness);
    if (const auto* linear = paint.target<LinearPaint>()) return FillWith(shape, *linear, softness);
    FillWith(shape, paint, softness);
}

template <class P>
void Raster::FillWith(const Shape& shape, const P& paint, float softness) {
    float edge = std::max(softness, _pixel);
    // The pixels that can hold the shape: its box, grown by the edge, in pixel space.
    PixelToUnits toPixels = _map.Inverse();
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    for (V2 corner : {V2{shape.min.x - edge, shape.min.y - edge}, V2{shape.max.x + edge, shape.min.y - edge},
                      V2{shape.min.x - edge, shape.max.y + edge}, V2{shape.max.x + edge, shape.max.y + edge}}) {
        V2 p = toPixels(corner.x, corner.y);
        lo[0] = std::min(lo[0], p.x), lo[1] = std::min(lo[1], p.y);
        hi[0] = std::max(hi[0], p.x), hi[1] = std::max(hi[1], p.y);
    }
    int x0 = std::max(0, static_cast<int>(std::floor(lo[0])) - 1), x1 = std::min(_width - 1, static_cast<int>(std::ceil(hi[0])));
    int r0 = std::max(0, static_cast<int>(std::floor(lo[1])) - 1), r1 = std::min(_height - 1, static_cast<int>(std::ceil(hi[1])));
    auto coverageAt = [&](float d) {
        if (softness > 0) {
            float t = std::clamp(0.5f - d / edge, 0.0f, 1.0f);
            return t * t * (3 - 2 * t);
        }
        return std::clamp(0.5f - d / _pixel, 0.0f, 1.0f);
    };
    // Blocks of pixels are first judged by the distance at their centre: a block whose every
    // pixel must lie beyond the edge is skipped, one whose every pixel lies inside is covered
    // without asking each pixel. The reach is widened by half again for the shapes whose
    // distance is an estimate (ellipses), so no pixel that the edge touches is judged wrongly.
    constexpr int BLOCK = 8;
    bool opaque = false;
    uint32_t opaqueValue = 0;
    if constexpr (std::is_same_v<P, SolidPaint>) {
        opaque = paint.color.a >= 1.0f;
        opaqueValue = Opaque(paint.color);
    }
    // The paint is one colour along each pixel row: a solid one, or on an image whose rows run
    // along the design's x a gradient running up or down it (its x term is exactly zero).
    bool rowConstant = false;
    if constexpr (std::is_same_v<P, SolidPaint>) rowConstant = true;
    if constexpr (std::is_same_v<P, LinearPaint>) rowConstant = paint.d.x == 0 && _map.yx == 0;
    float unitX = std::hypot(_map.xx, _map.yx), unitY = std::hypot(_map.xy, _map.yy);
    float reach = 1.5f * 0.5f * static_cast<float>(BLOCK) * (unitX + unitY) + edge;
    // Blocks are laid from the shape's first row whatever rows are painted, so that a band
    // judges each pixel exactly as the whole picture does.
    for (int by = r0; by <= r1; by += BLOCK) {
        int byEnd = std::min(r1 + 1, by + BLOCK);
        if (byEnd <= _rowBegin || by >= _rowEnd) continue;
        int rowFrom = std::max(by, _rowBegin), rowTo = std::min(byEnd, _rowEnd);
        for (int bx = x0; bx <= x1; bx += BLOCK) {
            int bxEnd = std::min(x1 + 1, bx + BLOCK);
            V2 centre = _map(static_cast<float>(bx + bxEnd) * 0.5f, static_cast<float>(by + byEnd) * 0.5f);
            float dc = shape.distance(centre);
            if (dc > reach) continue;
            bool inside = dc < -reach;
            if (inside && opaque && _upright && !_eachPixel) {
                // A block wholly inside, of one opaque colour: every pixel comes out the same.
                for (int row = rowFrom; row < rowTo; ++row) {
                    uint32_t* line = Row(row);
                    std::fill(line + bx, line + bxEnd, opaqueValue);
                }
                continue;
            }
            for (int row = rowFrom; row < rowTo; ++row) {
                float y = static_cast<float>(row) + 0.5f;
                V2 first = _map(static_cast<float>(bx) + 0.5f, y), last = _map(static_cast<float>(bxEnd) - 0.5f, y);
                if (inside && rowConstant && !_eachPixel && InBox(first) && InBox(last)) {
                    // Wholly inside, in the box (units move one way along a row) and of one
                    // colour along it: a pixel's result follows from the pixel under it alone,
                    // so a run of equal pixels is blended once.
                    Color c = paint(first);
                    uint32_t* line = Row(row);
                    uint32_t under = line[bx], over = Blended(under, c, 1.0f);
                    for (int x = bx; x < bxEnd; ++x) {
                        if (line[x] != under) under = line[x], over = Blended(under, c, 1.0f);
                        line[x] = over;
                    }
                    continue;
                }
                for (int x = bx; x < bxEnd; ++x) {
                    V2 p = _map(static_cast<float>(x) + 0.5f, static_cast<float>(row) + 0.5f);
                    if (!InBox(p)) continue;
                    float coverage = inside ? 1.0f : coverageAt(shape.distance(p));
                    if (coverage > 0) Blend(x, row, paint(p), coverage);
                }
            }
        }
    }
}

void Raster::Cover(const Paint& paint) {
    for (int row = _rowBegin; row < _rowEnd; ++row) {
        for (int x = 0; x < _width; ++x) {
            V2 p = _map(static_cast<float>(x) + 0.5f, static_cast<float>(row) + 0.5f);
            if (InBox(p)) Blend(x, row, paint(p), 1.0f);
        }
    }
}

} // namespace Engine::Art
