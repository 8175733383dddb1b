// The game in a browser: the one file of functions the page calls (exported by the module) and
// of page functions it calls back (imported from the page's "sushi" module). Everything else
// lives on either side: platform/backend/web (page input into the runtime, the frame out) and
// web/ (the page's script, which moves events, pixels, files and sounds across and no more).
//
// Start-up, as web/main.js does it: the page fills /data from its database and /content from
// the content pack, calls sushi_boot, sends sushi_resize with the canvas's box, then calls
// sushi_frame on every animation frame and copies the changed rectangle (sushi_frame_info) to
// the canvas. Every file the game replaces or moves in /data is reported through
// page_file_changed, which writes it through to the database.
#include <cxxabi.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "app/game/Script.h"
#include "app/game/SteppedScript.h"
#include "app/game/Trace.h"
#include "app/web/AppIcon.h"
#include "board/DeadEndCheck.h"
#include "composition/GameBootstrap.h"
#include "game/GameManager.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/audio/EffectSynth.h"
#include "platform/backend/web/WebBackend.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/UIEvents.h"
#include "platform/haptics/HapticsLibrary.h"
#include "platform/network/Reachability.h"
#include "platform/storage/Storage.h"

#if defined(__wasm__)
#define SUSHI_EXPORT(name) extern "C" __attribute__((export_name(#name)))
#define SUSHI_IMPORT(name) __attribute__((import_module("sushi"), import_name(#name)))
#else
// Natively the file is only compiled, as a check; the page's functions exist in a browser only.
#define SUSHI_EXPORT(name) extern "C"
#define SUSHI_IMPORT(name)
#endif

// ---- The page's functions ------------------------------------------------------------------------
extern "C" {
// Plays a synthesized effect (its index in the effect list) at a volume of 0 to 1.
SUSHI_IMPORT(page_sound) void page_sound(int effect, float volume);
// navigator.vibrate, where the browser has it.
SUSHI_IMPORT(page_vibrate) void page_vibrate(int milliseconds);
// A file under /data was replaced, moved aside or removed: the page writes it through.
SUSHI_IMPORT(page_file_changed) void page_file_changed(const char* path, int length);
// A PNG the game wrote (a playtest's `shot`): the page offers it for download or logs it.
SUSHI_IMPORT(page_shot) void page_shot(const char* path, int length);
}

namespace {

constexpr const char* CONTENT_DIR = "/content";
constexpr const char* DATA_DIR = "/data";
constexpr int VIBRATION_MS = 400;
constexpr double SCRIPT_STEP = 1.0 / 60.0;
// A playtest's `shot` files go to the page's scratch folder, which it offers for download.
constexpr const char* SHOT_DIR = "/tmp";

class PageSound : public Engine::Audio::Output {
public:
    void Play(std::string_view effect, float volume) override {
        for (size_t i = 0; i < Engine::Audio::EFFECT_NAMES.size(); ++i) {
            if (Engine::Audio::EFFECT_NAMES[i] == effect) page_sound(static_cast<int>(i), volume);
        }
    }
};

struct Game {
    Engine::Runtime runtime;
    std::unique_ptr<Engine::WebBackend> backend;
    std::unique_ptr<Trace> trace;
    std::unique_ptr<SteppedScript> script;
    PageSound sound;
    std::unique_ptr<Engine::Audio::ScopedOutput> soundInstalled;
};

Game* g_game = nullptr;

// What the page reads after each frame: changed (0 or 1), the frame's width and height, the
// changed rectangle (x0, y0, x1, y1) and the pixels' address; what composing the frame cost in
// microseconds, for the page's figures; and the rectangles to copy, inside the changed one
// (their count and the address of their x0, y0, x1, y1 words).
struct FrameInfo {
    int32_t changed, width, height, x0, y0, x1, y1;
    uint32_t pixels;
    int32_t composeUs;
    int32_t rectCount;
    uint32_t rects;
};
static_assert(sizeof(Engine::Frame::IntRect) == 4 * sizeof(int32_t), "the page reads rectangles as four words");
FrameInfo g_info{};

std::vector<int16_t> g_samples;
std::string g_text;

// The error that ended the game, when one escaped it: the page reads it (sushi_crash) and keeps
// it as a crash record, as the terminate handler does on the desktop.
std::string g_crashType, g_crashMessage;

// Runs `body`; an exception nothing in the game caught stops the game here instead of crossing
// into the page, and is kept for sushi_crash. Returns false then.
template <class Body>
bool Guarded(Body&& body) {
    if (!g_crashType.empty()) return false;
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        g_crashType = typeid(e).name();
        g_crashMessage = e.what();
    } catch (...) {
        g_crashType = "unknown";
        g_crashMessage = "an exception of an unknown type";
    }
    int status = 0;
    if (char* readable = abi::__cxa_demangle(g_crashType.c_str(), nullptr, nullptr, &status)) {
        if (status == 0) g_crashType = readable;
        std::free(readable);
    }
    std::cerr << "error: uncaught " << g_crashType << ": " << g_crashMessage << std::endl;
    return false;
}

} // namespace

// Space the page writes texts into (key names); freed with sushi_free.
SUSHI_EXPORT(sushi_alloc) void* sushi_alloc(int bytes) { return std::malloc(static_cast<size_t>(bytes)); }
SUSHI_EXPORT(sushi_free) void sushi_free(void* p) { std::free(p); }

// Boots the game; `flags` bit 0: a development build, bit 1: write the trace to the console,
// bit 2: a playtest script will drive it (sushi_script): services answer on the frame loop and
// frames advance a fixed step, as in a headless run, and the data folder is a fresh one that
// the page does not keep; bit 3 (with bit 2): the dead-end check still runs in slices over the
// frames, as in a player's game, instead of answering whole on the next frame (a benchmark's
// play, whose frames must be a player's; its trace may then differ from a headless run's in
// when those answers come). 0 on success, 2 when the content is bad (the errors are on the console),
// 3 when an error ended it (sushi_crash_type says which).
static int Boot(int flags) {
    g_game = new Game;
    Game& game = *g_game;
    game.backend = std::make_unique<Engine::WebBackend>(game.runtime);
    Engine::Storage::SetChangeHook([](const std::filesystem::path& path) {
        std::string text = path.string();
        page_file_changed(text.data(), static_cast<int>(text.size()));
    });
    const bool scripted = (flags & 4) != 0;
    GameConfig config{CONTENT_DIR, DATA_DIR, (flags & 1) != 0, false};
    config.workerThreads = false;       // the module has no threads
    config.networkFromFrontEnd = true;  // navigator.onLine, through sushi_online
    config.checkLevelsAtStart = false;  // each level is parsed as it loads: the first frame comes sooner
    if (scripted) {
        game.backend->SetFixedStep(SCRIPT_STEP);
        DeadEndCheck::SetWaitForAnswers((flags & 8) == 0);
    }
    // Errors on standard error (the console's errors). The log's other lines reach the console
    // only through the trace: written one by one through the console, they would cost a player's
    // frames their time.
    Engine::Log::SetEcho(false);
    Engine::Log::AddSink([](Engine::LogLevel level, std::string_view text) {
        if (level == Engine::LogLevel::Error) std::cerr << "error: " << text << std::endl;
    });
    if (flags & 2) {
        // As a headless run writes its trace file: lines on standard output (the console).
        game.trace = std::make_unique<Trace>(game.runtime, &std::cout);
        game.trace->Write("data", {{"dir", DATA_DIR}, {"temporary", scripted}});
    }
    BootResult boot = BootGame(game.runtime, config);
    if (!boot.Ok()) {
        for (const auto& e : boot.errors) std::cerr << "error: " << e << std::endl;
        return 2;
    }
    for (const auto& e : boot.levelErrors) std::cerr << "error: " << e << std::endl;
    Engine::Haptics::Library::Shared().SetDeviceVibrationHook([] { page_vibrate(VIBRATION_MS); });
    game.soundInstalled = std::make_unique<Engine::Audio::ScopedOutput>(game.sound);
    return 0;
}

SUSHI_EXPORT(sushi_boot) int sushi_boot(int flags) {
    if (g_game) return 0;
    int status = 0;
    return Guarded([&] { status = Boot(flags); }) ? status : 3;
}

static void Frame(double timeMs) {
    Engine::WebBackend& b = *g_game->backend;
    if (g_game->script && !g_game->script->BeforeFrame()) {
        // Over: the game plays on by touch, on the clock.
        if (g_game->script->Status() == 0) std::cout << "playtest: the script ran to its end" << std::endl;
        else std::cerr << (g_game->script->Status() == 2 ? "error: " : "stopped: ") << g_game->script->Message() << std::endl;
        g_game->script.reset();
        b.SetFixedStep(0);
    }
    b.Frame(timeMs);
    Engine::Frame::IntRect d = b.Dirty();
    g_info = {b.Changed() ? 1 : 0, b.Width(), b.Height(), d.x0, d.y0, d.x1, d.y1,
              static_cast<uint32_t>(reinterpret_cast<uintptr_t>(b.Pixels())),
              static_cast<int32_t>(std::lround(b.RenderMs() * 1000.0)), static_cast<int32_t>(b.Rects().size()),
              static_cast<uint32_t>(reinterpret_cast<uintptr_t>(b.Rects().data()))};
}

// One animation frame at its time stamp in milliseconds; returns the frame's FrameInfo, or null
// once an error has ended the game.
SUSHI_EXPORT(sushi_frame) const FrameInfo* sushi_frame(double timeMs) {
    if (!g_game) return &g_info;
    return Guarded([&] { Frame(timeMs); }) ? &g_info : nullptr;
}

// The game's state (GameState's value), -1 without a game manager: for the page's figures.
SUSHI_EXPORT(sushi_state) int sushi_state() {
    if (!g_game) return -1;
    auto managers = g_game->runtime.FindObjectsOfType<GameManager>();
    return managers.empty() ? -1 : static_cast<int>(managers.front()->State().Value());
}

// What ended the game (the error's type and message), empty while it runs.
SUSHI_EXPORT(sushi_crash_type) const char* sushi_crash_type() { return g_crashType.c_str(); }
SUSHI_EXPORT(sushi_crash_message) const char* sushi_crash_message() { return g_crashMessage.c_str(); }

// A playtest script (`length` bytes of its text) to run from the next frame on, after a boot
// with flag bit 2. 0 when it parsed, 2 (with the error on the console) when it did not.
SUSHI_EXPORT(sushi_script) int sushi_script(const char* text, int length) {
    if (!g_game || !text || length < 0) return 2;
    ParsedScript parsed = ParseScript(std::string(text, static_cast<size_t>(length)));
    if (!parsed.error.empty()) {
        std::cerr << "error: script: " << parsed.error << std::endl;
        return 2;
    }
    Game& game = *g_game;
    game.script = std::make_unique<SteppedScript>(
        game.runtime, game.backend->Scheduled(), SCRIPT_STEP, std::move(parsed.commands), [&game](const std::string& file) {
            std::string path = std::string(SHOT_DIR) + "/" + std::filesystem::path(file).filename().string();
            if (!game.backend->Screenshot(game.runtime, path)) return false;
            page_shot(path.data(), static_cast<int>(path.size()));
            return true;
        });
    return 0;
}

// The canvas's box in CSS pixels, the device pixel ratio and the safe-area insets (CSS px).
SUSHI_EXPORT(sushi_resize) void sushi_resize(double width, double height, double ratio, double left, double top,
                                              double right, double bottom) {
    if (g_game) g_game->backend->Resize({width, height, ratio, left, top, right, bottom});
}

// phase: 0 down, 1 move, 2 up, 3 cancel; CSS pixels from the canvas's upper-left corner.
SUSHI_EXPORT(sushi_pointer) void sushi_pointer(int id, int phase, double x, double y, double timeMs) {
    if (g_game && phase >= 0 && phase <= 3)
        g_game->backend->Pointer(id, static_cast<Engine::WebPointerPhase>(phase), x, y, timeMs);
}

// A key by the engine's name ("Left", "Tab", "H", ...), `length` bytes at `name`.
SUSHI_EXPORT(sushi_key) void sushi_key(const char* name, int length, int shift) {
    if (g_game && name && length > 0 && length < 32) g_game->backend->Key(std::string(name, static_cast<size_t>(length)), shift != 0);
}

SUSHI_EXPORT(sushi_visibility) void sushi_visibility(int hidden) {
    if (g_game) g_game->backend->Visibility(hidden != 0);
}

// navigator.onLine and the page's online / offline events.
SUSHI_EXPORT(sushi_online) void sushi_online(int online) {
    using Engine::Network::NetworkReachability;
    // The page's own network state, beneath any override a playtest script sets.
    Engine::Network::Reachability::SetFrontEndValue(online ? NetworkReachability::ReachableViaLocalAreaNetwork
                                                           : NetworkReachability::NotReachable);
}

// The page lost its canvas's pixels: the next frame is copied whole.
SUSHI_EXPORT(sushi_invalidate) void sushi_invalidate() {
    if (g_game) g_game->backend->InvalidatePage();
}

// ---- Sound: the effects synthesized here, played by the page's audio context ------------------
SUSHI_EXPORT(sushi_effect_count) int sushi_effect_count() { return static_cast<int>(Engine::Audio::EFFECT_NAMES.size()); }

// The samples (16-bit mono) of effect `index` at `rate`; their count is sushi_effect_length().
SUSHI_EXPORT(sushi_effect_samples) const int16_t* sushi_effect_samples(int index, int rate) {
    g_samples.clear();
    if (index >= 0 && index < sushi_effect_count())
        g_samples = Engine::Audio::SynthesizeEffect(Engine::Audio::EFFECT_NAMES[static_cast<size_t>(index)], rate);
    return g_samples.data();
}
SUSHI_EXPORT(sushi_effect_length) int sushi_effect_length() { return static_cast<int>(g_samples.size()); }

// The game's version and the crash log's path, for the page's own crash records.
SUSHI_EXPORT(sushi_version) const char* sushi_version() {
    g_text = g_game ? g_game->runtime.app.version : std::string("1.0.0");
    return g_text.c_str();
}

// Writes the app's icon (see AppIcon.h) to `path` (`length` bytes); 0 on success. Used at build
// time, before any boot.
SUSHI_EXPORT(sushi_icon) int sushi_icon(const char* path, int length, int size, int maskable) {
    if (!path || length <= 0) return 2;
    return WriteAppIcon(std::string(path, static_cast<size_t>(length)), size, maskable != 0) ? 0 : 2;
}

// ---- For tests and tools driving the real page: where to touch, in the canvas's CSS pixels -------
namespace {
struct PagePoint {
    int32_t found;
    double x, y;
};
PagePoint g_point{};

PagePoint ToCss(Engine::Vector2 screen) {
    const Engine::WebViewport& v = g_game->backend->Viewport();
    double sx = v.cssWidth / std::max(1, g_game->runtime.screenWidth);
    double sy = v.cssHeight / std::max(1, g_game->runtime.screenHeight);
    return {1, screen.x * sx, (g_game->runtime.screenHeight - screen.y) * sy};
}
} // namespace

// The board point (x, 0, z) on the canvas; found = 0 without a game or a camera.
SUSHI_EXPORT(sushi_board_point) const PagePoint* sushi_board_point(double x, double z) {
    g_point = {};
    Engine::Camera* camera = g_game ? Engine::Camera::Main() : nullptr;
    if (!camera) return &g_point;
    Engine::Vector3 p = camera->WorldToScreenPoint({static_cast<float>(x), 0, static_cast<float>(z)});
    g_point = ToCss({p.x, p.y});
    return &g_point;
}

// The centre of the named button on the canvas, found only while it is shown, takes input and
// nothing covers it (as a playtest's tap waits for).
SUSHI_EXPORT(sushi_button_point) const PagePoint* sushi_button_point(const char* name, int length) {
    g_point = {};
    if (!g_game || !name || length <= 0) return &g_point;
    std::string button(name, static_cast<size_t>(length));
    Engine::Button* b = Engine::FindButton(button);
    std::optional<Engine::Vector2> centre = Engine::ButtonCentre(button);
    if (!b || !centre || !b->CanBePressed() || Engine::EventSystem::HitTest(g_game->runtime, *centre).button != b)
        return &g_point;
    g_point = ToCss(*centre);
    return &g_point;
}
