// Text to pixels through SDL_ttf: finds a DejaVu font at run time (SUSHI_FONT_DIR first),
// keeps fonts per size, and renders a string as white premultiplied pixels for the sprite
// cache to tint. SDL_ttf is used for its glyphs only; nothing here opens a window.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace Engine::Frame {

class TextRaster {
public:
    TextRaster();
    ~TextRaster();
    TextRaster(const TextRaster&) = delete;
    TextRaster& operator=(const TextRaster&) = delete;

    // Renders `text` at `pixels` size, wrapped at `wrap` pixels (0: at new lines only), its lines
    // lined up by `column` (0 left, 1 centre, 2 right). False when there is no font or nothing
    // to show.
    bool Render(const std::string& text, int pixels, bool bold, int wrap, int column, std::vector<uint32_t>& out,
                int& width, int& height);
    bool Ready() const { return _ready; }

    // The regular font file found, or empty (then text is skipped with one error line).
    static std::string FindFont(bool bold);

private:
    TTF_Font* Font(int pixels, bool bold);

    bool _ready = false;
    std::string _regularPath, _boldPath;
    std::map<std::pair<int, bool>, TTF_Font*> _fonts;
};

} // namespace Engine::Frame
