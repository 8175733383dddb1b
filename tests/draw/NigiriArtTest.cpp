// A served nigiri on the white order board reads apart from the bare topping at a glance: over
// a white ground, most of the piece's box looks different, not only a thin rim.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/draw/SpriteArt.h"

namespace {

using namespace Engine;

// The premultiplied pixel laid over white, as the order board's tiles show it.
uint32_t OverWhite(uint32_t p, int channel) {
    int a = static_cast<int>(p >> 24);
    int c = static_cast<int>((p >> (channel * 8)) & 0xFF);
    return static_cast<uint32_t>(c + (255 - a));
}

// The share of the box in which the two sprites, laid over white, differ plainly.
float DifferingShare(const char* a, const char* b) {
    const auto& reg = Art::SpriteRegistry::Builtin();
    const Art::SpriteEntry* ea = reg.Find(a);
    const Art::SpriteEntry* eb = reg.Find(b);
    EXPECT_TRUE(ea && eb);
    if (!ea || !eb) return 0;
    int w = static_cast<int>(ea->natural.x * 48), h = static_cast<int>(ea->natural.y * 48);
    Art::Raster ra = Art::SpriteRegistry::Bake(*ea, w, h, 48);
    Art::Raster rb = Art::SpriteRegistry::Bake(*eb, w, h, 48);
    size_t differing = 0;
    for (size_t i = 0; i < ra.Pixels().size(); ++i) {
        int most = 0;
        for (int ch = 0; ch < 3; ++ch)
            most = std::max(most, std::abs(static_cast<int>(OverWhite(ra.Pixels()[i], ch)) - static_cast<int>(OverWhite(rb.Pixels()[i], ch))));
        differing += most > 60;
    }
    return static_cast<float>(differing) / static_cast<float>(ra.Pixels().size());
}

TEST(NigiriArt, AServedNigiriDiffersFromItsBareToppingOverMostOfItsBox) {
    for (const char* topping : {"Salmon", "Tamago", "Tuna", "Shrimp"}) {
        for (const char* way : {"Horizontal", "Vertical"}) {
            std::string bare = std::string("Nigiri") + topping + way, served = std::string("NigiriWith") + topping + way;
            EXPECT_GT(DifferingShare(served.c_str(), bare.c_str()), 0.35f) << served << " against " << bare;
        }
    }
}

} // namespace
