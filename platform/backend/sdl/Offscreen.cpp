// The software renderer on a memory surface.
#include "platform/backend/sdl/Offscreen.h"

#include <SDL.h>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/backend/sdl/PngWriter.h"
#include "platform/backend/sdl/SceneRenderer.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"

namespace Engine {

// Draws frames into an SDL surface in memory and hands them out as an image or a PNG. State keeps
// the surface, its software renderer and the scene renderer between calls, and Render rebuilds all
// three when the screen size changes. Screenshot chains Render and Pixels and then writes the
// file.
struct OffscreenRenderer::State {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SceneRenderer> scene;

    void Reset() {
        // The order matters: the scene destroys textures that belong to the renderer, and the
        // renderer draws into the surface.
        scene.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
        // Cleared pointers let Reset run again and make the next Render start afresh.
        renderer = nullptr;
        surface = nullptr;
    }
};

OffscreenRenderer::OffscreenRenderer() : _state(std::make_unique<State>()) {}
OffscreenRenderer::~OffscreenRenderer() { _state->Reset(); }

bool OffscreenRenderer::Render(const Runtime& runtime) {
    int w = runtime.screenWidth, h = runtime.screenHeight;
    if (w <= 0 || h <= 0) {
        Log::Error("Screenshot: the screen has no size; nothing drawn");
        return false;
    }
    State& s = *_state;
    if (!s.surface || s.surface->w != w || s.surface->h != h) {
        // Baked sprites belong to the renderer, so a new surface starts a new cache.
        s.Reset();
        // RGBA32 means the bytes R, G, B, A in memory on either byte order, which is the layout
        // Image32 holds.
        s.surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (s.surface) s.renderer = SDL_CreateSoftwareRenderer(s.surface);
        // A failed surface leaves the renderer null too, so this one test catches both failures.
        if (!s.renderer) {
            Log::Error(std::string("Screenshot: SDL can't make a software renderer (") + SDL_GetError() + ")");
            s.Reset();
            return false;
        }
        s.scene = std::make_unique<SceneRenderer>(s.renderer);
    }
    s.scene->DrawFrame(runtime, w, h);
    // SDL may batch draw commands; presenting carries them out, so the surface holds the finished
    // frame when Pixels reads it.
    SDL_RenderPresent(s.renderer);
    return true;
}

Image32 OffscreenRenderer::Pixels() const {
    Image32 out;
    SDL_Surface* surface = _state->surface;
    if (!surface) return out;
    out.width = surface->w;
    out.height = surface->h;
    out.rgba.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
    SDL_LockSurface(surface);
    for (int y = 0; y < out.height; ++y) {
        // Rows are stepped by pitch, as SDL may pad them beyond width * 4 bytes, while the output
        // is tightly packed.
        const auto* row = static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * static_cast<size_t>(surface->pitch);
        std::copy(row, row + out.width * 4, out.rgba.begin() + static_cast<ptrdiff_t>(y) * out.width * 4);
    }
    SDL_UnlockSurface(surface);
    return out;
}

bool OffscreenRenderer::Screenshot(const Runtime& runtime, const std::string& path) {
    if (!Render(runtime)) return false;
    Image32 image = Pixels();
    // The frame is opaque: the table covers everything.
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    if (!Png::Write(path, image.rgba.data(), image.width, image.height, image.width * 4)) {
        Log::Error("Screenshot: can't write '" + path + "'");
        return false;
    }
    return true;
}

void InstallSdlScreenshots(HeadlessBackend& backend) {
    // Shared ownership because std::function needs a copyable callable; it also keeps the baked
    // sprites from one screenshot to the next.
    auto renderer = std::make_shared<OffscreenRenderer>();
    backend.SetScreenshotRenderer(
        [renderer](Runtime& runtime, const std::string& path) { return renderer->Screenshot(runtime, path); });
}

} // namespace Engine
