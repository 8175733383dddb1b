// Cost of one engine frame, of one subject broadcast, and heap allocations in steady frames.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "app/game/PlaytestDriver.h"
#include "core/Subject.h"
#include "composition/GameBootstrap.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/engine/Engine.h"
#include "platform/storage/Storage.h"

// Every allocation of the process is counted, so a benchmark can report how many a stretch of
// frames made.
static std::atomic<long long> g_allocations{0};

// GCC sees malloc behind operator new and free behind operator delete once both are inlined
// here, and warns about a mismatch that the replaced pair does not have.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

struct Idle : Engine::Component {
    void Update() override {}
};

void BuildIdleScene(Engine::Runtime& runtime, int count) {
    for (int i = 0; i < count; ++i) runtime.CreateObject("idle")->AddComponent<Idle>();
}

void BM_FrameWith1000IdleComponents(benchmark::State& state) {
    Engine::Log::SetEcho(false);
    Engine::Runtime runtime;
    Engine::HeadlessBackend backend(runtime);
    BuildIdleScene(runtime, 1000);
    backend.Advance(2);
    for (auto _ : state) backend.Advance(1);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FrameWith1000IdleComponents);

void BM_SubmitTo10Observers(benchmark::State& state) {
    NuvraGameKit::Core::BehaviorSubject<int> subject{0};
    std::vector<std::shared_ptr<NuvraGameKit::Core::Observer<int>>> observers;
    long long sum = 0;
    for (int i = 0; i < 10; ++i) observers.push_back(subject.Subscribe([&sum](int v) { sum += v; }));
    int value = 0;
    for (auto _ : state) subject.Submit(++value);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_SubmitTo10Observers);

// Runs 1,000 frames per iteration and reports how many heap allocations the last run made.
void CountAllocationsOver1000Frames(benchmark::State& state, Engine::HeadlessBackend& backend) {
    long long allocations = 0;
    for (auto _ : state) {
        long long before = g_allocations.load();
        backend.Advance(1000);
        allocations = g_allocations.load() - before;
    }
    state.counters["allocations"] = static_cast<double>(allocations);
}

// Heap allocations over 1,000 frames once the scene has settled; the goal is none.
void BM_AllocationsIn1000SteadyFrames(benchmark::State& state) {
    Engine::Log::SetEcho(false);
    Engine::Runtime runtime;
    Engine::HeadlessBackend backend(runtime);
    BuildIdleScene(runtime, 1000);
    backend.Advance(10);
    CountAllocationsOver1000Frames(state, backend);
}
BENCHMARK(BM_AllocationsIn1000SteadyFrames)->Iterations(1);

// The same for the whole game idling on its first level, waiting for a swipe.
void BM_GameAllocationsIn1000IdleFrames(benchmark::State& state) {
    Engine::Log::SetEcho(false);
    Engine::Runtime runtime;
    Engine::HeadlessBackend backend(runtime);
    auto data = std::filesystem::temp_directory_path() / "sushi-bench-data";
    std::filesystem::remove_all(data);
    BootResult boot = BootGame(runtime, {ShippedContentDir(), data, false, true});
    if (!boot.Ok()) {
        state.SkipWithError(boot.errors.front().c_str());
        return;
    }
    PlaytestDriver driver(runtime, backend);
    driver.Until(GameState::WAITING_INPUT, "until WAITING_INPUT");
    backend.Advance(120);
    CountAllocationsOver1000Frames(state, backend);
    runtime.Shutdown();
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_GameAllocationsIn1000IdleFrames)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
