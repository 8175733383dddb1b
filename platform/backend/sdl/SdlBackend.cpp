// The SDL2 window front-end.
#include "platform/backend/sdl/SdlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/draw/Compositor.h"
#include "platform/draw/Offscreen.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"

namespace Engine {

struct SdlBackend::State {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    // The frame is composed in memory; the renderer only shows it through one streaming
    // texture, updated where the frame changed.
    std::unique_ptr<Frame::Compositor> compositor;
    SDL_Texture* texture = nullptr;
    int textureW = 0, textureH = 0;
    // Without a GPU renderer the frame is composed straight into the window's own surface (the
    // memory SDL shows the window from), with no texture or buffer of the game's own; only a
    // quality level drawing fewer pixels than the window composes in the compositor's buffer
    // and stretches it over the surface.
    bool toSurface = false;
    SDL_Surface* surface = nullptr;  // the surface the last frame went to, and its size
    int surfaceW = 0, surfaceH = 0;
    SDL_Surface* frameView = nullptr;  // the compositor's buffer as a surface, for the stretch
    std::vector<SDL_Rect> changed;     // what the last frame changed on the surface
    bool presentWhole = false;
    bool vsync = false;
    bool needPresent = false;
    int coveredFrames = 0;  // frames in a row the loading cover hid the world
    double nextDue = 0;  // when the next frame is due, on the Now() clock
    std::unique_ptr<OffscreenRenderer> offscreen;
    std::vector<SDL_GameController*> controllers;
    std::vector<SDL_Haptic*> haptics;
    Uint64 origin = 0, lastFrame = 0, frameStart = 0;
    bool mouseDown = false;
    SDL_FingerID finger = -1;
    bool hasFinger = false;
    bool quit = false;

    double Now() const {
        return static_cast<double>(SDL_GetPerformanceCounter() - origin) / static_cast<double>(SDL_GetPerformanceFrequency());
    }
};

SdlBackend::SdlBackend(SdlOptions options) : _options(std::move(options)), _state(std::make_unique<State>()) {}

SdlBackend::~SdlBackend() {
    State& s = *_state;
    s.compositor.reset();
    s.offscreen.reset();
    if (s.texture) SDL_DestroyTexture(s.texture);
    if (s.frameView) SDL_FreeSurface(s.frameView);
    for (auto* c : s.controllers) SDL_GameControllerClose(c);
    for (auto* h : s.haptics) SDL_HapticClose(h);
    if (s.renderer) SDL_DestroyRenderer(s.renderer);
    if (s.window) {
        SDL_DestroyWindow(s.window);
        SDL_Quit();
    }
}

namespace {

// The streaming texture as the compositor's frame target: each changed rectangle is locked,
// written whole and unlocked. A lock's pixels are write-only (they need not hold what the
// texture showed), which is why the compositor writes every pixel of the rectangle it opens.
struct TextureTarget final : Frame::FrameTarget {
    explicit TextureTarget(SDL_Texture* texture) : texture(texture) {}

    Frame::PixelTarget Open(const Frame::IntRect& area) override {
        SDL_Rect rect{area.x0, area.y0, area.Width(), area.Height()};
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture, &rect, &pixels, &pitch) != 0) {
            failed = true;
            return {};
        }
        locked = true;
        if (pitch % 4 != 0) {  // never for 32-bit pixels; left undrawn rather than misdrawn
            failed = true;
            return {};
        }
        return {static_cast<uint32_t*>(pixels), pitch / 4, area};
    }
    void Close() override {
        if (locked) SDL_UnlockTexture(texture);
        locked = false;
    }

    SDL_Texture* texture;
    bool locked = false;
    bool failed = false;
};

// The window's surface as the frame target: locked (where SDL asks for it) for the whole frame;
// its pixels stay as the last frame left them.
struct SurfaceTarget final : Frame::FrameTarget {
    explicit SurfaceTarget(SDL_Surface* surface) : surface(surface) {
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) failed = true;
    }
    ~SurfaceTarget() {
        if (!failed && SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    }
    Frame::PixelTarget Open(const Frame::IntRect&) override {
        if (failed) return {};
        return {static_cast<uint32_t*>(surface->pixels), surface->pitch / 4, {0, 0, surface->w, surface->h}};
    }
    void Close() override {}

    SDL_Surface* surface;
    bool failed = false;
};

// A surface the compositor's 32-bit words can be written to as they are: 0xAARRGGBB, or the
// same with the top byte unused.
bool TakesFrameWords(const SDL_Surface* surface) {
    return surface && surface->format && surface->pitch % 4 == 0 &&
           (surface->format->format == SDL_PIXELFORMAT_ARGB8888 || surface->format->format == SDL_PIXELFORMAT_RGB888);
}

} // namespace

bool SdlBackend::IsOpen() const { return _state->window != nullptr && !_state->quit; }

void SdlBackend::Init(Runtime& runtime) {
#if defined(__GLIBC__)
    // The window's pixel stores and baked looks are large and come and go with the screens
    // shown: each is mapped on its own, so a look dropped or a level left gives its memory back
    // at once instead of leaving the heap at its largest (the threshold otherwise grows with
    // every large block freed).
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    State& s = *_state;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        Log::Error(std::string("SdlBackend: can't start SDL video (") + SDL_GetError() + "); try --headless");
        s.quit = true;
        return;
    }
    // Rumble is optional: a machine without controllers or haptics still plays.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");

    int sw = std::max(1, _options.screenWidth), sh = std::max(1, _options.screenHeight);
    _scale = _options.scale;
    if (_scale <= 0) {
        SDL_Rect usable{0, 0, 1280, 720};
        SDL_GetDisplayUsableBounds(0, &usable);
        _scale = std::min({1.0f, 0.92f * static_cast<float>(usable.h) / static_cast<float>(sh),
                           0.92f * static_cast<float>(usable.w) / static_cast<float>(sw)});
        if (_scale <= 0) _scale = 0.35f;
    }
    Rect safe = _options.safeArea.value_or(Rect{0, 0, static_cast<float>(sw), static_cast<float>(sh)});
    _insets = {safe.x, safe.y, static_cast<float>(sw) - safe.x - safe.width, static_cast<float>(sh) - safe.y - safe.height};

    int ww = std::max(1, static_cast<int>(std::lround(static_cast<float>(sw) * _scale)));
    int wh = std::max(1, static_cast<int>(std::lround(static_cast<float>(sh) * _scale)));
    s.window = SDL_CreateWindow(_options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww, wh,
                                SDL_WINDOW_RESIZABLE);
    if (!s.window) {
        Log::Error(std::string("SdlBackend: can't open a window (") + SDL_GetError() + ")");
        s.quit = true;
        return;
    }
    // Vsync paces the frames where the renderer offers it; EndFrame sleeps otherwise.
    if (!_options.softwareRenderer) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // In software the window's own surface takes the frame; SDL's software renderer (which
    // would copy a texture of the frame onto that same surface) only where its format differs.
    if (!s.renderer) s.toSurface = TakesFrameWords(SDL_GetWindowSurface(s.window));
    if (!s.renderer && !s.toSurface) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
    if (!s.renderer && !s.toSurface) {
        Log::Error(std::string("SdlBackend: no renderer (") + SDL_GetError() + ")");
        s.quit = true;
        return;
    }
    SDL_RendererInfo info{};
    if (s.renderer && SDL_GetRendererInfo(s.renderer, &info) == 0) s.vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    s.compositor = std::make_unique<Frame::Compositor>();
    runtime.SetScreen(sw, sh);
    runtime.safeArea = safe;
    s.origin = SDL_GetPerformanceCounter();
    s.lastFrame = s.origin;
}

Vector2 SdlBackend::WindowToScreen(float x, float y) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(_state->window, &ww, &wh);
    return {x / _scale, (static_cast<float>(wh) - y) / _scale};
}

void SdlBackend::Resize(Runtime& runtime, int ww, int wh) {
    int sw = std::max(1, static_cast<int>(std::lround(static_cast<float>(ww) / _scale)));
    int sh = std::max(1, static_cast<int>(std::lround(static_cast<float>(wh) / _scale)));
    runtime.SetScreen(sw, sh);
    // The safe area keeps its distances from the edges, as a phone's notch and bars do.
    float w = std::max(0.0f, static_cast<float>(sw) - _insets.x - _insets.width);
    float h = std::max(0.0f, static_cast<float>(sh) - _insets.y - _insets.height);
    runtime.safeArea = {_insets.x, _insets.y, w, h};
}

void SdlBackend::Pause(Runtime& runtime, bool paused) {
    if (paused == _paused) return;
    _paused = paused;
    runtime.SetApplicationPaused(paused);
}

bool SdlBackend::BeginFrame(Runtime& runtime, double& realDelta) {
    State& s = *_state;
    if (!s.window || s.quit) return false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        double now = s.Now();
        switch (e.type) {
        case SDL_QUIT: s.quit = true; break;
        case SDL_RENDER_DEVICE_RESET:
            // The renderer's textures are gone: the frame texture is made again and drawn whole.
            if (s.texture) SDL_DestroyTexture(s.texture);
            s.texture = nullptr;
            break;
        case SDL_KEYDOWN: {
            if (e.key.repeat) break;
            std::string name = SDL_GetKeyName(e.key.keysym.sym);
            if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
            runtime.QueueKeyEvent({name, (e.key.keysym.mod & KMOD_SHIFT) != 0});
            break;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED: Resize(runtime, e.window.data1, e.window.data2); break;
            // The window system lost what was shown: show the frame again, unchanged.
            case SDL_WINDOWEVENT_EXPOSED: s.needPresent = s.presentWhole = true; break;
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_FOCUS_LOST: Pause(runtime, true); break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_FOCUS_GAINED: Pause(runtime, false); break;
            default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID && !s.hasFinger) {
                s.mouseDown = true;
                runtime.QueuePointerEvent({PointerPhase::Down, WindowToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), now});
            }
            break;
        case SDL_MOUSEMOTION:
            if (s.mouseDown && e.motion.which != SDL_TOUCH_MOUSEID) {
                runtime.QueuePointerEvent({PointerPhase::Move, WindowToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)), now});
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && s.mouseDown) {
                s.mouseDown = false;
                runtime.QueuePointerEvent({PointerPhase::Up, WindowToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), now});
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // The first finger down is the primary pointer until it lifts.
            if (e.type == SDL_FINGERDOWN && !s.hasFinger && !s.mouseDown) {
                s.hasFinger = true;
                s.finger = e.tfinger.fingerId;
            } else if (!s.hasFinger || e.tfinger.fingerId != s.finger) {
                break;
            }
            Vector2 p{e.tfinger.x * static_cast<float>(runtime.screenWidth), (1.0f - e.tfinger.y) * static_cast<float>(runtime.screenHeight)};
            PointerPhase phase = e.type == SDL_FINGERDOWN ? PointerPhase::Down : e.type == SDL_FINGERUP ? PointerPhase::Up : PointerPhase::Move;
            if (phase == PointerPhase::Up) s.hasFinger = false;
            runtime.QueuePointerEvent({phase, p, now});
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) s.controllers.push_back(c);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            std::erase_if(s.controllers, [&](SDL_GameController* c) {
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) != e.cdevice.which) return false;
                SDL_GameControllerClose(c);
                return true;
            });
            break;
        default: break;
        }
    }
    if (s.quit) return false;
    Uint64 now = SDL_GetPerformanceCounter();
    double delta = static_cast<double>(now - s.lastFrame) / static_cast<double>(SDL_GetPerformanceFrequency());
    s.lastFrame = now;
    s.frameStart = now;
    // A long stall (a dragged window, a debugger) counts as one slow frame, not a leap.
    realDelta = std::min(delta, 0.25);
    return true;
}

bool SdlBackend::Hidden() const {
    return !_state->window || (SDL_GetWindowFlags(_state->window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

void SdlBackend::RenderToSurface(Runtime& runtime) {
    State& s = *_state;
    SDL_Surface* surface = SDL_GetWindowSurface(s.window);
    if (!TakesFrameWords(surface)) {
        Log::Error(std::string("SdlBackend: can't draw into the window (") + SDL_GetError() + ")");
        s.surface = nullptr;
        return;
    }
    if (surface != s.surface || surface->w != s.surfaceW || surface->h != s.surfaceH) {
        // A new surface (the window was resized) holds nothing yet: drawn whole, shown whole.
        s.surface = surface;
        s.surfaceW = surface->w;
        s.surfaceH = surface->h;
        s.compositor->Invalidate();
        s.presentWhole = true;
    }
    int fw = 1, fh = 1;
    Frame::Compositor::FrameSize(runtime, surface->w, surface->h, fw, fh);
    s.changed.clear();
    if (fw != surface->w || fh != surface->h) {
        // Fewer pixels than the window: composed in the compositor's buffer, stretched over it.
        if (!s.compositor->Compose(runtime, surface->w, surface->h)) return;
        const Frame::PixelBuffer& frame = s.compositor->Pixels();
        if (!s.frameView || s.frameView->pixels != frame.pixels.data() || s.frameView->w != frame.width ||
            s.frameView->h != frame.height) {
            if (s.frameView) SDL_FreeSurface(s.frameView);
            s.frameView = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(frame.pixels.data()), frame.width,
                                                             frame.height, 32, frame.width * 4, SDL_PIXELFORMAT_ARGB8888);
        }
        if (s.frameView) SDL_BlitScaled(s.frameView, nullptr, surface, nullptr);
        s.needPresent = s.presentWhole = true;
        return;
    }
    SurfaceTarget target(surface);
    if (target.failed) {
        Log::Error(std::string("SdlBackend: can't draw into the window (") + SDL_GetError() + ")");
        return;
    }
    bool composed = s.compositor->Compose(runtime, surface->w, surface->h, &target);
#if defined(__GLIBC__)
    // Under the loading cover one level's objects and looks go and the next one's come: the
    // heap's free pages are given back every few frames then, so that the window's memory
    // follows what it holds instead of staying at the most it ever held.
    constexpr int TRIM_EVERY = 8;  // covered frames
    s.coveredFrames = s.compositor->Covered() ? s.coveredFrames + 1 : 0;
    if (s.coveredFrames % TRIM_EVERY == 1) malloc_trim(0);
#endif
    if (!composed) return;
    for (const Frame::IntRect& r : s.compositor->DirtyRects()) s.changed.push_back({r.x0, r.y0, r.Width(), r.Height()});
    s.needPresent = true;
}

void SdlBackend::Render(Runtime& runtime) {
    State& s = *_state;
    // Nothing is drawn while nobody can see it.
    if (Hidden()) return;
    if (s.toSurface) return RenderToSurface(runtime);
    if (!s.renderer) return;
    int ow = 1, oh = 1;
    SDL_GetRendererOutputSize(s.renderer, &ow, &oh);
    int fw = 1, fh = 1;
    Frame::Compositor::FrameSize(runtime, ow, oh, fw, fh);
    if (!s.texture || s.textureW != fw || s.textureH != fh) {
        if (s.texture) SDL_DestroyTexture(s.texture);
        s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, fw, fh);
        if (!s.texture) {
            Log::Error(std::string("SdlBackend: can't make the frame texture (") + SDL_GetError() + ")");
            return;
        }
        SDL_SetTextureBlendMode(s.texture, SDL_BLENDMODE_NONE);
        s.textureW = fw;
        s.textureH = fh;
        s.compositor->Invalidate();  // a new texture holds nothing yet
    }
    // The frame is composed straight into the texture, a changed rectangle at a time.
    TextureTarget target(s.texture);
    if (s.compositor->Compose(runtime, ow, oh, &target)) s.needPresent = true;
    if (target.failed) {
        Log::Error(std::string("SdlBackend: can't update the frame texture (") + SDL_GetError() + ")");
        s.compositor->Invalidate();  // drawn whole next frame
    }
}

void SdlBackend::EndFrame(Runtime& runtime) {
    State& s = *_state;
    if (!s.renderer && !s.toSurface) return;
    if (Hidden()) {
        // Minimised or hidden: no drawing, and a long sleep that an event (a restore) cuts short.
        SDL_WaitEventTimeout(nullptr, 100);
        return;
    }
    if (s.needPresent && s.toSurface && s.surface) {
        if (s.presentWhole || s.changed.empty()) SDL_UpdateWindowSurface(s.window);
        else SDL_UpdateWindowSurfaceRects(s.window, s.changed.data(), static_cast<int>(s.changed.size()));
        s.needPresent = s.presentWhole = false;
    }
    if (s.needPresent && s.texture) {
        SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
        SDL_RenderPresent(s.renderer);
        s.needPresent = false;
    }
    // Sleep until the frame is due (vsync, when it presented, has already waited for most of
    // it). Never spin: one sleep in whole milliseconds; frames are due at fixed steps from the
    // first, so a sleep that ends late or early is made up by the next one.
    int fps = runtime.app.targetFrameRate > 0 ? runtime.app.targetFrameRate : 60;
    double budget = 1.0 / static_cast<double>(fps);
    double now = s.Now();
    s.nextDue = s.nextDue > 0 ? s.nextDue + budget : now + budget;
    if (s.nextDue < now - budget) s.nextDue = now;  // far behind (a stall): start afresh
    double left = s.nextDue - now;
    if (left >= 0.001) SDL_Delay(static_cast<Uint32>(left * 1000.0));
}

bool SdlBackend::Screenshot(Runtime& runtime, const std::string& path) {
    if (!_state->offscreen) _state->offscreen = std::make_unique<OffscreenRenderer>();
    return _state->offscreen->Screenshot(runtime, path);
}

bool SdlBackend::Vibrate(int ms) {
    ++_vibrations;
    State& s = *_state;
    bool any = false;
    for (auto* c : s.controllers) any |= SDL_GameControllerRumble(c, 0xC000, 0xC000, static_cast<Uint32>(ms)) == 0;
    if (!any && s.haptics.empty()) {
        for (int i = 0; i < SDL_NumHaptics(); ++i) {
            SDL_Haptic* h = SDL_HapticOpen(i);
            if (h && SDL_HapticRumbleInit(h) == 0) s.haptics.push_back(h);
            else if (h) SDL_HapticClose(h);
        }
    }
    if (!any) {
        for (auto* h : s.haptics) any |= SDL_HapticRumblePlay(h, 0.75f, static_cast<Uint32>(ms)) == 0;
    }
    return any;
}

bool SdlBackend::ParseOption(const std::string& name, const std::string& value, SdlOptions& o) {
    if (name == "--screen") {
        int w = 0, h = 0;
        if (std::sscanf(value.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0) {
            o.screenWidth = w;
            o.screenHeight = h;
            return true;
        }
    } else if (name == "--scale") {
        float f = 0;
        if (std::sscanf(value.c_str(), "%f", &f) == 1 && f > 0) {
            o.scale = f;
            return true;
        }
    } else if (name == "--safe-area") {
        Rect r;
        if (std::sscanf(value.c_str(), "%f,%f,%f,%f", &r.x, &r.y, &r.width, &r.height) == 4 && r.width > 0 && r.height > 0) {
            o.safeArea = r;
            return true;
        }
    }
    Log::Error("SdlBackend: bad option " + name + " '" + value + "' (use --screen WxH, --scale F, --safe-area X,Y,W,H)");
    return false;
}

} // namespace Engine
