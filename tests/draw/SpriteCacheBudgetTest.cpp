// The baked looks' budget: over it at the end of a frame, the looks drawn least recently go
// first, and never one the frame drew.
#include <gtest/gtest.h>

#include "platform/draw/SpriteCache.h"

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
    // Over by one: the oldest, A, went; B (one frame older than C and D) stays.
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
    // The next frame shows only E: the rest is dropped oldest first down to the budget.
    cache.Touch(e);
    cache.EndFrame();
    EXPECT_EQ(cache.Bytes(), 3 * look);
    EXPECT_NE(cache.Touch(e), nullptr);
    // A dropped look drawn again is painted again.
    EXPECT_NE(cache.Get(a), nullptr);
}

} // namespace
