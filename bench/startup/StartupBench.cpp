// Start-up to the first presented frame of the game, and one frame of drawing a real level at
// 1080x2400 with the software renderer, each reported as a ratio to the bare SDL2 yardstick.
// Runs with no display (SDL's offscreen video driver).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game/PlaytestDriver.h"
#include "game/GameBootstrap.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/backend/sdl/Offscreen.h"

extern char** environ;

namespace {

double RunSeconds(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double>(end - start).count();
}

void BM_StartupToFirstFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    auto data = std::filesystem::temp_directory_path() / "sushi-bench-startup";
    double game = 0, bare = 0;
    int runs = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(data);
        double g = RunSeconds({SUSHI_GAME_EXE, "--frames", "1", "--data-dir", data.string()});
        double b = RunSeconds({SUSHI_BARE_EXE});
        if (g < 0 || b < 0) {
            state.SkipWithError("a program failed to run");
            return;
        }
        game += g, bare += b, ++runs;
    }
    std::filesystem::remove_all(data);
    state.counters["game_ms"] = game / runs * 1000.0;
    state.counters["bare_ms"] = bare / runs * 1000.0;
    state.counters["ratio"] = game / bare;
}
BENCHMARK(BM_StartupToFirstFrame)->Iterations(5)->Unit(benchmark::kMillisecond);

// One frame of Level_06 drawn off-screen at full size, against clearing the same surface.
void BM_LevelFrame(benchmark::State& state) {
    Engine::Log::SetEcho(false);
    Engine::Runtime runtime;
    Engine::HeadlessBackend backend(runtime);
    auto data = std::filesystem::temp_directory_path() / "sushi-bench-frame";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data / "Game");
    FILE* f = std::fopen((data / "Game" / "game.json").c_str(), "wb");
    std::fputs(R"({"Level":5,"Coins":120})", f);
    std::fclose(f);
    BootGame(runtime, {ShippedContentDir(), data, false, true});
    PlaytestDriver driver(runtime, backend);
    driver.Until(GameState::WAITING_INPUT, "until WAITING_INPUT");
    driver.AdvanceSeconds(1.5);
    Engine::OffscreenRenderer renderer;
    Engine::OffscreenRenderer bareRenderer;
    Engine::Runtime* current = &runtime;
    double scene = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        renderer.Render(*current);
        scene += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    // The yardstick: the same off-screen surface with nothing in the scene but a camera.
    runtime.Shutdown();
    Engine::GameObject* cam = runtime.CreateObject("cam");
    cam->SetTag("MainCamera");
    cam->AddComponent<Engine::Camera>();
    double bare = 0;
    for (int i = 0; i < static_cast<int>(state.iterations()); ++i) {
        auto t0 = std::chrono::steady_clock::now();
        bareRenderer.Render(runtime);
        bare += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["level_ms"] = scene / static_cast<double>(state.iterations()) * 1000.0;
    state.counters["clear_ms"] = bare / static_cast<double>(state.iterations()) * 1000.0;
    state.counters["ratio"] = scene / bare;
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_LevelFrame)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
