// The sprite registry: every sprite name the game uses, mapped to the routine that paints it.
// Names are the lower-case kind names ("hossomaki_rice", "nigiri_with_salmon_vertical",
// "miso_soup"); CamelCase spellings ("NigiriWithSalmonVertical") find the same sprite.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw/ArtRaster.h"

namespace Engine::Art {

struct SpriteEntry {
    std::string name;
    // The box the routine paints in, in units (a board cell is 1). {0, 0}: any box; the routine
    // gets the drawn box measured in units of the caller's pixelsPerUnit.
    V2 natural{0, 0};
    // When > 0 the sprite repeats every `tile` units instead of stretching.
    float tile = 0;
    std::function<void(Raster&, V2 box)> paint;
    // A drop shadow of its own: left out at quality levels without shadows.
    bool shadow = false;
};

class SpriteRegistry {
public:
    // The registry with every built-in sprite.
    static const SpriteRegistry& Builtin();

    void Add(SpriteEntry entry);
    const SpriteEntry* Find(std::string_view name) const;
    std::vector<std::string> Names() const;

    // "NigiriWithSalmonHorizontal" and "nigiri_with_salmon_horizontal" both give the latter.
    static std::string Normalise(std::string_view name);

    // Paints a sprite upright into a width x height image; pixelsPerUnit sizes a free-box sprite.
    static Raster Bake(const SpriteEntry& entry, int width, int height, float pixelsPerUnit);
    // Paints a sprite turned, mirrored or stretched as `map` says; `box` is the drawn box in units,
    // used by free-box sprites (the others paint their natural box).
    static Raster Bake(const SpriteEntry& entry, int width, int height, const PixelToUnits& map, V2 box);

private:
    std::map<std::string, SpriteEntry, std::less<>> _entries;
};

// A plain rounded rectangle, white, for tinted UI images with round corners.
Raster BakeRoundedRect(int width, int height, float radiusPixels);

// The sushi pieces (one per board kind); defined beside the other sprites.
void AddSushiSprites(SpriteRegistry& registry);
void AddDressingSprites(SpriteRegistry& registry);
void AddInterfaceSprites(SpriteRegistry& registry);

} // namespace Engine::Art
