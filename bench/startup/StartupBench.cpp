// Start-up to the first presented frame of the game and its peak memory, an idle window's CPU
// per second, and one frame of drawing a real level at 1080x2400 with the software renderer,
// each reported beside a bare SDL2 program opening the same window. Runs with no display
// (SDL's offscreen video driver).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game/PlaytestDriver.h"
#include "composition/GameBootstrap.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/draw/Offscreen.h"

extern char** environ;

namespace {

struct RunResult {
    double seconds = -1;    // wall clock, start to exit
    double cpuSeconds = 0;  // user and system
    double peakMb = 0;      // largest resident set
};

RunResult Run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    RunResult out;
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return out;
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return out;
    out.seconds = std::chrono::duration<double>(end - start).count();
    auto tv = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    out.cpuSeconds = tv(usage.ru_utime) + tv(usage.ru_stime);
    out.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return out;
}

// A data folder whose save starts the game at Level_27, which has no tutorial animating.
std::filesystem::path DataAtLevel27(const char* name) {
    auto data = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data / "Game");
    FILE* f = std::fopen((data / "Game" / "game.json").c_str(), "wb");
    std::fputs(R"({"Level":26,"Coins":0})", f);
    std::fclose(f);
    return data;
}

std::vector<std::string> GameArgs(const std::filesystem::path& data, int frames) {
    // The same 1080x2400 window as the bare program.
    return {SUSHI_GAME_EXE, "--frames", std::to_string(frames), "--scale", "1", "--data-dir", data.string()};
}

void BM_StartupToFirstFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    double game = 0, bare = 0, gamePeak = 0, barePeak = 0;
    int runs = 0;
    for (auto _ : state) {
        auto data = DataAtLevel27("sushi-bench-startup");
        RunResult g = Run(GameArgs(data, 1));
        RunResult b = Run({SUSHI_BARE_EXE});
        std::filesystem::remove_all(data);
        if (g.seconds < 0 || b.seconds < 0) {
            state.SkipWithError("a program failed to run");
            return;
        }
        game += g.seconds, bare += b.seconds, ++runs;
        gamePeak = std::max(gamePeak, g.peakMb);
        barePeak = std::max(barePeak, b.peakMb);
    }
    state.counters["game_ms"] = game / runs * 1000.0;
    state.counters["bare_ms"] = bare / runs * 1000.0;
    state.counters["ratio"] = game / bare;
    state.counters["game_peak_mb"] = gamePeak;
    state.counters["bare_peak_mb"] = barePeak;
    state.counters["peak_ratio"] = gamePeak / barePeak;
}
BENCHMARK(BM_StartupToFirstFrame)->Iterations(5)->Unit(benchmark::kMillisecond);

// The window's peak memory through a three-level play (bench_window_play: Levels 25 to 27 won
// by their stored solutions, 1080x2400, no GPU renderer), beside the bare SDL2 program
// presenting the same window for a second. User counters: game_peak_mb, bare_peak_mb,
// peak_ratio (goal: at most 1.2).
//
// Both run on the offscreen driver, which by default keeps the window's surface in an OpenGL
// texture (Mesa's software rasteriser and LLVM, about 110 MB of the bare program's peak). The
// same pair run with that turned off (SDL_FRAMEBUFFER_ACCELERATION=0: the surface is plain
// memory) shows what the game itself adds: game_plain_peak_mb beside bare_plain_peak_mb.
void BM_WindowPeakMemoryThreeLevels(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    for (auto _ : state) {
        unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
        RunResult g = Run({SUSHI_WINDOW_PLAY_EXE});
        RunResult b = Run({SUSHI_BARE_EXE, "60"});
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
        RunResult gp = Run({SUSHI_WINDOW_PLAY_EXE});
        RunResult bp = Run({SUSHI_BARE_EXE, "60"});
        unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
        if (g.seconds < 0 || b.seconds < 0 || gp.seconds < 0 || bp.seconds < 0) {
            state.SkipWithError("a program failed to run");
            return;
        }
        state.counters["game_peak_mb"] = g.peakMb;
        state.counters["bare_peak_mb"] = b.peakMb;
        state.counters["peak_ratio"] = g.peakMb / b.peakMb;
        state.counters["game_plain_peak_mb"] = gp.peakMb;
        state.counters["bare_plain_peak_mb"] = bp.peakMb;
    }
}
BENCHMARK(BM_WindowPeakMemoryThreeLevels)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// CPU per second of a window in which nothing moves, at 60 frames a second, against the bare
// program presenting 60 frames a second. Start-up is taken out by subtracting a short run.
void BM_IdleWindowCpu(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // Long enough for the level's start (its first bakes, the solver's first look) to be over.
    constexpr int SHORT = 360, LONG = 960;
    const double seconds = (LONG - SHORT) / 60.0;
    for (auto _ : state) {
        // Three rounds; the median of each difference, so one slow start-up does not show.
        std::vector<double> game, bare, gameFps, bareFps;
        for (int round = 0; round < 3; ++round) {
            auto data = DataAtLevel27("sushi-bench-idle");
            RunResult g0 = Run(GameArgs(data, SHORT)), g1 = Run(GameArgs(data, LONG));
            RunResult b0 = Run({SUSHI_BARE_EXE, std::to_string(SHORT)}), b1 = Run({SUSHI_BARE_EXE, std::to_string(LONG)});
            std::filesystem::remove_all(data);
            if (g0.seconds < 0 || g1.seconds < 0 || b0.seconds < 0 || b1.seconds < 0) {
                state.SkipWithError("a program failed to run");
                return;
            }
            game.push_back((g1.cpuSeconds - g0.cpuSeconds) / seconds);
            bare.push_back((b1.cpuSeconds - b0.cpuSeconds) / seconds);
            // The frames each managed per second (a slow display driver can't keep 60).
            gameFps.push_back((LONG - SHORT) / std::max(g1.seconds - g0.seconds, 1e-3));
            bareFps.push_back((LONG - SHORT) / std::max(b1.seconds - b0.seconds, 1e-3));
        }
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        double g = median(game), b = median(bare);
        state.counters["game_cpu_ms_per_s"] = g * 1000.0;
        state.counters["bare_cpu_ms_per_s"] = b * 1000.0;
        state.counters["ratio"] = b > 0 ? g / b : 0;
        state.counters["game_fps"] = median(gameFps);
        state.counters["bare_fps"] = median(bareFps);
    }
}
BENCHMARK(BM_IdleWindowCpu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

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
