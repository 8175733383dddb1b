// SDL_ttf glyphs into premultiplied pixels, with a run-time font search.
#include "platform/draw/TextRaster.h"

#include "platform/draw/FontSearch.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/engine/Log.h"

namespace Engine {

std::string FindDejaVuFont(bool bold) {
    const char* file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    std::vector<std::string> dirs;
    if (const char* env = std::getenv("SUSHI_FONT_DIR")) dirs.emplace_back(env);
    for (const char* d : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF",
                          "/usr/share/fonts/truetype", "/usr/local/share/fonts", "/usr/share/fonts"}) {
        dirs.emplace_back(d);
    }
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

namespace Frame {

std::string TextRaster::FindFont(bool bold) { return FindDejaVuFont(bold); }

TextRaster::TextRaster() {
    if (TTF_Init() != 0) {
        Log::Error(std::string("Text: SDL_ttf failed to start (") + TTF_GetError() + "); text is not drawn");
        return;
    }
    _regularPath = FindFont(false);
    _boldPath = FindFont(true);
    if (_regularPath.empty()) {
        Log::Error("Text: no DejaVuSans.ttf found in the usual font folders (install fonts-dejavu-core or set "
                   "SUSHI_FONT_DIR); text is not drawn");
        TTF_Quit();
        return;
    }
    if (_boldPath.empty()) _boldPath = _regularPath;
    _ready = true;
}

TextRaster::~TextRaster() {
    for (auto& [k, f] : _fonts) {
        if (f) TTF_CloseFont(f);
    }
    if (_ready) TTF_Quit();
}

TTF_Font* TextRaster::Font(int pixels, bool bold) {
    auto key = std::make_pair(pixels, bold);
    if (auto it = _fonts.find(key); it != _fonts.end()) return it->second;
    TTF_Font* font = TTF_OpenFont((bold ? _boldPath : _regularPath).c_str(), pixels);
    if (!font) Log::Error(std::string("Text: can't open font: ") + TTF_GetError());
    _fonts[key] = font;
    return font;
}

bool TextRaster::Render(const std::string& text, int pixels, bool bold, int wrap, int column,
                        std::vector<uint32_t>& out, int& width, int& height) {
    if (!_ready || text.empty()) return false;
    TTF_Font* font = Font(pixels, bold);
    if (!font) return false;
#if SDL_TTF_VERSION_ATLEAST(2, 20, 0)
    TTF_SetFontWrappedAlign(font, column == 1   ? TTF_WRAPPED_ALIGN_CENTER
                                  : column == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                                : TTF_WRAPPED_ALIGN_LEFT);
#else
    (void)column;
#endif
    // Wrapping at 0 breaks at new lines only.
    SDL_Surface* rendered = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                           static_cast<Uint32>(std::max(wrap, 0)));
    if (!rendered) return false;
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    if (!surface) return false;
    width = surface->w;
    height = surface->h;
    out.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    SDL_LockSurface(surface);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                            static_cast<size_t>(y) * static_cast<size_t>(surface->pitch));
        for (int x = 0; x < width; ++x) {
            // White glyphs: premultiplied, every channel is the coverage.
            uint32_t a = row[x] >> 24;
            out[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = a << 24 | a << 16 | a << 8 | a;
        }
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    return true;
}

} // namespace Frame
} // namespace Engine
