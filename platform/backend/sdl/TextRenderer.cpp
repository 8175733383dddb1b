// SDL_ttf text with a run-time font search.
#include "platform/backend/sdl/TextRenderer.h"

#include "platform/backend/sdl/FontSearch.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/engine/Log.h"

namespace Engine {

namespace {

// A string last drawn at frame 10 is still cached when the counter reaches 190 and is destroyed at
// 191.
constexpr long long KEEP_FRAMES = 180;

} // namespace

std::string TextRenderer::FindFont(bool bold) { return FindDejaVuFont(bold); }

// The first match wins: the folder from the environment, then the fixed folders without their
// subfolders, then a walk of the whole font tree. An empty result means the font was found
// nowhere.
std::string FindDejaVuFont(bool bold) {
    const char* file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    std::vector<std::string> dirs;
    if (const char* env = std::getenv("SUSHI_FONT_DIR")) dirs.emplace_back(env);
    for (const char* d : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF",
                          "/usr/share/fonts/truetype", "/usr/local/share/fonts", "/usr/share/fonts"}) {
        dirs.emplace_back(d);
    }
    // Passing an error code makes the file checks report a missing or unreadable folder as false
    // instead of throwing, so the search goes on.
    std::error_code ec;
    for (const std::string& d : dirs) {
        std::filesystem::path p = std::filesystem::path(d) / file;
        if (std::filesystem::is_regular_file(p, ec)) return p.string();
    }
    // Last resort: any folder below the system font folder.
    if (std::filesystem::is_directory("/usr/share/fonts", ec)) {
        for (auto it = std::filesystem::recursive_directory_iterator("/usr/share/fonts", ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (ec) break;
            if (it->path().filename() == file) return it->path().string();
        }
    }
    return {};
}

TextRenderer::TextRenderer(SDL_Renderer* renderer) : _renderer(renderer) {
    if (TTF_Init() != 0) {
        Log::Error(std::string("Text: SDL_ttf failed to start (") + TTF_GetError() + "); text is not drawn");
        return;
    }
    // _ready stays false unless the library started and a regular font exists. The early return
    // below calls TTF_Quit itself because the destructor does so only when _ready is set.
    _regularPath = FindFont(false);
    _boldPath = FindFont(true);
    if (_regularPath.empty()) {
        Log::Error("Text: no DejaVuSans.ttf found in the usual font folders (install fonts-dejavu-core or set "
                   "SUSHI_FONT_DIR); text is not drawn");
        TTF_Quit();
        return;
    }
    // A missing bold file is not an error: bold text then uses the regular face.
    if (_boldPath.empty()) _boldPath = _regularPath;
    _ready = true;
}

// The textures belong to _renderer, so the renderer must still exist here. Fonts are closed before
// the library shuts down.
TextRenderer::~TextRenderer() {
    for (auto& [k, e] : _cache) SDL_DestroyTexture(e.texture);
    for (auto& [k, f] : _fonts) TTF_CloseFont(f);
    if (_ready) TTF_Quit();
}

TTF_Font* TextRenderer::Font(int pixels, bool bold) {
    auto key = std::make_pair(pixels, bold);
    if (auto it = _fonts.find(key); it != _fonts.end()) return it->second;
    TTF_Font* font = TTF_OpenFont((bold ? _boldPath : _regularPath).c_str(), pixels);
    if (!font) Log::Error(std::string("Text: can't open font: ") + TTF_GetError());
    // A failed open is stored as null too, so it is logged once per size and weight and not tried
    // again.
    _fonts[key] = font;
    return font;
}

const TextRenderer::Entry* TextRenderer::Rendered(const std::string& s, int pixels, bool bold, int wrap) {
    // The key holds what shapes the pixels. Colour is left out because strings are rendered white
    // and tinted in Draw, so one texture serves every colour.
    auto key = std::make_tuple(s, pixels, bold, wrap);
    if (auto it = _cache.find(key); it != _cache.end()) {
        it->second.lastUsed = _frame;
        return &it->second;
    }
    TTF_Font* font = Font(pixels, bold);
    if (!font) return nullptr;
    // Wrapping at 0 breaks at new lines only.
    SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(font, s.c_str(), SDL_Color{255, 255, 255, 255},
                                                          static_cast<Uint32>(std::max(wrap, 0)));
    if (!surface) return nullptr;
    Entry e;
    e.texture = SDL_CreateTextureFromSurface(_renderer, surface);
    e.width = surface->w;
    e.height = surface->h;
    e.lastUsed = _frame;
    // The size has been read by now, and freeing before the texture check covers both outcomes.
    SDL_FreeSurface(surface);
    if (!e.texture) return nullptr;
    SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    // Map nodes don't move, so the pointer stays valid until EndFrame erases the entry.
    return &(_cache[key] = e);
}

void TextRenderer::Draw(const Text& text, SDL_FRect rect, Color color, float ppu) {
    if (!_ready || text.text.empty() || color.a <= 0) return;
    // A font size of 20 at 1.5 pixels per unit gives 30 pixels.
    int pixels = std::clamp(static_cast<int>(std::lround(text.fontSize * ppu)), 4, 512);
    // A wrapping width is at least 1, since 0 would turn wrapping off.
    int wrap = text.wrap ? std::max(1, static_cast<int>(rect.w)) : 0;
    const Entry* e = Rendered(text.text, pixels, text.bold, wrap);
    if (!e) return;

    // Value 5 gives column 2 and row 1: right, middle.
    int column = static_cast<int>(text.alignment) % 3;  // left, centre, right
    int row = static_cast<int>(text.alignment) / 3;     // upper, middle, lower
    // Each column step adds half the free width: an 80 pixel string in a 200 pixel rectangle
    // starts at 0, 60 or 120.
    float x = rect.x + (rect.w - static_cast<float>(e->width)) * 0.5f * static_cast<float>(column);
    float y = rect.y + (rect.h - static_cast<float>(e->height)) * 0.5f * static_cast<float>(row);
    auto blit = [&](Color c, float dx, float dy) {
        // The tint stays on the texture, which shadow and text share, so each copy sets it afresh.
        SDL_SetTextureColorMod(e->texture, static_cast<Uint8>(std::clamp(c.r, 0.0f, 1.0f) * 255),
                               static_cast<Uint8>(std::clamp(c.g, 0.0f, 1.0f) * 255),
                               static_cast<Uint8>(std::clamp(c.b, 0.0f, 1.0f) * 255));
        SDL_SetTextureAlphaMod(e->texture, static_cast<Uint8>(std::clamp(c.a, 0.0f, 1.0f) * 255));
        SDL_FRect dst{std::round(x + dx), std::round(y + dy), static_cast<float>(e->width), static_cast<float>(e->height)};
        SDL_RenderCopyF(_renderer, e->texture, nullptr, &dst);
    };
    if (text.shadowColor.a > 0) {
        Color sc = text.shadowColor;
        // The shadow fades with its text: 0.5 under a text alpha of 0.5 gives 0.25.
        sc.a *= color.a;
        // Layer units point up; target pixels point down.
        blit(sc, text.shadowOffset.x * ppu, -text.shadowOffset.y * ppu);
    }
    blit(color, 0, 0);
}

void TextRenderer::EndFrame() {
    ++_frame;
    for (auto it = _cache.begin(); it != _cache.end();) {
        if (_frame - it->second.lastUsed > KEEP_FRAMES) {
            SDL_DestroyTexture(it->second.texture);
            // Erasing returns the next entry, so only the other branch advances.
            it = _cache.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace Engine
