// The app icon from the sprite art.
#include "app/web/AppIcon.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/draw/ArtRaster.h"
#include "platform/draw/PngWriter.h"
#include "platform/draw/SpriteArt.h"
#include "platform/engine/Log.h"

// Draws a square icon in memory and writes it as a PNG: a sprite baked at its final size, centred
// on one background colour. Each pixel gets its colour first, with the sprite laid over the
// background, and then its alpha from the rounded corners. A maskable icon keeps square corners
// and a smaller sprite, because the platform cuts it to its own shape. Failures are logged and
// returned as false, and the file is written only once the picture is complete.
bool WriteAppIcon(const std::string& path, int size, bool maskable) {
    if (size < 16 || size > 2048) {
        Engine::Log::Error("icon: size " + std::to_string(size) + " is outside 16 to 2048 pixels");
        return false;
    }
    const Engine::Art::SpriteEntry* piece = Engine::Art::SpriteRegistry::Builtin().Find("nigiri_with_salmon_horizontal");
    if (!piece) {
        Engine::Log::Error("icon: the art has no salmon nigiri");
        return false;
    }
    // The piece is twice as wide as high; it spans 78 % of the width (62 % for a maskable icon).
    int w = static_cast<int>(std::lround(size * (maskable ? 0.62 : 0.78)));
    int h = w / 2;
    Engine::Art::Raster art = Engine::Art::SpriteRegistry::Bake(*piece, w, h, static_cast<float>(h));
    const uint32_t background = 0xFF6B3F2Au;
    float radius = maskable ? 0.0f : static_cast<float>(size) * 0.18f;
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 0);
    // At size 512, not maskable, w is 399 and h 199, which puts the sprite at left 56 and top 156.
    int left = (size - w) / 2, top = (size - h) / 2;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Inside the rounded square?
            float dx = std::max({radius - (static_cast<float>(x) + 0.5f), (static_cast<float>(x) + 0.5f) - (static_cast<float>(size) - radius), 0.0f});
            float dy = std::max({radius - (static_cast<float>(y) + 0.5f), (static_cast<float>(y) + 0.5f) - (static_cast<float>(size) - radius), 0.0f});
            // Fades the edge over one pixel: a pixel centre exactly `radius` from the corner
            // circle's centre gets 0.5, half a pixel further in 1, half a pixel further out 0.
            // Away from the corners the distance term never lowers it below 1.
            float coverage = radius > 0 ? std::clamp(radius + 0.5f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f) : 1.0f;
            uint32_t p = background;
            int ax = x - left, ay = y - top;
            if (ax >= 0 && ay >= 0 && ax < w && ay < h) {
                // The art is premultiplied: lay it over the background.
                uint32_t s = art.Pixels()[static_cast<size_t>(ay) * static_cast<size_t>(w) + static_cast<size_t>(ax)];
                uint32_t sa = s >> 24;
                auto mix = [&](int shift) {
                    uint32_t sc = (s >> shift) & 0xFF, dc = (background >> shift) & 0xFF;
                    // A premultiplied channel is at most its alpha, so the sum stays within 255
                    // and cannot spill into the next channel. With sc 100, sa 128 and dc 107 it is
                    // 100 + 53 = 153.
                    return (sc + dc * (255 - sa) / 255) << shift;
                };
                p = 0xFF000000u | mix(16) | mix(8) | mix(0);
            }
            uint8_t* out = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
            out[0] = static_cast<uint8_t>((p >> 16) & 0xFF);
            out[1] = static_cast<uint8_t>((p >> 8) & 0xFF);
            out[2] = static_cast<uint8_t>(p & 0xFF);
            out[3] = static_cast<uint8_t>(std::lround(coverage * 255.0f));
        }
    }
    if (!Engine::Png::Write(path, rgba.data(), size, size, size * 4)) {
        Engine::Log::Error("icon: cannot write '" + path + "'");
        return false;
    }
    return true;
}
