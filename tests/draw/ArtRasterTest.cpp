// The painter of looks against the plain per-channel arithmetic it stands for: the browser's
// build lays a pixel's four channels into vector lanes, and must give every pixel exactly as the
// plain code does on the desktop, whatever the colour (channels outside 0..1 included), its
// alpha and the edge's coverage, over whatever was painted before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/draw/ArtRaster.h"
#include "platform/draw/SpriteArt.h"

namespace {

using Engine::Color;
using Engine::Art::Raster;
using Engine::Art::Shape;
using Engine::Art::V2;

// A colour laid over a premultiplied ARGB pixel with this coverage, channel by channel.
uint32_t Laid(uint32_t px, Color c, float coverage) {
    float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
    if (a <= 0) return px;
    float keep = a >= 1.0f ? 0.0f : 1.0f - a;
    auto channel = [&](int shift, float v) {
        v = std::clamp(v, 0.0f, 1.0f);
        float value = a >= 1.0f ? v * 255.0f : v * a * 255.0f + static_cast<float>((px >> shift) & 0xFF) * keep;
        return static_cast<uint32_t>(std::clamp(value, 0.0f, 255.0f) + 0.5f) << shift;
    };
    return channel(24, 1.0f) | channel(16, c.r) | channel(8, c.g) | channel(0, c.b);
}

TEST(ArtRaster, FillsLayColoursAsThePlainArithmeticPixelForPixel) {
    struct Case {
        Color colour;
        float coverage;  // of every pixel: the shape's distance is the same everywhere
    };
    const Case cases[] = {
        {{0.8f, 0.3f, 0.1f, 1.0f}, 1.0f},     // opaque, whole: the old pixel counts for nothing
        {{0.8f, 0.3f, 0.1f, 1.0f}, 0.37f},    // an anti-aliased edge
        {{0.2f, 0.9f, 0.6f, 0.5f}, 0.999f},   // translucent
        {{1.0f, 1.0f, 1.0f, 0.12f}, 0.5f},    // a faint highlight
        {{1.3f, -0.2f, 0.5f, 0.7f}, 0.8f},    // channels outside 0..1, as shading can make them
        {{0.4f, 0.4f, 0.4f, 1.4f}, 0.75f},    // alpha over 1 times coverage: clamped to whole
        {{0.9f, 0.1f, 0.3f, 0.01f}, 0.02f},   // next to nothing
    };
    std::mt19937 rng(11);
    constexpr int W = 19, H = 7;
    for (const Case& c : cases) {
        Raster raster(W, H, V2{1, 1});  // one unit a pixel: coverage is 0.5 less the distance
        std::vector<uint32_t>& px = raster.Pixels();
        for (uint32_t& p : px) {
            uint32_t a = rng() % 256;
            auto channel = [&] { return static_cast<uint32_t>(rng() % (a + 1)); };
            p = a << 24 | channel() << 16 | channel() << 8 | channel();
        }
        const std::vector<uint32_t> before = px;
        const float distance = 0.5f - c.coverage;
        raster.Fill(Shape{[distance](V2) { return distance; }, {0, 0}, {W, H}}, c.colour);
        for (size_t i = 0; i < px.size(); ++i) {
            ASSERT_EQ(px[i], Laid(before[i], c.colour, c.coverage))
                << "pixel " << i << " of colour (" << c.colour.r << ", " << c.colour.g << ", " << c.colour.b << ", "
                << c.colour.a << ") at coverage " << c.coverage;
        }
    }
}

// The painter's shortcuts (runs of pixels inside a shape that must come out alike, a gradient
// painted once a row, what a picture keeps from one row for the next) against every pixel worked
// out on its own, and against the picture painted a row at a time, each row afresh as a band is:
// every built-in sprite, upright and mapped as the art cache maps it, at sizes whose rows and
// columns fall on and off the shortcuts' blocks, including a full-screen ad card's panel, comes
// out the same pixel for pixel.
TEST(ArtRaster, ShortcutsPaintEverySpriteAsEachPixelOnItsOwn) {
    using Engine::Art::PixelToUnits;
    using Engine::Art::SpriteRegistry;
    struct Size {
        int width, height;
        float ppu;  // pixels per unit of a free-box sprite
    };
    const Size sizes[] = {{37, 23, 9.5f}, {113, 225, 100}, {900, 1500, 100}};
    const SpriteRegistry& registry = SpriteRegistry::Builtin();
    for (const std::string& name : registry.Names()) {
        const Engine::Art::SpriteEntry& entry = *registry.Find(name);
        bool freeBox = entry.natural.x <= 0 || entry.natural.y <= 0;
        for (const Size& size : sizes) {
            if (size.width > 200 && name != "panel") continue;  // the large one for the card alone
            V2 units = freeBox ? V2{size.width / size.ppu, size.height / size.ppu} : entry.natural;
            float h = static_cast<float>(size.height);
            // Upright, and as the cache maps a look: pixel centres to units, y up.
            PixelToUnits map{units.x / size.width, 0, 0, 0, -units.y / h, units.y};
            for (bool mapped : {false, true}) {
                auto paint = [&](bool eachPixel) {
                    Raster r = mapped ? Raster(size.width, size.height, map, units)
                                      : Raster(size.width, size.height, V2{size.width / units.x, h / units.y});
                    r.JudgeEachPixel(eachPixel);
                    entry.paint(r, r.Size());
                    return r.Pixels();
                };
                auto rowByRow = [&] {
                    Raster r = mapped ? Raster(size.width, size.height, map, units)
                                      : Raster(size.width, size.height, V2{size.width / units.x, h / units.y});
                    r.JudgeEachPixel(true);
                    for (int row = 0; row < size.height; ++row) {
                        r.PaintRows(row, row + 1);
                        entry.paint(r, r.Size());
                    }
                    return r.Pixels();
                };
                std::vector<uint32_t> fast = paint(false), plain = paint(true);
                std::vector<uint32_t> rows = size.width > 200 ? plain : rowByRow();
                ASSERT_EQ(fast.size(), plain.size());
                size_t differ = 0, differRows = 0;
                for (size_t i = 0; i < fast.size(); ++i) differ += fast[i] != plain[i], differRows += fast[i] != rows[i];
                EXPECT_EQ(differ, 0u) << name << " at " << size.width << " x " << size.height
                                      << (mapped ? ", mapped" : ", upright") << ": pixels that differ";
                EXPECT_EQ(differRows, 0u) << name << " at " << size.width << " x " << size.height
                                          << (mapped ? ", mapped" : ", upright") << ": pixels unlike a row at a time";
            }
        }
    }
}

} // namespace
