// Frame time of a level-sized scene (6 x 6 tiles twice, twenty pieces, a toolbar and a button)
// redrawn whole by the compositor at 1080 x 2400, at full and at half render scale, reported as
// a ratio to SDL's software renderer only clearing and presenting a surface of the same size.
//
//   bench_render                      run the benchmarks
//   bench_render --png out.png        write the scene as a picture instead
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <cstring>

#include "bench/render/DemoScene.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/draw/Compositor.h"
#include "platform/draw/Offscreen.h"

namespace {

constexpr int WIDTH = 1080, HEIGHT = 2400;
double g_bareSeconds = 0;  // per frame, measured by the first benchmark

template <class F>
double TimeLoop(benchmark::State& state, F&& frame) {
    auto start = std::chrono::steady_clock::now();
    long long n = 0;
    for (auto _ : state) {
        frame();
        ++n;
    }
    std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return n > 0 ? spent.count() / static_cast<double>(n) : 0;
}

void BM_BareClearPresent(benchmark::State& state) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    g_bareSeconds = TimeLoop(state, [&] {
        SDL_SetRenderDrawColor(renderer, 77, 51, 31, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
    });
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

void SceneFrames(benchmark::State& state, float renderScale) {
    Engine::Runtime rt;
    Engine::HeadlessBackend headless(rt);
    rt.SetScreen(WIDTH, HEIGHT);
    // One quality level, and the index moved onto it: the default index points past a list of one.
    rt.qualityLevels = {{"Bench", renderScale, 64, true}};
    rt.SetQualityLevel(0);
    BenchScene::Build(rt);
    headless.Advance(2);
    Engine::OffscreenRenderer offscreen;
    offscreen.Render(rt);  // bakes the sprites once, as the first frame of a level does
    // Every frame redrawn whole: the cost of a frame in which everything changed.
    offscreen.Compositor().SetTracking(false);
    double seconds = TimeLoop(state, [&] { offscreen.Render(rt); });
    if (g_bareSeconds > 0) state.counters["ratio_to_bare"] = seconds / g_bareSeconds;
}

void BM_SceneFrame(benchmark::State& state) { SceneFrames(state, 1.0f); }
void BM_SceneFrameHalfScale(benchmark::State& state) { SceneFrames(state, 0.5f); }

} // namespace

BENCHMARK(BM_BareClearPresent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneFrameHalfScale)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--png") == 0) {
        Engine::Runtime rt;
        Engine::HeadlessBackend headless(rt);
        rt.safeArea = {0, 100, 1080, 2220};
        BenchScene::Build(rt);
        headless.Advance(2);
        Engine::OffscreenRenderer offscreen;
        return offscreen.Screenshot(rt, argv[2]) ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
