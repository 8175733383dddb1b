// The benchmarks' allocation counter, and the game's steady frames measured with it: a level at
// rest, drawn every frame, allocates nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

#include "app/game/PlaytestDriver.h"
#include "bench/support/AllocCounter.h"
#include "composition/GameBootstrap.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/draw/Offscreen.h"
#include "platform/engine/Log.h"
#include "tests/support/TempFolder.h"

namespace {

// Called through volatile pointers so the compiler can neither drop nor merge the allocations.
void* (*volatile g_malloc)(size_t) = std::malloc;
void (*volatile g_free)(void*) = std::free;

void Allocate(int n) {
    for (int i = 0; i < n; ++i) g_free(g_malloc(32));
}

TEST(AllocCounter, NestedScopesEachCountTheirOwnAllocationsExactly) {
    if (!AllocCounter::Available()) GTEST_SKIP() << "this build's malloc is the sanitizer's";
    Allocate(1);  // before any scope: not counted by what follows
    uint64_t outer = 0, middle = 0, inner = 0, second = 0;
    {
        AllocCounter::Scope a;
        Allocate(3);
        {
            AllocCounter::Scope b;
            Allocate(2);
            {
                AllocCounter::Scope c;
                Allocate(5);
                inner = c.Allocations();
            }
            // The inner scope has ended: the ones around it go on counting.
            Allocate(4);
            middle = b.Allocations();
        }
        Allocate(1);
        {
            AllocCounter::Scope d;
            void* p = ::operator new(64);
            ::operator delete(p);
            second = d.Allocations();
        }
        Allocate(2);
        outer = a.Allocations();
    }
    uint64_t before = AllocCounter::Count();
    Allocate(7);  // no scope open: nothing counted
    EXPECT_EQ(inner, 5u);
    EXPECT_EQ(middle, 2u + 5u + 4u);
    EXPECT_EQ(second, 1u);
    EXPECT_EQ(outer, 3u + 11u + 1u + 1u + 2u);
    EXPECT_EQ(AllocCounter::Count(), before);
}

TEST(AllocCounter, CountsCallocReallocAndAlignedForms) {
    if (!AllocCounter::Available()) GTEST_SKIP() << "this build's malloc is the sanitizer's";
    // Through volatile pointers too: the compiler may drop a visible allocate-and-free pair.
    void* (*volatile callocFn)(size_t, size_t) = std::calloc;
    void* (*volatile reallocFn)(void*, size_t) = std::realloc;
    void* (*volatile alignedFn)(size_t, size_t) = std::aligned_alloc;
    int (*volatile posixFn)(void**, size_t, size_t) = posix_memalign;
    AllocCounter::Scope s;
    void* p = callocFn(4, 8);
    p = reallocFn(p, 256);
    g_free(p);
    g_free(alignedFn(64, 128));
    void* r = nullptr;
    ASSERT_EQ(posixFn(&r, 64, 128), 0);
    g_free(r);
    EXPECT_EQ(s.Allocations(), 4u);
}

// Another thread, started before the scopes open, that makes `n` allocations when told to.
class Helper {
public:
    explicit Helper(int n) : _thread([this, n] {
        while (!_go.load()) std::this_thread::yield();
        Allocate(n);
        _done.store(true);
    }) {}
    ~Helper() { _thread.join(); }
    void RunAndWait() {
        _go.store(true);
        while (!_done.load()) std::this_thread::yield();
    }

private:
    std::atomic<bool> _go{false}, _done{false};
    std::thread _thread;
};

TEST(AllocCounter, AThreadsOwnScopeLeavesOutOtherThreadsAndOneOfAllThreadsCountsThem) {
    if (!AllocCounter::Available()) GTEST_SKIP() << "this build's malloc is the sanitizer's";
    uint64_t own = 0, all = 0, alone = 0, after = 0;
    {
        Helper helper(6);
        AllocCounter::Scope everyone(AllocCounter::Threads::ALL);
        {
            AllocCounter::Scope mine(AllocCounter::Threads::THIS);
            Allocate(2);
            helper.RunAndWait();
            Allocate(1);
            own = mine.Allocations();
        }
        all = everyone.Allocations();
    }
    {
        Helper helper(6);
        uint64_t before = AllocCounter::Count();
        {
            AllocCounter::Scope mine(AllocCounter::Threads::THIS);
            helper.RunAndWait();
            Allocate(4);
            alone = mine.Allocations();
        }
        after = AllocCounter::Count() - before;
    }
    EXPECT_EQ(own, 3u);
    EXPECT_EQ(all, 3u + 6u);
    EXPECT_EQ(alone, 4u);
    EXPECT_EQ(after, 4u);  // with no scope of every thread open, the helper is not counted
}

// The real game at rest on a level: its whole frame (logic and the off-screen draw at a phone's
// size) allocates nothing once the cover has faded and the first looks are baked. Levels with
// no tutorial, whose pointer keeps growing and shrinking.
TEST(SteadyFrames, AllocateNothing) {
    if (!AllocCounter::Available()) GTEST_SKIP() << "this build's malloc is the sanitizer's";
    Engine::Log::SetEcho(false);
    TempFolder temp;
    for (int level : {5, 26}) {
        SCOPED_TRACE(level);
        Engine::Runtime runtime;
        Engine::HeadlessBackend backend(runtime);
        backend.SetScreen(1080, 2400);
        std::filesystem::create_directories(temp.Path() / "Game");
        FILE* f = std::fopen((temp.Path() / "Game" / "game.json").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, R"({"Level":%d,"Coins":0})", level);
        std::fclose(f);
        ASSERT_TRUE(BootGame(runtime, {ShippedContentDir(), temp.Path(), false, true}).Ok());
        Engine::OffscreenRenderer renderer;
        int hook = runtime.AddFrameHook(Engine::FrameStage::Render, [&] { renderer.Render(runtime); });
        PlaytestDriver driver(runtime, backend);
        driver.Until(GameState::WAITING_INPUT, "until WAITING_INPUT");
        driver.AdvanceSeconds(2.0);
        uint64_t allocations = 0;
        {
            AllocCounter::Scope count;
            driver.AdvanceSeconds(60 * backend.Step());
            allocations = count.Allocations();
        }
        EXPECT_EQ(allocations, 0u) << "over 60 frames at rest; SUSHI_ALLOC_TRACE=N prints where";
        runtime.RemoveFrameHook(hook);
        runtime.Shutdown();
    }
}

} // namespace
