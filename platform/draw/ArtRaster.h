// A small CPU rasteriser for the game's own art: shapes given as signed distance functions,
// filled with anti-aliased edges into an 8-bit premultiplied ARGB image. Sprites are baked with
// it at the size and turn they are drawn, so the compositor copies them without resampling.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine/Math.h"

namespace Engine::Art {

using V2 = Vector2;

// A shape: the signed distance (units; negative inside) and a box that holds it.
struct Shape {
    std::function<float(V2)> distance;
    V2 min, max;
};

Shape Circle(V2 centre, float radius);
Shape Ellipse(V2 centre, V2 radii);
// A box with rounded corners, turned by `degrees` about its centre.
Shape RoundBox(V2 centre, V2 halfSize, float radius, float degrees = 0);
Shape Capsule(V2 a, V2 b, float radius);
Shape Polygon(std::vector<V2> points);  // convex or not, any winding
// The band of width `thickness` centred on the outline of `s`.
Shape Outline(Shape s, float thickness);
Shape Union(Shape a, Shape b);
Shape Intersect(Shape a, Shape b);
Shape Subtract(Shape a, Shape b);
// Grows (positive) or shrinks the shape.
Shape Offset(Shape s, float by);

// Colour at a point.
using Paint = std::function<Color(V2)>;
// The paint of one colour everywhere; a fill knows it by its type and skips asking each pixel.
struct SolidPaint {
    Color color;
    Color operator()(V2) const { return color; }
};
Color Rgb(int hex, float alpha = 1.0f);
Color Mix(Color a, Color b, float t);

// The two gradients, also known to a fill by their types so it can call them directly.
struct LinearPaint {
    V2 from, d;
    float len2;
    Color a, b;
    Color operator()(V2 p) const { return Mix(a, b, std::clamp(V2::Dot(p - from, d) / len2, 0.0f, 1.0f)); }
};
struct RadialPaint {
    V2 centre;
    float radius;
    Color inner, outer;
    Color operator()(V2 p) const {
        V2 q = p - centre;
        return Mix(inner, outer, std::clamp(std::sqrt(q.x * q.x + q.y * q.y) / radius, 0.0f, 1.0f));
    }
};

Paint Solid(Color c);
Paint Linear(V2 from, Color a, V2 to, Color b);
Paint Radial(V2 centre, float radius, Color inner, Color outer);
Color Shade(Color c, float factor);  // factor < 1 darkens, > 1 lightens towards white

// Cheap smooth value noise in [0, 1], the same on every machine.
float Noise(V2 p, uint32_t seed = 0);

// From image pixels to units: a pixel centre (x, y), x to the right and y down from the
// image's upper-left corner, lies at units (xx * x + xy * y + x0, yx * x + yy * y + y0).
struct PixelToUnits {
    float xx = 1, xy = 0, x0 = 0;
    float yx = 0, yy = -1, y0 = 0;
    V2 operator()(float x, float y) const { return {xx * x + xy * y + x0, yx * x + yy * y + y0}; }
    // The inverse map, from units to pixels.
    PixelToUnits Inverse() const;
};

// A premultiplied ARGB image (alpha in the top byte) with a units-to-pixels mapping: unit (0, 0)
// is the lower-left corner of the design box, y points up. Upright images span the box exactly;
// turned ones hold the turned box and leave the rest transparent.
class Raster {
public:
    // An upright image: one unit spans `pixelsPerUnit` pixels on each axis.
    Raster(int width, int height, V2 pixelsPerUnit);
    // Any turn, mirror or stretch of the box `unitSize` given by its pixel-to-units map. With
    // `bandOnly`, Pixels() holds only the rows of the band PaintRows last set, cleared when it is
    // set, which a caller painting a picture a band at a time takes away before the next: a
    // large picture never holds all its rows at 32 bits.
    Raster(int width, int height, PixelToUnits map, V2 unitSize, bool bandOnly = false);

    int Width() const { return _width; }
    int Height() const { return _height; }
    // The design box in units.
    V2 Size() const { return _size; }
    // Premultiplied ARGB pixels, rows from the top.
    const std::vector<uint32_t>& Pixels() const { return _pixels; }
    std::vector<uint32_t>& Pixels() { return _pixels; }
    void Finish() {}

    // Fills the shape; `softness` (units) widens the edge into a blur, for shadows and glows.
    void Fill(const Shape& shape, const Paint& paint, float softness = 0);
    void Fill(const Shape& shape, Color color, float softness = 0) { Fill(shape, Solid(color), softness); }
    // Paints every pixel of the box where `paint` is not fully transparent.
    void Cover(const Paint& paint);
    // Later fills touch only rows [begin, end): a picture can be painted a band at a time, by
    // running its routine once per band, every pixel coming out as it would in one go.
    void PaintRows(int begin, int end) {
        _rowBegin = std::max(begin, 0);
        _rowEnd = std::min(end, _height);
        if (_bandOnly) {
            // Only the band is held, cleared: its rows are painted from nothing.
            _storedFrom = _rowBegin;
            _pixels.assign(static_cast<size_t>(std::max(_rowEnd - _rowBegin, 0)) * static_cast<size_t>(_width), 0u);
        }
    }
    // On: later fills work out every pixel on its own, without the shortcuts for runs of pixels
    // that must come out alike; what the shortcuts make must match it pixel for pixel.
    void JudgeEachPixel(bool on) { _eachPixel = on; }

private:
    void Blend(int x, int y, Color c, float coverage);
    // What Blend makes of the pixel `px`: a function of it, the colour and the coverage alone.
    static uint32_t Blended(uint32_t px, Color c, float coverage);
    // Fill's work with the paint called as the given type.
    template <class P>
    void FillWith(const Shape& shape, const P& paint, float softness);
    // Blend's result for an opaque colour at full coverage, which does not depend on the pixel.
    static uint32_t Opaque(Color c);
    bool InBox(V2 units) const;

    int _width, _height;
    PixelToUnits _map;
    V2 _size;
    float _pixel;  // one pixel's length in units
    bool _upright;
    // The pixels of row y start at (y - _storedFrom) * _width.
    uint32_t* Row(int y) { return _pixels.data() + static_cast<size_t>(y - _storedFrom) * static_cast<size_t>(_width); }

    int _rowBegin = 0, _rowEnd = 0;
    int _storedFrom = 0;  // the first row held
    bool _bandOnly = false;
    bool _eachPixel = false;
    std::vector<uint32_t> _pixels;
};

} // namespace Engine::Art
