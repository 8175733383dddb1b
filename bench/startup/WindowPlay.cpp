// The window front-end playing three levels, for its peak memory: no GPU renderer (frames go
// into the window's own surface) on a 1080x2400 window (the offscreen video driver unless one is
// set), Levels 25 to 27 each won by its stored solution and left by "next", frame after frame at
// the window's own pace. The start-up benchmark runs it as a child and reads its largest
// resident set. Exits 0 once the third level is won and the fourth is up, printing the frames'
// render times (composing into the window's surface) on stderr.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "ads/AdOverlay.h"
#include "board/GridManager.h"
#include "composition/GameBootstrap.h"
#include "game/Dependencies.h"
#include "game/GameManager.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "platform/engine/Log.h"
#include "platform/engine/UIEvents.h"
#include "presentation/camera/CameraFraming.h"
#include "presentation/ui/ScreenBuilder.h"
#include "tests/support/StoredSolution.h"

namespace {

constexpr int FIRST_LEVEL_INDEX = 24;  // Level_25
constexpr int LEVELS = 3;
constexpr int MAX_WAIT_FRAMES = 1800;

} // namespace

int main() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Engine::Log::SetEcho(false);
    Engine::SdlOptions options;
    options.scale = 1.0f;
    options.softwareRenderer = true;
    Engine::SdlBackend backend(options);
    Engine::Runtime runtime;
    backend.Init(runtime);
    if (!backend.IsOpen()) return 2;
    auto data = std::filesystem::temp_directory_path() / ("sushi-window-play-" + std::to_string(getpid()));
    std::filesystem::create_directories(data / "Game");
    std::ofstream(data / "Game" / "game.json") << R"({"Level":)" << FIRST_LEVEL_INDEX << R"(,"Coins":0})";
    BootGame(runtime, {ShippedContentDir(), data, false, false});
    // Drawn and presented as the game's own loop does: the backend renders at the frame's
    // render stage.
    // Each frame's drawing and upload is timed, for the figures printed at the end.
    std::vector<double> renderMs;
    renderMs.reserve(8192);
    int renderHook = runtime.AddFrameHook(Engine::FrameStage::Render, [&] {
        auto start = std::chrono::steady_clock::now();
        backend.Render(runtime);
        renderMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    });
    auto frame = [&] {
        double delta = 0;
        backend.BeginFrame(runtime, delta);
        runtime.Step(delta);
        backend.EndFrame(runtime);
    };
    auto until = [&](GameState state) {
        for (int i = 0; i < MAX_WAIT_FRAMES; ++i) {
            // The full-screen ad between levels is closed as soon as it lets the player.
            Engine::Button* close = Engine::FindButton(BUTTON_AD_CLOSE);
            if (close && close->CanBePressed()) close->onClick.Invoke();
            if (Dependencies::Instance() && Dependencies::GameManager().State().Value() == state) return true;
            frame();
        }
        return false;
    };
    int status = 0;
    for (int level = 0; level < LEVELS && status == 0; ++level) {
        auto solution = StoredSolution("Level_" + std::to_string(FIRST_LEVEL_INDEX + 1 + level) + ".scene");
        if (solution.empty() || !until(GameState::WAITING_INPUT)) status = 3;
        for (const LevelSwipe& s : solution) {
            if (status == 0 && !until(GameState::WAITING_INPUT)) status = 6;
            if (status != 0) break;
            if (GridManager* grid = FindLevelGrid()) grid->ShiftBlock({s.X, 0, s.Z}, s.Direction);
            frame();
        }
        if (status != 0 || !until(GameState::LEVEL_COMPLETED)) status = 4;
        for (int i = 0; i < 60 && status == 0; ++i) frame();  // the completed screen comes in
        Engine::Button* next = Engine::FindButton(BUTTON_NEXT);
        if (status == 0 && next) next->onClick.Invoke();
    }
    if (status == 0 && !until(GameState::WAITING_INPUT)) status = 5;
    for (int i = 0; i < 60 && status == 0; ++i) frame();
    runtime.RemoveFrameHook(renderHook);
    runtime.Shutdown();
    std::filesystem::remove_all(data);
    if (!renderMs.empty()) {
        std::sort(renderMs.begin(), renderMs.end());
        auto at = [&](double q) { return renderMs[static_cast<size_t>(q * static_cast<double>(renderMs.size() - 1))]; };
        std::fprintf(stderr, "bench_window_play: %zu frames rendered, median %.3f ms, p99 %.3f ms, worst %.3f ms\n",
                     renderMs.size(), at(0.5), at(0.99), renderMs.back());
    }
    if (status != 0) std::fprintf(stderr, "bench_window_play: the play stopped (%d)\n", status);
    return status;
}
