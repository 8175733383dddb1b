// The desktop's rasteriser: SDL_ttf draws each laid-out line from the font's bytes in memory.
// SDL_ttf is used for its glyphs only; nothing here opens a window.
#include "platform/draw/TextRaster.h"

#include <SDL_ttf.h>

#include <climits>

namespace Engine::Frame {

namespace {

// Turns one line of text at a time into 8-bit coverage through SDL_ttf. The opener starts the
// library, wraps the font bytes in a stream and hands the opened font to a face, which owns it
// from then on. Measuring and drawing both copy the line into the same scratch string, so two
// threads must not use one face at once.
class TtfFace final : public FontFace {
public:
    explicit TtfFace(TTF_Font* font) : _font(font) {}
    // SDL_ttf counts its starts, so this quit pairs with the TTF_Init made for this face; the font
    // has to be closed while the library is still up.
    ~TtfFace() override {
        TTF_CloseFont(_font);
        TTF_Quit();
    }

    int Height() const override { return TTF_FontHeight(_font); }
    int LineSkip() const override { return TTF_FontLineSkip(_font); }

    int Width(std::string_view line) override {
        _text.assign(line);
        int w = 0, h = 0;
        return TTF_SizeUTF8(_font, _text.c_str(), &w, &h) == 0 ? w : 0;
    }

    bool Draw(std::string_view line, LineCoverage& out) override {
        _text.assign(line);
        SDL_Surface* rendered = TTF_RenderUTF8_Blended(_font, _text.c_str(), SDL_Color{255, 255, 255, 255});
        if (!rendered) return false;
        // Fixes the pixel layout to 32 bits with alpha on top, which the shift by 24 below relies
        // on.
        SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(rendered);
        if (!surface) return false;
        out.width = surface->w;
        out.height = surface->h;
        out.alpha.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
        SDL_LockSurface(surface);
        for (int y = 0; y < out.height; ++y) {
            // Rows are stepped by pitch, in bytes, because a surface may pad them beyond width *
            // 4.
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                                static_cast<size_t>(y) * static_cast<size_t>(surface->pitch));
            uint8_t* dst = out.alpha.data() + static_cast<size_t>(y) * static_cast<size_t>(out.width);
            for (int x = 0; x < out.width; ++x) dst[x] = static_cast<uint8_t>(row[x] >> 24);
        }
        SDL_UnlockSurface(surface);
        SDL_FreeSurface(surface);
        return true;
    }

private:
    TTF_Font* _font;
    std::string _text;  // the line with its terminating zero, for SDL_ttf
};

} // namespace

std::unique_ptr<FontFace> OpenTtfFace(const std::vector<uint8_t>& file, int pixels, std::string& error) {
    if (file.size() > static_cast<size_t>(INT_MAX)) {
        error = "font file too big";
        return nullptr;
    }
    if (TTF_Init() != 0) {
        error = std::string("SDL_ttf failed to start (") + TTF_GetError() + ")";
        return nullptr;
    }
    SDL_RWops* bytes = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
    // The 1 hands the stream to SDL_ttf, which closes it even when opening fails.
    TTF_Font* font = bytes ? TTF_OpenFontRW(bytes, 1, pixels) : nullptr;
    if (!font) {
        // The message is copied before TTF_Quit, which balances the successful start above.
        error = TTF_GetError();
        TTF_Quit();
        return nullptr;
    }
    return std::make_unique<TtfFace>(font);
}

} // namespace Engine::Frame
