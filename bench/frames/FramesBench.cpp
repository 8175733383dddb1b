// Frame cost of the real game: boots it headless, plays Level_27 by its stored solution and
// draws every frame with the software renderer at 1080x2400; reports the median and 99th
// percentile draw time beside the same run's yardstick (SDL's software renderer clearing and
// presenting a surface of the same size), and the heap allocations per steady frame, counted
// by an interposed malloc while the real renderer draws. A second benchmark runs the window
// front-end (SDL's offscreen video driver, no display needed) and counts its allocations.
//
// User counters: median_ms, p99_ms, yardstick_ms, allocs_per_frame (renderer, steady frames),
// frame_allocs_per_frame (the whole frame, logic included), play_allocs_per_frame (renderer,
// mean over the played level, first bakes included), drawn_frames and presented_frames; the
// window's: allocs_per_frame (the whole frame loop, on the thread that runs it),
// all_threads_allocs_per_frame (worker threads' own work meanwhile too, e.g. the network
// interface watcher's reads) and render_allocs_per_frame (compose and upload).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/game/PlaytestDriver.h"
#include "bench/support/AllocCounter.h"
#include "board/level/LevelFile.h"
#include "composition/GameBootstrap.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/draw/Compositor.h"
#include "platform/draw/Offscreen.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "platform/engine/Log.h"
#include "platform/engine/UI.h"
#include "platform/engine/UIEvents.h"
#include "presentation/ui/CoinOffer.h"
#include "presentation/ui/HintControl.h"
#include "presentation/ui/LevelScreen.h"
#include "presentation/ui/PlayBar.h"
#include "presentation/ui/ScreenBuilder.h"
#include "tests/support/StoredSolution.h"

namespace {

constexpr int WIDTH = 1080, HEIGHT = 2400;
constexpr int LEVEL_INDEX = 26;  // Level_27
constexpr int STEADY_FRAMES = 120;

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

std::filesystem::path FreshDataDir(const char* name, int levelIndex = LEVEL_INDEX, int coins = 0) {
    auto data = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data / "Game");
    FILE* f = std::fopen((data / "Game" / "game.json").c_str(), "wb");
    std::fprintf(f, R"({"Level":%d,"Coins":%d})", levelIndex, coins);
    std::fclose(f);
    return data;
}


// SDL's software renderer clearing and presenting a surface of the frame's size.
double YardstickMs() {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    std::vector<double> times;
    for (int i = 0; i < 200; ++i) {
        auto t0 = Clock::now();
        SDL_SetRenderDrawColor(renderer, 77, 51, 31, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        times.push_back(Ms(Clock::now() - t0));
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return Percentile(times, 0.5);
}

void BM_FramesLevel27(benchmark::State& state) {
    Engine::Log::SetEcho(false);
    std::vector<LevelSwipe> solution = StoredSolution("Level_27.scene");
    if (solution.empty()) {
        state.SkipWithError("Level_27 or its stored solution could not be loaded");
        return;
    }
    for (auto _ : state) {
        Engine::Runtime runtime;
        Engine::HeadlessBackend backend(runtime);
        backend.SetScreen(WIDTH, HEIGHT);
        auto data = FreshDataDir("sushi-bench-frames");
        BootGame(runtime, {ShippedContentDir(), data, false, true});
        Engine::OffscreenRenderer renderer;
        bool timing = false, steady = false;
        std::vector<double> times;
        uint64_t playAllocs = 0, steadyAllocs = 0;
        int steadyFrames = 0;
        int hook = runtime.AddFrameHook(Engine::FrameStage::Render, [&] {
            AllocCounter::Scope count;
            auto t0 = Clock::now();
            renderer.Render(runtime);
            double ms = Ms(Clock::now() - t0);
            if (timing) {
                times.push_back(ms);
                playAllocs += count.Allocations();
            }
            if (steady) {
                steadyAllocs += count.Allocations();
                ++steadyFrames;
            }
        });
        PlaytestDriver driver(runtime, backend);
        uint64_t frameAllocs = 0;
        try {
            driver.Until(GameState::WAITING_INPUT, "until WAITING_INPUT");
            driver.AdvanceSeconds(2.0);  // the cover has faded; the board is at rest
            steady = true;
            {
                AllocCounter::Scope count;
                driver.AdvanceSeconds(STEADY_FRAMES * backend.Step());
                frameAllocs = count.Allocations();
            }
            steady = false;
            timing = true;
            for (const LevelSwipe& s : solution) driver.Swipe(s.X, s.Z, s.Direction);
            driver.Until(GameState::LEVEL_COMPLETED, "until LEVEL_COMPLETED");
            driver.AdvanceSeconds(1.5);
            timing = false;
        } catch (const PlaytestStop& stop) {
            state.SkipWithError(stop.what());
        }
        runtime.RemoveFrameHook(hook);
        runtime.Shutdown();
        std::filesystem::remove_all(data);
        state.counters["median_ms"] = Percentile(times, 0.5);
        state.counters["p99_ms"] = Percentile(times, 0.99);
        state.counters["drawn_frames"] = static_cast<double>(times.size());
        state.counters["allocs_per_frame"] = steadyFrames ? static_cast<double>(steadyAllocs) / steadyFrames : 0;
        state.counters["frame_allocs_per_frame"] = static_cast<double>(frameAllocs) / STEADY_FRAMES;
        state.counters["play_allocs_per_frame"] =
            times.empty() ? 0 : static_cast<double>(playAllocs) / static_cast<double>(times.size());
    }
    state.counters["yardstick_ms"] = YardstickMs();
    if (!AllocCounter::Available()) state.counters["allocs_per_frame"] = -1;
}
BENCHMARK(BM_FramesLevel27)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole frame's allocations at rest on Level 1, whose tutorial pointer moves over the board
// and whose lesson line shows: what a steady frame of the first level a player sees costs.
// User counters: frame_allocs_per_frame (logic and draw), allocs_per_frame (draw alone).
void BM_SteadyFramesLevel01(benchmark::State& state) {
    Engine::Log::SetEcho(false);
    for (auto _ : state) {
        Engine::Runtime runtime;
        Engine::HeadlessBackend backend(runtime);
        backend.SetScreen(WIDTH, HEIGHT);
        auto data = FreshDataDir("sushi-bench-level01", 0);
        BootGame(runtime, {ShippedContentDir(), data, false, true});
        Engine::OffscreenRenderer renderer;
        uint64_t drawAllocs = 0;
        bool steady = false;
        int hook = runtime.AddFrameHook(Engine::FrameStage::Render, [&] {
            if (!steady) return (void)renderer.Render(runtime);
            AllocCounter::Scope count;
            renderer.Render(runtime);
            drawAllocs += count.Allocations();
        });
        PlaytestDriver driver(runtime, backend);
        uint64_t frameAllocs = 0;
        try {
            driver.Until(GameState::WAITING_INPUT, "until WAITING_INPUT");
            driver.AdvanceSeconds(2.0);
            steady = true;
            AllocCounter::Scope count;
            driver.AdvanceSeconds(STEADY_FRAMES * backend.Step());
            frameAllocs = count.Allocations();
        } catch (const PlaytestStop& stop) {
            state.SkipWithError(stop.what());
        }
        runtime.RemoveFrameHook(hook);
        runtime.Shutdown();
        std::filesystem::remove_all(data);
        bool counted = AllocCounter::Available();
        state.counters["frame_allocs_per_frame"] = counted ? static_cast<double>(frameAllocs) / STEADY_FRAMES : -1;
        state.counters["allocs_per_frame"] = counted ? static_cast<double>(drawAllocs) / STEADY_FRAMES : -1;
    }
}
BENCHMARK(BM_SteadyFramesLevel01)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One frame of a three-level play: its draw time, whether the loading cover hid the world, and
// the last thing that happened before it (an index into the play's events) and how many frames
// ago.
struct FrameRecord {
    double ms = 0;
    bool covered = false;
    int event = -1;
    int since = 0;
    long long painted = 0, drawn = 0;  // pixels of looks painted, and of the frame redrawn
};

struct PlayRecord {
    std::vector<FrameRecord> frames;
    std::vector<std::string> events;
    size_t peakCacheBytes = 0, cacheBudget = 0;  // the baked looks, at the end of a frame
    size_t peakCacheFrame = 0;                    // the frame that ended with the most
    std::vector<int> named;                       // the events the play itself named
};

// Frames after an event the play names whose worst is reported beside it: a second.
constexpr size_t NAMED_EVENT_FRAMES = 60;

constexpr int FIRST_LEVEL_INDEX = 24;  // Level_25, then Level_26 and Level_27
constexpr int PLAYED_LEVELS = 3;

// Runs `script` on the game booted headless at 1080x2400 from a fresh save at `levelIndex`, and
// draws every frame with the software renderer. Events are game state changes, the cover shown or
// lifted, and the presses the script names through `Press` (a button pressed on the frame after).
class RecordedPlay {
public:
    RecordedPlay(int levelIndex, int coins) {
        backend.SetScreen(WIDTH, HEIGHT);
        data = FreshDataDir("sushi-bench-worst", levelIndex, coins);
        BootGame(runtime, {ShippedContentDir(), data, false, true});
        level = "Level_" + std::to_string(levelIndex + 1);
        hook = runtime.AddFrameHook(Engine::FrameStage::Render, [this] { Record(); });
    }
    ~RecordedPlay() {
        runtime.RemoveFrameHook(hook);
        runtime.Shutdown();
        std::filesystem::remove_all(data);
    }
    // Presses the button, noting the press as the next frame's event.
    void Press(const std::string& button) {
        pressed = "press " + button;
        driver.Tap(button);
    }
    // Notes an event of the play's own on the next frame.
    void Note(const std::string& what) { pressed = what; }

    Engine::Runtime runtime;
    Engine::HeadlessBackend backend{runtime};
    PlaytestDriver driver{runtime, backend};
    PlayRecord rec;
    std::string level;

private:
    bool LoadingCoverShown() const {
        for (Engine::Canvas* c : runtime.FindObjectsOfType<Engine::Canvas>(false))
            if (c->IsRootLayer() && c->gameObject().Name() == "Loading") return true;
        return false;
    }
    void NoteEvent(const std::string& what) {
        rec.events.push_back(level + ": " + what);
        event = static_cast<int>(rec.events.size()) - 1;
        since = 0;
    }
    void Record() {
        if (GameManager* gm = driver.Manager()) {
            int state = static_cast<int>(gm->State().Value());
            if (state != lastState) NoteEvent("state " + std::string(GameStateName(gm->State().Value())));
            lastState = state;
        }
        if (!pressed.empty()) {
            NoteEvent(pressed);
            rec.named.push_back(event);
            pressed.clear();
        }
        auto t0 = Clock::now();
        renderer.Render(runtime);
        double ms = Ms(Clock::now() - t0);
        // Hidden by the loading cover; a full-screen ad over everything is what the player sees.
        bool covered = renderer.Compositor().Covered() && LoadingCoverShown();
        if (covered != lastCovered) NoteEvent(covered ? "cover shown" : "cover lifted");
        lastCovered = covered;
        rec.frames.push_back({ms, covered, event, since++, renderer.Compositor().PaintedPixels(),
                              renderer.Compositor().DrawnPixels()});
        if (renderer.Compositor().CachedBytes() > rec.peakCacheBytes) {
            rec.peakCacheBytes = renderer.Compositor().CachedBytes();
            rec.peakCacheFrame = rec.frames.size() - 1;
        }
        rec.cacheBudget = renderer.Compositor().CacheBudget();
    }
    std::filesystem::path data;
    Engine::OffscreenRenderer renderer;
    std::string pressed;
    int event = -1, since = 0, lastState = -1, hook = 0;
    bool lastCovered = false;
};

// Plays Levels 25 to 27 by their stored solutions from a fresh start, pressing "next" on each
// completed screen.
PlayRecord PlayLevels(const std::vector<std::vector<LevelSwipe>>& solutions) {
    RecordedPlay play(FIRST_LEVEL_INDEX, 0);
    try {
        for (int i = 0; i < PLAYED_LEVELS && i < static_cast<int>(solutions.size()); ++i) {
            play.driver.Until(GameState::WAITING_INPUT, "until WAITING_INPUT");
            for (const LevelSwipe& sw : solutions[static_cast<size_t>(i)]) play.driver.Swipe(sw.X, sw.Z, sw.Direction);
            play.driver.Until(GameState::LEVEL_COMPLETED, "until LEVEL_COMPLETED");
            play.driver.AdvanceSeconds(1.0);
            play.Press(BUTTON_NEXT);
            play.level = "Level_" + std::to_string(FIRST_LEVEL_INDEX + 2 + i);
        }
        play.driver.Until(GameState::WAITING_INPUT, "until WAITING_INPUT");
        play.driver.AdvanceSeconds(1.0);
    } catch (const PlaytestStop& stop) {
        play.rec.events.push_back(std::string("stopped: ") + stop.what());
    }
    return std::move(play.rec);
}

// What a player does during play besides swiping, on Level 27 with no coins: opens the level
// screen and closes it, takes the free hint, then asks for another and watches its video, and
// last watches the coins video offered beside the hint.
PlayRecord PlayScreensAndAds(const std::vector<LevelSwipe>& solution) {
    RecordedPlay play(LEVEL_INDEX, 0);
    auto watch = [&] {
        play.driver.Ad("wait");
        play.Note("ad shown");
        play.driver.AdvanceSeconds(3.5);  // watched to its reward
        play.driver.Ad("close");
        play.driver.AdvanceSeconds(2.0);
    };
    try {
        play.driver.Until(GameState::WAITING_INPUT, "until WAITING_INPUT");
        play.driver.AdvanceSeconds(2.0);  // the cover has faded; the videos have loaded
        play.Press(BUTTON_LEVELS);
        play.driver.AdvanceSeconds(1.0);
        play.Press(BUTTON_LEVELS_CLOSE);
        play.driver.AdvanceSeconds(1.0);
        play.Press(BUTTON_HINT);  // the level's free one
        play.driver.Swipe(solution.front().X, solution.front().Z, solution.front().Direction);
        play.driver.AdvanceSeconds(1.0);
        play.Press(BUTTON_HINT);
        play.Press(BUTTON_HINT_VIDEO_WATCH);
        watch();
        play.Press(BUTTON_COINS_VIDEO_HINT);
        watch();
    } catch (const PlaytestStop& stop) {
        play.rec.events.push_back(std::string("stopped: ") + stop.what());
    }
    return std::move(play.rec);
}

// The worst frames of a play, each frame taken as its best of RUNS runs (the play is the same
// frame for frame every run), so the machine's noise is told apart from the game's work: the
// worst frame the player sees and the event it followed, the worst frame under the loading cover,
// and the median and 99th percentile of the visible frames, beside the same run's yardstick
// (clearing and presenting a surface of the same size).
//
// User counters: worst_visible_ms, worst_visible_frames_after (frames since the event named in
// the label), worst_covered_ms, best_median_ms, best_p99_ms, visible_frames, covered_frames,
// runs, yardstick_ms; peak_cache_mb beside cache_budget_mb (the baked looks over the play, the
// frame of the peak named in the label); worst_after_named_ms (the worst visible frame of the
// second after each event the play names, each in the label with its own worst).
void ReportWorstFrames(benchmark::State& state, const std::function<PlayRecord()>& play) {
    constexpr int RUNS = 5;
    for (auto _ : state) {
        std::vector<PlayRecord> runs;
        for (int r = 0; r < RUNS; ++r) runs.push_back(play());
        PlayRecord& first = runs.front();
        size_t n = first.frames.size();
        for (const PlayRecord& r : runs) n = std::min(n, r.frames.size());
        auto best = [&](size_t i) {
            double b = first.frames[i].ms;
            for (const PlayRecord& r : runs) b = std::min(b, r.frames[i].ms);
            return b;
        };
        std::vector<double> visible;
        double worstVisible = 0, worstCovered = 0;
        size_t worstAt = 0;
        int coveredFrames = 0;
        // Per event the play names: the worst visible frame of the second after it.
        std::vector<std::pair<std::string, double>> named;
        size_t namedFrom = 0;
        for (size_t i = 0; i < n; ++i) {
            const FrameRecord& f = first.frames[i];
            bool isNamed = f.since == 0 && f.event >= 0 &&
                           std::count(first.named.begin(), first.named.end(), f.event) > 0;
            if (isNamed) {
                named.emplace_back(first.events[static_cast<size_t>(f.event)], 0.0);
                namedFrom = i;
            }
            if (f.covered) {
                ++coveredFrames;
                worstCovered = std::max(worstCovered, best(i));
                continue;
            }
            visible.push_back(best(i));
            if (best(i) > worstVisible) worstVisible = best(i), worstAt = i;
            if (!named.empty() && i - namedFrom < NAMED_EVENT_FRAMES)
                named.back().second = std::max(named.back().second, best(i));
        }
        double worstNamed = 0;
        for (const auto& e : named) worstNamed = std::max(worstNamed, e.second);
        const FrameRecord& w = first.frames[worstAt];
        std::string after = w.event >= 0 ? first.events[static_cast<size_t>(w.event)] : "start";
        const FrameRecord& p = first.frames[std::min(first.peakCacheFrame, first.frames.size() - 1)];
        std::string peakAfter = p.event >= 0 ? first.events[static_cast<size_t>(p.event)] : "start";
        std::string label = "worst visible frame " + std::to_string(w.since) + " frames after " + after +
                            "; cache peak " + std::to_string(p.since) + " frames after " + peakAfter;
        for (const auto& [what, ms] : named) {
            char figure[32];
            std::snprintf(figure, sizeof figure, "%.2f", ms);
            label += "; after " + what + " " + figure + " ms";
        }
        if (!first.events.empty() && first.events.back().rfind("stopped", 0) == 0) label += "; " + first.events.back();
        state.SetLabel(label);
        state.counters["worst_visible_ms"] = worstVisible;
        state.counters["worst_visible_frames_after"] = w.since;
        state.counters["worst_covered_ms"] = worstCovered;
        state.counters["worst_after_named_ms"] = worstNamed;
        state.counters["best_median_ms"] = Percentile(visible, 0.5);
        state.counters["best_p99_ms"] = Percentile(visible, 0.99);
        state.counters["visible_frames"] = static_cast<double>(visible.size());
        state.counters["covered_frames"] = coveredFrames;
        state.counters["runs"] = RUNS;
        state.counters["peak_cache_mb"] = static_cast<double>(first.peakCacheBytes) / (1024.0 * 1024.0);
        state.counters["cache_budget_mb"] = static_cast<double>(first.cacheBudget) / (1024.0 * 1024.0);
        // With SUSHI_BENCH_WORST set, the ten worst visible and covered frames (or as many as it
        // names, when it is a number over 1) with the pixels of looks painted and of the frame
        // redrawn on each, for whoever looks into them.
        if (const char* listing = std::getenv("SUSHI_BENCH_WORST")) {
            const int listed = std::atoi(listing) > 1 ? std::atoi(listing) : 10;
            std::vector<size_t> order;
            for (size_t i = 0; i < n; ++i) order.push_back(i);
            std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return best(a) > best(b); });
            int shown[2] = {0, 0};  // visible, covered
            for (size_t k = 0; k < order.size(); ++k) {
                const FrameRecord& f = first.frames[order[k]];
                if (shown[f.covered ? 1 : 0]++ >= listed) continue;
                std::fprintf(stderr, "%8.2f ms %s frame %zu (%lld px painted, %lld px drawn), %d after %s\n",
                             best(order[k]), f.covered ? "covered" : "visible", order[k], f.painted, f.drawn, f.since,
                             f.event >= 0 ? first.events[static_cast<size_t>(f.event)].c_str() : "start");
            }
        }
    }
    state.counters["yardstick_ms"] = YardstickMs();
}

// A three-level play with "next" pressed between the levels.
void BM_WorstVisibleFrames(benchmark::State& state) {
    Engine::Log::SetEcho(false);
    std::vector<std::vector<LevelSwipe>> solutions;
    for (int i = 0; i < PLAYED_LEVELS; ++i) {
        solutions.push_back(StoredSolution("Level_" + std::to_string(FIRST_LEVEL_INDEX + 1 + i) + ".scene"));
        if (solutions.back().empty()) {
            state.SkipWithError("a played level or its stored solution could not be loaded");
            return;
        }
    }
    ReportWorstFrames(state, [&] { return PlayLevels(solutions); });
}
BENCHMARK(BM_WorstVisibleFrames)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The level screen opened and the videos watched during play.
void BM_WorstVisibleFramesScreensAndAds(benchmark::State& state) {
    Engine::Log::SetEcho(false);
    std::vector<LevelSwipe> solution = StoredSolution("Level_27.scene");
    if (solution.empty()) {
        state.SkipWithError("Level_27 or its stored solution could not be loaded");
        return;
    }
    ReportWorstFrames(state, [&] { return PlayScreensAndAds(solution); });
}
BENCHMARK(BM_WorstVisibleFramesScreensAndAds)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The window front-end with no GPU renderer (frames go into the window's own surface) on the
// offscreen video driver: the allocations of a steady frame, the whole frame loop included
// (events, logic, draw, present).
void BM_WindowSteadyFrames(benchmark::State& state) {
    Engine::Log::SetEcho(false);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    for (auto _ : state) {
        Engine::SdlOptions options;
        options.scale = 0.4f;
        options.softwareRenderer = true;
        Engine::SdlBackend backend(options);
        Engine::Runtime runtime;
        backend.Init(runtime);
        if (!backend.IsOpen()) {
            state.SkipWithError("no window (SDL offscreen video driver)");
            return;
        }
        auto data = FreshDataDir("sushi-bench-window");
        BootGame(runtime, {ShippedContentDir(), data, false, false});
        uint64_t renderAllocs = 0;
        bool steady = false;
        int hook = runtime.AddFrameHook(Engine::FrameStage::Render, [&] {
            if (!steady) return backend.Render(runtime);
            AllocCounter::Scope count(AllocCounter::Threads::THIS);
            backend.Render(runtime);
            renderAllocs += count.Allocations();
        });
        auto frame = [&] {
            double delta = 0;
            backend.BeginFrame(runtime, delta);
            runtime.Step(delta);
            backend.EndFrame(runtime);
        };
        for (int i = 0; i < 240; ++i) frame();  // boot, cover fade, first bakes
        steady = true;
        uint64_t allocs = 0, allThreads = 0;
        auto t0 = Clock::now();
        {
            AllocCounter::Scope everyone(AllocCounter::Threads::ALL);
            AllocCounter::Scope count(AllocCounter::Threads::THIS);
            for (int i = 0; i < STEADY_FRAMES; ++i) frame();
            allocs = count.Allocations();
            allThreads = everyone.Allocations();
        }
        double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        runtime.RemoveFrameHook(hook);
        runtime.Shutdown();
        std::filesystem::remove_all(data);
        state.counters["allocs_per_frame"] = AllocCounter::Available() ? static_cast<double>(allocs) / STEADY_FRAMES : -1;
        state.counters["all_threads_allocs_per_frame"] =
            AllocCounter::Available() ? static_cast<double>(allThreads) / STEADY_FRAMES : -1;
        state.counters["fps"] = STEADY_FRAMES / seconds;
        state.counters["render_allocs_per_frame"] =
            AllocCounter::Available() ? static_cast<double>(renderAllocs) / STEADY_FRAMES : -1;
    }
}
BENCHMARK(BM_WindowSteadyFrames)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
