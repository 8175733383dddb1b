// Text to pixels, the same on every front-end: the game's shipped fonts (content/fonts) are
// read once, lines are broken and lined up here, and a rasteriser chosen when the build is
// configured (SDL_ttf on the desktop, stb_truetype where there is no SDL) draws each line's
// glyphs. The result is white premultiplied pixels for the sprite cache to tint.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Frame {

// One line of glyph coverage (0..255), `width` x `height`, row after row.
struct LineCoverage {
    int width = 0, height = 0;
    std::vector<uint8_t> alpha;
};

// One font file drawn at one pixel size (pixels per em). A rasteriser implements it; the text
// layout above it relies only on these measures, so both rasterisers lay text out alike.
class FontFace {
public:
    virtual ~FontFace() = default;
    // The height of one drawn line and the distance from one line's top to the next one's.
    virtual int Height() const = 0;
    virtual int LineSkip() const = 0;
    // The width `line` (UTF-8, no new line) takes when drawn.
    virtual int Width(std::string_view line) = 0;
    // Draws `line` into `out` (Width(line) x Height(), the baseline at the font's ascent).
    virtual bool Draw(std::string_view line, LineCoverage& out) = 0;
};

// Opens a face from a font file's bytes, which outlive the face; null (and `error`) when the
// bytes are no font the rasteriser can read.
using FaceOpener = std::unique_ptr<FontFace> (*)(const std::vector<uint8_t>& file, int pixels, std::string& error);

std::unique_ptr<FontFace> OpenTtfFace(const std::vector<uint8_t>& file, int pixels, std::string& error);
std::unique_ptr<FontFace> OpenStbFace(const std::vector<uint8_t>& file, int pixels, std::string& error);
// The rasteriser this build was configured with.
std::unique_ptr<FontFace> OpenBuildFace(const std::vector<uint8_t>& file, int pixels, std::string& error);

class TextRaster {
public:
    // Reads the shipped fonts when first asked for a text (a start that shows none reads
    // none); without them text is skipped after one error line.
    explicit TextRaster(FaceOpener open = OpenBuildFace);
    ~TextRaster();
    TextRaster(const TextRaster&) = delete;
    TextRaster& operator=(const TextRaster&) = delete;

    // Renders `text` at `pixels` size, wrapped at `wrap` pixels (0: at new lines only), its lines
    // lined up by `column` (0 left, 1 centre, 2 right). False when there is no font or nothing
    // to show.
    bool Render(const std::string& text, int pixels, bool bold, int wrap, int column, std::vector<uint32_t>& out,
                int& width, int& height);
    bool Ready() {
        Load();
        return _ready;
    }

    // The lines `text` is broken into at `wrap` pixels (0: at new lines only): at spaces, or
    // inside a word that is wider than the wrap on its own.
    static std::vector<std::string> BreakLines(std::string_view text, int wrap, FontFace& face);

private:
    void Load();
    FontFace* Face(int pixels, bool bold);

    FaceOpener _open;
    bool _loaded = false, _ready = false;
    std::vector<uint8_t> _regular, _bold;  // the font files
    std::map<std::pair<int, bool>, std::unique_ptr<FontFace>> _faces;
    LineCoverage _line;
};

} // namespace Engine::Frame
