// The baked looks' budget: over it at the end of a frame, the looks drawn least recently go
// first (and before them, looks only made others from), then looks prepared for waiting
// screens, never one the last few frames drew.
#include <gtest/gtest.h>

#include "platform/draw/SpriteArt.h"
#include "platform/draw/SpriteCache.h"
#include "platform/draw/TextRaster.h"

namespace {

using Engine::Frame::SpriteCache;
using Engine::Frame::SpriteKey;

// A rounded rectangle of `side` x `side` pixels: a look that needs no art registry.
SpriteKey Box(int side, int radius) {
    SpriteKey k;
    k.source = SpriteKey::ROUNDED_RECT;
    k.ex = 4 * side;
    k.fy = -4 * side;
    k.extra = 4 * radius;
    return k;
}

// Ends frames that draw nothing, as many as a drawn look is kept over budget.
void PassRecentFrames(SpriteCache& cache) {
    for (long long i = 0; i < SpriteCache::KEEP_RECENT_FRAMES; ++i) cache.EndFrame();
}

TEST(SpriteCacheBudget, DropsTheLeastRecentlyDrawnLooksNotOnScreenAndKeepsWhatAFrameShows) {
    SpriteCache cache(nullptr);
    const size_t look = 100 * 100 * 4;
    cache.SetBudget(3 * look);
    SpriteKey a = Box(100, 1), b = Box(100, 2), c = Box(100, 3), d = Box(100, 4), e = Box(100, 5);
    ASSERT_NE(cache.Get(a), nullptr);
    cache.EndFrame();
    ASSERT_NE(cache.Get(b), nullptr);
    cache.EndFrame();
    ASSERT_NE(cache.Get(c), nullptr);
    ASSERT_NE(cache.Get(d), nullptr);
    EXPECT_EQ(cache.Bytes(), 4 * look);
    cache.EndFrame();
    // Over by one, but everything was drawn in the last few frames: kept, until they pass.
    EXPECT_EQ(cache.Bytes(), 4 * look);
    PassRecentFrames(cache);
    // The oldest, A, went; B (one frame older than C and D) stays.
    EXPECT_EQ(cache.Bytes(), 3 * look);
    EXPECT_EQ(cache.Touch(a), nullptr);
    EXPECT_NE(cache.Touch(b), nullptr);
    EXPECT_NE(cache.Touch(c), nullptr);
    EXPECT_NE(cache.Touch(d), nullptr);
    // Everything this frame shows is kept even over the budget.
    ASSERT_NE(cache.Get(e), nullptr);
    cache.EndFrame();
    EXPECT_EQ(cache.Bytes(), 4 * look);
    EXPECT_EQ(cache.Size(), 4u);
    // Later frames show only E: the rest is dropped oldest first down to the budget.
    for (long long i = 0; i <= SpriteCache::KEEP_RECENT_FRAMES; ++i) {
        cache.Touch(e);
        cache.EndFrame();
    }
    EXPECT_EQ(cache.Bytes(), 3 * look);
    EXPECT_NE(cache.Touch(e), nullptr);
    // A dropped look drawn again is painted again.
    EXPECT_NE(cache.Get(a), nullptr);
}

TEST(SpriteCacheBudget, AnUntintedLookATintWasMadeFromGoesBeforeLooksThatWereDrawn) {
    SpriteCache cache(nullptr);
    const size_t look = 100 * 100 * 4;
    cache.SetBudget(3 * look);
    SpriteKey a = Box(100, 1), b = Box(100, 2), c = Box(100, 3);
    SpriteKey tinted = a;
    tinted.tint = 0x8080FF;
    ASSERT_NE(cache.Get(b), nullptr);
    PassRecentFrames(cache);
    // The tint is made from the untinted look, painted now but never drawn itself.
    ASSERT_NE(cache.Get(tinted), nullptr);
    ASSERT_NE(cache.Get(c), nullptr);
    EXPECT_EQ(cache.Bytes(), 4 * look);
    cache.EndFrame();
    EXPECT_EQ(cache.Bytes(), 3 * look);
    EXPECT_EQ(cache.Touch(a), nullptr);
    EXPECT_NE(cache.Touch(b), nullptr) << "a look drawn a frame ago outlives a look only made a tint from";
    EXPECT_NE(cache.Touch(tinted), nullptr);
}

// A control drawn in one tint (as it is, or in its own colour), then greyed out for longer than
// a look is kept over budget (an undo button while a piece slides), then as it was: over budget,
// turning back copies and tints the looks held, and paints nothing, either way.
TEST(SpriteCacheBudget, AControlThatGreysOutAndComesBackIsNotPaintedAgain) {
    for (uint32_t own : {0xFFFFFFu, 0x8C664Du}) {
        SCOPED_TRACE(own);
        SpriteCache cache(nullptr);
        const size_t look = 100 * 100 * 4;
        SpriteKey normal = Box(100, 1), other = Box(100, 2);
        normal.tint = own;
        SpriteKey grey = normal;
        grey.tint = 0x463326;
        // Just room for what one frame shows: the control in one tint and another look.
        cache.SetBudget(2 * look);
        for (int round = 0; round < 3; ++round) {
            for (const SpriteKey* shown : {&normal, &grey}) {
                for (long long i = 0; i <= 2 * SpriteCache::KEEP_RECENT_FRAMES; ++i) {
                    ASSERT_NE(cache.Get(*shown), nullptr);
                    ASSERT_NE(cache.Get(other), nullptr);
                    cache.EndFrame();
                    // The first round paints the control's look once in each of its tints at most.
                    if (round == 0) continue;
                    EXPECT_EQ(cache.PaintedPixels(), 0) << "round " << round << (shown == &grey ? ", grey" : ", normal")
                                                        << ", frame " << i << ": painted again";
                }
            }
        }
    }
}

// A thing that moves rounds to one size, then the other, and back: over budget, neither size
// is dropped (and painted again) while it goes back and forth.
TEST(SpriteCacheBudget, TwoSizesALookAlternatesBetweenStayOverBudget) {
    SpriteCache cache(nullptr);
    const size_t look = 100 * 100 * 4;
    cache.SetBudget(look);
    SpriteKey one = Box(100, 1), other = Box(101, 1);
    for (int frame = 0; frame < 20; ++frame) {
        ASSERT_NE(cache.Get(frame % 3 == 0 ? other : one), nullptr);
        cache.EndFrame();
        if (frame == 0) continue;
        ASSERT_TRUE(cache.Baked(one) && cache.Baked(other)) << "a size dropped at frame " << frame;
    }
}

// A look prepared for a waiting screen outlives every look no frame needs any more, but not
// what the last few frames drew: with room for it beside those it stays until its next visit;
// with none it gives its room, so the cache keeps its budget.
TEST(SpriteCacheBudget, APreparedLookGoesOverBudgetOnlyAfterLooksNoFrameNeeds) {
    const size_t look = 100 * 100 * 4;
    constexpr int VISIT = 30;
    struct Case {
        size_t budget;
        bool kept;  // the prepared look is still there a visit later
    };
    for (Case c : {Case{(SpriteCache::KEEP_RECENT_FRAMES + 2) * look, true}, Case{look, false}}) {
        SpriteCache cache(nullptr);
        cache.SetBudget(c.budget);
        SpriteKey waiting = Box(100, 1);
        cache.Prepare(waiting, nullptr, true, VISIT);
        cache.EndFrame();
        // Each frame shows a look of its own: the older ones go first.
        for (int frame = 1; frame < VISIT; ++frame) {
            ASSERT_NE(cache.Get(Box(100, 2 + frame)), nullptr);
            cache.EndFrame();
        }
        EXPECT_EQ(cache.Baked(waiting), c.kept) << "budget of " << c.budget / look << " looks";
        if (c.kept) {
            EXPECT_LE(cache.Bytes(), c.budget);
        }
    }
}

// A look of few colours (a shape, its tints, a text) is held as one byte a pixel and a palette:
// it counts a quarter of the bytes against the budget and still gives back, untinted, tinted or
// resampled to a passing size, exactly the pixels painted.
TEST(SpriteCacheBudget, ALookOfFewColoursCountsAQuarterOfItsPixelsAndKeepsThemExact) {
    constexpr int SIDE = 200;
    SpriteCache cache(nullptr);
    SpriteKey plain = Box(SIDE, 24), tinted = plain;
    tinted.tint = 0x3A7FD0;
    SpriteKey passing = Box(150, 24);
    passing.passing = 1;
    passing.content = static_cast<uint64_t>(4 * SIDE) << 42 | static_cast<uint64_t>(4 * SIDE) << 21 | 4 * 24;
    std::vector<uint32_t> painted = Engine::Art::BakeRoundedRect(SIDE, SIDE, 24.0f).Pixels();
    auto pixels = [](const Engine::Frame::BakedSprite& look) {
        std::vector<uint32_t> out;
        for (size_t i = 0; i < look.indices.size(); ++i) out.push_back(look.palette[look.indices[i]]);
        return look.Indexed() ? out : look.pixels;
    };
    const Engine::Frame::BakedSprite* look = cache.Get(plain);
    ASSERT_NE(look, nullptr);
    EXPECT_TRUE(look->Indexed());
    EXPECT_LE(look->Bytes(), static_cast<size_t>(SIDE * SIDE) + 256 * 4);
    EXPECT_EQ(pixels(*look), painted);
    size_t held = cache.Bytes();
    const Engine::Frame::BakedSprite* tint = cache.Get(tinted);
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(cache.Bytes(), held + tint->Bytes()) << "the budget counts what is held";
    std::vector<uint32_t> expected = painted;
    auto mul = [](uint32_t c, uint32_t t) { return (c * t + 127u) / 255u; };
    for (uint32_t& p : expected) {
        p = (p & 0xFF000000u) | mul((p >> 16) & 0xFF, 0x3A) << 16 | mul((p >> 8) & 0xFF, 0x7F) << 8 | mul(p & 0xFF, 0xD0);
    }
    EXPECT_EQ(pixels(*tint), expected);
    const Engine::Frame::BakedSprite* small = cache.Get(passing);
    ASSERT_NE(small, nullptr);
    ASSERT_EQ(small->width, 150);
    std::vector<uint32_t> smallPixels = pixels(*small);
    for (int y = 0; y < 150; ++y) {
        for (int x = 0; x < 150; ++x) {
            int sx = (2 * x + 1) * SIDE / 300, sy = (2 * y + 1) * SIDE / 300;
            ASSERT_EQ(smallPixels[static_cast<size_t>(y * 150 + x)], painted[static_cast<size_t>(sy * SIDE + sx)])
                << "at " << x << "," << y;
        }
    }
}

// A text is placed by the size of its untinted look, and drawn in its tint: the untinted
// pixels are never drawn, so over budget they go first, while the size stays known and placing
// the text paints nothing.
TEST(SpriteCacheBudget, ATextsUntintedPixelsGoFirstAndItsSizeStays) {
    Engine::Frame::TextRaster text;
    SpriteCache cache(&text);
    const std::string words = "Order served!";
    SpriteKey plain;
    plain.source = SpriteKey::TEXT;
    plain.content = 42;
    plain.extra = 60;  // pixels
    SpriteKey tinted = plain;
    tinted.tint = 0x331F1A;
    const Engine::Frame::BakedSprite* measured = cache.Measure(plain, &words, true);
    ASSERT_NE(measured, nullptr);
    int width = measured->width, height = measured->height;
    const Engine::Frame::BakedSprite* drawnTint = cache.Get(tinted, &words);
    ASSERT_NE(drawnTint, nullptr);
    // Room for the drawn tint alone.
    cache.SetBudget(drawnTint->Bytes());
    for (long long i = 0; i <= SpriteCache::KEEP_RECENT_FRAMES; ++i) {
        ASSERT_NE(cache.Measure(plain, &words, false), nullptr);
        cache.Touch(tinted);
        cache.EndFrame();
    }
    EXPECT_FALSE(cache.Baked(plain));
    EXPECT_TRUE(cache.Baked(tinted));
    EXPECT_LE(cache.Bytes(), cache.Budget());
    const Engine::Frame::BakedSprite* again = cache.Measure(plain, &words, false);
    ASSERT_NE(again, nullptr) << "the size is kept";
    EXPECT_EQ(again->width, width);
    EXPECT_EQ(again->height, height);
    cache.EndFrame();
    EXPECT_EQ(cache.PaintedPixels(), 0) << "placing the text painted it again";
    // Drawn untinted after all (a white text): painted again.
    const Engine::Frame::BakedSprite* drawn = cache.Get(plain, &words);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->Indexed() ? drawn->indices.size() : drawn->pixels.size(),
              static_cast<size_t>(width) * static_cast<size_t>(height));
}

// Under a cover that hides the whole frame (the loading cover over a new scene), what the
// frames before it drew is seen no more: over budget, it goes at once instead of staying its
// few recent frames beside the new scene's looks, while what the hidden frame lists and the
// looks prepared for waiting screens stay.
TEST(SpriteCacheBudget, AFrameACoverHidesKeepsOnlyWhatItListsAndWhatWasPrepared) {
    SpriteCache cache(nullptr);
    const size_t look = 100 * 100 * 4;
    cache.SetBudget(2 * look);
    SpriteKey old1 = Box(100, 1), old2 = Box(100, 2), waiting = Box(100, 3), listed = Box(100, 4);
    ASSERT_NE(cache.Get(old1), nullptr);
    ASSERT_NE(cache.Get(old2), nullptr);
    cache.Prepare(waiting, nullptr, true, 30);
    cache.EndFrame();
    ASSERT_NE(cache.Get(listed), nullptr);
    cache.EndFrame();
    EXPECT_TRUE(cache.Baked(old1) && cache.Baked(old2)) << "a visible frame keeps the last few frames' looks";
    cache.Touch(listed);
    cache.EndFrame(true);
    EXPECT_FALSE(cache.Baked(old1));
    EXPECT_FALSE(cache.Baked(old2));
    EXPECT_TRUE(cache.Baked(waiting));
    EXPECT_TRUE(cache.Baked(listed));
    EXPECT_EQ(cache.Bytes(), 2 * look);
}

} // namespace
