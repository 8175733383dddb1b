// The baked looks' budget: over it at the end of a frame, the looks drawn least recently go
// first (and before them, looks only made others from), never one the frame drew, and a look
// prepared for a waiting screen stays until it is next prepared.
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

TEST(SpriteCacheBudget, APreparedLookIsKeptOverBudgetUntilItsNextVisit) {
    SpriteCache cache(nullptr);
    const size_t look = 100 * 100 * 4;
    cache.SetBudget(look);
    SpriteKey waiting = Box(100, 1);
    constexpr int VISIT = 30;
    cache.Prepare(waiting, nullptr, true, VISIT);
    cache.EndFrame();
    // Each frame shows a look of its own, over the budget with the prepared one.
    for (int frame = 1; frame <= VISIT; ++frame) {
        ASSERT_NE(cache.Get(Box(100, 2 + frame)), nullptr);
        cache.EndFrame();
        ASSERT_TRUE(cache.Baked(waiting)) << "dropped " << frame << " frames after it was prepared";
    }
    // Not visited again: it goes like any other look drawn that long ago.
    ASSERT_NE(cache.Get(Box(100, 2)), nullptr);
    PassRecentFrames(cache);
    cache.EndFrame();
    EXPECT_FALSE(cache.Baked(waiting));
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
