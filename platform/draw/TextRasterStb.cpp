// The rasteriser of builds without SDL: stb_truetype draws each laid-out line from the font's
// bytes in memory, measured as SDL_ttf measures (pixels per em, line height from the ascender
// and descender, whole-pixel advances with kerning), so a text takes the same room in both.
#include "platform/draw/TextRaster.h"

#include <algorithm>
#include <cmath>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wcast-qual"
#endif
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace Engine::Frame {

namespace {

// The code point of the UTF-8 character at `i`, moving `i` past it; U+FFFD for a broken one.
char32_t DecodeUtf8(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    uint8_t b = byte(i++);
    if (b < 0x80) return b;
    int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (more < 0 || b >= 0xF8) return 0xFFFD;
    char32_t c = b & (0x3F >> more);
    for (int k = 0; k < more; ++k) {
        if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
        c = c << 6 | (byte(i++) & 0x3F);
    }
    return c;
}

class StbFace final : public FontFace {
public:
    StbFace(const stbtt_fontinfo& info, int pixels) : _info(info) {
        _scale = stbtt_ScaleForMappingEmToPixels(&_info, static_cast<float>(pixels));
        int ascent = 0, descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&_info, &ascent, &descent, &gap);
        _ascent = static_cast<int>(std::ceil(static_cast<float>(ascent) * _scale));
        _height = static_cast<int>(std::ceil(static_cast<float>(ascent - descent) * _scale));
        _lineSkip = static_cast<int>(std::ceil(static_cast<float>(ascent - descent + gap) * _scale));
    }

    int Height() const override { return _height; }
    int LineSkip() const override { return _lineSkip; }

    int Width(std::string_view line) override { return Place(line); }

    bool Draw(std::string_view line, LineCoverage& out) override {
        out.width = Place(line);
        out.height = _height;
        out.alpha.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
        for (const Placed& g : _placed) {
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            stbtt_GetGlyphBitmapBox(&_info, g.glyph, _scale, _scale, &x0, &y0, &x1, &y1);
            int w = x1 - x0, h = y1 - y0;
            if (w <= 0 || h <= 0) continue;
            _glyph.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
            stbtt_MakeGlyphBitmap(&_info, _glyph.data(), w, h, w, _scale, _scale, g.glyph);
            int left = g.x + x0, top = _ascent + y0;
            for (int y = std::max(0, -top); y < h && top + y < out.height; ++y) {
                uint8_t* dst = out.alpha.data() + static_cast<size_t>(top + y) * static_cast<size_t>(out.width);
                const uint8_t* src = _glyph.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
                for (int x = std::max(0, -left); x < w && left + x < out.width; ++x) {
                    dst[left + x] = std::max(dst[left + x], src[x]);
                }
            }
        }
        return true;
    }

private:
    struct Placed {
        int glyph;
        int x;  // the pen position, from the line's left edge
    };

    // Places the glyphs of `line` on whole pixels and returns the width they take: the pen's
    // end or the last ink, whichever is further, after moving ink left of the start inside.
    int Place(std::string_view line) {
        _placed.clear();
        int pen = 0, left = 0, right = 0, previous = 0;
        for (size_t i = 0; i < line.size();) {
            int glyph = stbtt_FindGlyphIndex(&_info, static_cast<int>(DecodeUtf8(line, i)));
            if (previous) pen += static_cast<int>(std::lround(stbtt_GetGlyphKernAdvance(&_info, previous, glyph) * _scale));
            int advance = 0, bearing = 0;
            stbtt_GetGlyphHMetrics(&_info, glyph, &advance, &bearing);
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            stbtt_GetGlyphBitmapBox(&_info, glyph, _scale, _scale, &x0, &y0, &x1, &y1);
            if (x1 > x0) {
                left = std::min(left, pen + x0);
                right = std::max(right, pen + x1);
            }
            _placed.push_back({glyph, pen});
            pen += static_cast<int>(std::lround(static_cast<float>(advance) * _scale));
            previous = glyph;
        }
        for (Placed& g : _placed) g.x -= left;
        return std::max(pen, right) - left;
    }

    stbtt_fontinfo _info;
    float _scale = 1;
    int _ascent = 0, _height = 0, _lineSkip = 0;
    std::vector<Placed> _placed;
    std::vector<uint8_t> _glyph;
};

} // namespace

std::unique_ptr<FontFace> OpenStbFace(const std::vector<uint8_t>& file, int pixels, std::string& error) {
    stbtt_fontinfo info;
    int offset = file.empty() ? -1 : stbtt_GetFontOffsetForIndex(file.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&info, file.data(), offset)) {
        error = "not a TrueType font";
        return nullptr;
    }
    if (pixels <= 0) {
        error = "no size";
        return nullptr;
    }
    return std::make_unique<StbFace>(info, pixels);
}

} // namespace Engine::Frame
