// The compositor's blends and fills against the plain per-pixel arithmetic they stand for: the
// vector paths (SSE2 on the desktop, SIMD128 in the browser) must give every pixel exactly as
// the plain loop does, at every row length and offset, so a frame is the same whichever way and
// on whichever machine it was drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/draw/Pixels.h"

namespace {

using Engine::Frame::IntRect;
using Engine::Frame::PixelBuffer;

// Channel times k / 255, rounded half up, as the drawing code defines it.
uint32_t ScaleChannel(uint32_t c, uint32_t k) {
    uint32_t t = c * k + 128;
    return (t + (t >> 8)) >> 8;
}

uint32_t Scaled(uint32_t p, uint32_t k) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) out |= ScaleChannel((p >> shift) & 0xFF, k) << shift;
    return out;
}

// Source over destination, premultiplied, channel by channel.
uint32_t Over(uint32_t s, uint32_t d) {
    uint32_t k = 255 - (s >> 24), out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t c = ((s >> shift) & 0xFF) + ScaleChannel((d >> shift) & 0xFF, k);
        out |= (c & 0xFF) << shift;
    }
    return out;
}

// A premultiplied pixel: clear, opaque or in between, as looks have them.
uint32_t RandomPixel(std::mt19937& rng) {
    uint32_t a;
    switch (rng() % 4) {
        case 0: a = 0; break;
        case 1: a = 255; break;
        default: a = rng() % 256; break;
    }
    auto c = [&] { return a ? static_cast<uint32_t>(rng() % (a + 1)) : 0u; };
    return a << 24 | c() << 16 | c() << 8 | c();
}

TEST(Pixels, BlitsAndFillsMatchThePlainArithmeticPixelForPixel) {
    std::mt19937 rng(7);
    constexpr int W = 37, H = 5;
    for (int round = 0; round < 400; ++round) {
        PixelBuffer dst;
        dst.Resize(W, H);
        for (uint32_t& p : dst.pixels) p = RandomPixel(rng) | 0xFF000000u;
        std::vector<uint32_t> expected(dst.pixels.begin(), dst.pixels.end());
        int w = 1 + static_cast<int>(rng() % W), h = 1 + static_cast<int>(rng() % H);
        int x = static_cast<int>(rng() % W) - w / 2, y = static_cast<int>(rng() % H) - h / 2;
        IntRect area{0, 0, W, H};
        if (round % 2 == 0) {
            std::vector<uint32_t> src(static_cast<size_t>(w) * static_cast<size_t>(h));
            // Every other source comes in runs of one kind of pixel (clear margins, opaque
            // interiors, soft edges), as looks do, so the vector paths' whole-group shortcuts
            // (four clear or four opaque pixels) are met as often as the blends.
            const bool runs = round % 4 == 2;
            uint32_t kept = RandomPixel(rng);
            for (uint32_t& p : src) {
                if (!runs || rng() % 6 == 0) kept = RandomPixel(rng);
                p = kept;
            }
            uint8_t opacity = round % 3 == 0 ? 255 : static_cast<uint8_t>(rng() % 256);
            Engine::Frame::Blit(dst, area, src.data(), w, h, x, y, opacity, false);
            for (int row = std::max(0, y); row < std::min(H, y + h); ++row) {
                for (int col = std::max(0, x); col < std::min(W, x + w); ++col) {
                    uint32_t s = src[static_cast<size_t>((row - y) * w + (col - x))];
                    if (opacity != 255) s = Scaled(s, opacity);
                    uint32_t& d = expected[static_cast<size_t>(row * W + col)];
                    d = Over(s, d);
                }
            }
        } else {
            uint32_t colour = RandomPixel(rng);
            IntRect r{x, y, x + w, y + h};
            Engine::Frame::FillRect(dst, r, colour);
            for (int row = std::max(0, y); row < std::min(H, y + h); ++row) {
                for (int col = std::max(0, x); col < std::min(W, x + w); ++col) {
                    uint32_t& d = expected[static_cast<size_t>(row * W + col)];
                    d = Over(colour, d);
                }
            }
        }
        ASSERT_EQ(std::vector<uint32_t>(dst.pixels.begin(), dst.pixels.end()), expected) << "round " << round;
    }
}

// A look held as indices into a palette draws exactly the pixels the indices stand for, at any
// opacity, opaque, partly opaque or not, in rows longer than the stretch it is looked up in.
TEST(Pixels, AnIndexedBlitGivesThePixelsOfThePlainBlitOfWhatItStandsFor) {
    std::mt19937 rng(11);
    constexpr int W = 600, H = 4;
    for (int round = 0; round < 120; ++round) {
        const bool opaque = round % 3 == 0;
        std::vector<uint32_t> palette(1 + rng() % 256);
        // A look of many colours with soft edges: mostly opaque entries among translucent ones,
        // so that groups of opaque pixels of several indices meet groups to blend.
        const bool mostlyOpaque = round % 3 == 1;
        for (uint32_t& p : palette) {
            p = RandomPixel(rng);
            if (opaque || (mostlyOpaque && rng() % 8 != 0)) p |= 0xFF000000u;
        }
        int w = 1 + static_cast<int>(rng() % W), h = 1 + static_cast<int>(rng() % H);
        int x = static_cast<int>(rng() % W) - w / 3, y = static_cast<int>(rng() % H) - h / 2;
        std::vector<uint8_t> indices(static_cast<size_t>(w) * static_cast<size_t>(h));
        std::vector<uint32_t> expanded(indices.size());
        // Every other look comes in runs of one index (clear margins, opaque bodies), so that
        // groups of one index are met as often as mixed ones.
        const bool runs = round % 2 == 1;
        uint8_t kept = 0;
        for (size_t i = 0; i < indices.size(); ++i) {
            if (!runs || rng() % 20 == 0) kept = static_cast<uint8_t>(rng() % palette.size());
            indices[i] = kept;
            expanded[i] = palette[indices[i]];
        }
        uint8_t opacity = round % 4 < 2 ? 255 : static_cast<uint8_t>(rng() % 256);
        PixelBuffer plain, indexed;
        plain.Resize(W, H);
        for (uint32_t& p : plain.pixels) p = RandomPixel(rng) | 0xFF000000u;
        indexed = plain;
        IntRect area{0, 0, W, H};
        Engine::Frame::Blit(plain, area, expanded.data(), w, h, x, y, opacity, opaque);
        Engine::Frame::BlitIndexed(indexed, area, indices.data(), palette.data(), w, h, x, y, opacity, opaque);
        ASSERT_EQ(indexed.pixels, plain.pixels) << "round " << round;
    }
}

TEST(Pixels, SwappingRedAndBlueTurnsEitherOrderIntoTheOther) {
    using Engine::Frame::PixelOrder;
    std::vector<uint32_t> px = {0x80402010u, 0xFF0000FFu, 0x00000000u};
    Engine::Frame::ToOrder(px, PixelOrder::ARGB8888);
    EXPECT_EQ(px[0], 0x80402010u);
    Engine::Frame::ToOrder(px, PixelOrder::RGBA32);
    EXPECT_EQ(px, (std::vector<uint32_t>{0x80102040u, 0xFFFF0000u, 0x00000000u}));
    EXPECT_EQ(Engine::Frame::SwapRedBlue(px[0]), 0x80402010u);
}

} // namespace
