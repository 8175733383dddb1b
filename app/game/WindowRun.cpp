// The game in a window, and the one-frame screenshot mode that needs no display.
#include "app/game/WindowRun.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <memory>

#include "app/game/PlaytestDriver.h"
#include "app/game/HeadlessSetup.h"
#include "app/game/Trace.h"
#include "composition/GameBootstrap.h"
#include "game/GameName.h"
#include "platform/analytics/CrashHandler.h"
#include "platform/analytics/CrashLog.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "platform/backend/sdl/SdlMixerAudio.h"
#include "platform/engine/Engine.h"
#include "platform/haptics/HapticsLibrary.h"

namespace {

int Screenshot(const GameOptions& options) {
    // Like a playtest, a screenshot without --data-dir leaves the player's progress and launch
    // count alone.
    ScratchDataFolder scratch;
    std::optional<std::string> dataDir = DataFolderFor(options, scratch);
    if (!dataDir) return 2;
    Engine::Runtime runtime;
    Engine::HeadlessBackend backend(runtime);
    SetUpHeadlessScreen(backend, options);
    BootResult boot = BootGame(runtime, HeadlessConfig(options, *dataDir));
    if (!boot.Ok()) {
        for (const auto& e : boot.errors) std::cerr << "error: " << e << "\n";
        return 2;
    }
    PlaytestDriver driver(runtime, backend);
    try {
        if (!options.example.empty()) {
            driver.Frame();  // an example screen has no play to wait for: its first frame
        } else {
            driver.Until(GameState::WAITING_INPUT, "the first playable frame");
            driver.AdvanceSeconds(1.2);  // the loading cover has faded and the play display is in
        }
        driver.Shot(options.screenshot);
    } catch (const PlaytestStop& stop) {
        std::cerr << "error: " << stop.what() << "\n";
        return stop.status;
    }
    std::cout << "wrote " << options.screenshot << "\n";
    return 0;
}

} // namespace

int RunWindow(const GameOptions& options) {
    if (!options.screenshot.empty()) return Screenshot(options);

    Engine::SdlOptions sdl;
    sdl.title = std::string(GAME_NAME);
    sdl.screenWidth = options.width;
    sdl.screenHeight = options.height;
    sdl.safeArea = options.safeArea;
    if (options.scale) sdl.scale = *options.scale;
    Engine::SdlBackend backend(sdl);

    Engine::Runtime runtime;
    backend.Init(runtime);
    if (!backend.IsOpen()) {
        std::cerr << "error: could not open a window (is a display available? try --headless or --screenshot FILE)\n";
        return 1;
    }
    GameConfig config{options.contentDir, options.dataDir, options.dev, false};
    config.example = options.example;
    BootResult boot = BootGame(runtime, config);
    if (!boot.Ok()) {
        for (const auto& e : boot.errors) std::cerr << "error: " << e << "\n";
        return 2;
    }
    // The game plays on; a broken level is reported on screen when it is reached.
    for (const auto& e : boot.levelErrors) std::cerr << "error: " << e << "\n";
    // An error nothing catches ends the game with a crash record the next start sends.
    Engine::Analytics::CrashHandlerScope crashes(
        std::filesystem::path(runtime.app.persistentDataPath) / Engine::Analytics::CRASH_LOG_FILE, runtime.app.version);
    Engine::Haptics::Library::Shared().SetDeviceVibrationHook([&backend] { backend.Vibrate(); });
    std::ofstream traceFile;
    std::unique_ptr<Trace> trace;
    if (!options.trace.empty()) {
        std::ostream* out = &std::cout;
        if (options.trace != "-") {
            traceFile.open(options.trace, std::ios::binary | std::ios::trunc);
            if (!traceFile) {
                std::cerr << "error: cannot write the trace '" << options.trace << "'\n";
                return 2;
            }
            out = &traceFile;
        }
        trace = std::make_unique<Trace>(runtime, out);
    }
    // The first frame (the loading cover) is shown before the sound device opens, which takes
    // a tenth of a second on some machines; the cover is still up when the first sound plays.
    Engine::RunGameLoop(runtime, backend, 1);
    if (options.frames != 1 && backend.IsOpen()) {
        Engine::SdlMixerAudio sound;
        Engine::Audio::ScopedOutput soundInstalled(sound);
        Engine::RunGameLoop(runtime, backend, std::max(options.frames - 1, 0LL));
    }
    trace.reset();
    Engine::Haptics::Library::Shared().SetDeviceVibrationHook(nullptr);
    runtime.Shutdown();
    return 0;
}
