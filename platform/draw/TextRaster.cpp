// The text layout shared by both rasterisers: the shipped fonts read once, lines broken at
// spaces to fit a wrap width, lined up left, centred or right, and drawn as white pixels.
#include "platform/draw/TextRaster.h"

#include "platform/draw/FontSearch.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/engine/Log.h"

namespace Engine {

std::string ShippedFontPath(bool bold) {
    const char* file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    const char* env = std::getenv("SUSHI_FONT_DIR");
    std::string dir = env && *env ? env : SUSHI_FONT_DIR;
    return dir + "/" + file;
}

namespace Frame {

namespace {

// Font files are a few tens of KiB; anything far bigger is not one of ours.
constexpr std::streamoff MAX_FONT_BYTES = 16 << 20;

bool ReadFontFile(const std::string& path, std::vector<uint8_t>& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "can't open " + path;
        return false;
    }
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size <= 0 || size > MAX_FONT_BYTES) {
        error = path + " is not a font file (" + std::to_string(size) + " bytes)";
        return false;
    }
    in.seekg(0);
    out.resize(static_cast<size_t>(size));
    if (!in.read(reinterpret_cast<char*>(out.data()), size)) {
        error = "can't read " + path;
        return false;
    }
    return true;
}

// The byte where the UTF-8 character after `i` starts.
size_t NextChar(std::string_view s, size_t i) {
    ++i;
    while (i < s.size() && (static_cast<uint8_t>(s[i]) & 0xC0) == 0x80) ++i;
    return i;
}

// Appends to `lines` the pieces of one paragraph (no new line in it) that fit `wrap`; an empty
// paragraph is one empty line.
void BreakParagraph(std::string_view text, int wrap, FontFace& face, std::vector<std::string>& lines) {
    size_t before = lines.size();
    std::string line;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        size_t end = std::min(text.find(' ', i), text.size());
        std::string_view word = text.substr(i, end - i);
        i = end;
        if (!line.empty()) {
            std::string joined = line + " " + std::string(word);
            if (face.Width(joined) <= wrap) {
                line = std::move(joined);
                continue;
            }
            lines.push_back(std::move(line));
            line.clear();
        }
        // A word wider than the wrap on its own is cut where it stops fitting, one character
        // at least per line.
        while (!word.empty() && face.Width(word) > wrap) {
            size_t cut = NextChar(word, 0);
            for (size_t next = NextChar(word, cut); cut < word.size() && face.Width(word.substr(0, next)) <= wrap;
                 next = NextChar(word, next)) {
                cut = next;
            }
            lines.emplace_back(word.substr(0, cut));
            word = word.substr(cut);
        }
        line = std::string(word);
    }
    if (!line.empty() || lines.size() == before) lines.push_back(std::move(line));
}

} // namespace

std::unique_ptr<FontFace> OpenBuildFace(const std::vector<uint8_t>& file, int pixels, std::string& error) {
#ifdef SUSHI_TEXT_STB
    return OpenStbFace(file, pixels, error);
#else
    return OpenTtfFace(file, pixels, error);
#endif
}

TextRaster::TextRaster(FaceOpener open) : _open(open) {}

void TextRaster::Load() {
    if (_loaded) return;
    _loaded = true;
    std::string error;
    if (!ReadFontFile(ShippedFontPath(false), _regular, error)) {
        Log::Error("Text: " + error + " (the game's fonts belong in content/fonts: run scripts/subset-fonts.sh); "
                   "text is not drawn");
        return;
    }
    if (!ReadFontFile(ShippedFontPath(true), _bold, error)) {
        Log::Error("Text: " + error + "; bold text is drawn in the regular face");
        _bold = _regular;
    }
    _ready = true;
}

TextRaster::~TextRaster() = default;

FontFace* TextRaster::Face(int pixels, bool bold) {
    auto key = std::make_pair(pixels, bold);
    if (auto it = _faces.find(key); it != _faces.end()) return it->second.get();
    std::string error;
    std::unique_ptr<FontFace> face = _open(bold ? _bold : _regular, pixels, error);
    if (!face) Log::Error("Text: can't open the " + std::string(bold ? "bold" : "regular") + " font at " +
                          std::to_string(pixels) + " pixels: " + error);
    // A face that failed stays null, so the error is logged once.
    return (_faces[key] = std::move(face)).get();
}

std::vector<std::string> TextRaster::BreakLines(std::string_view text, int wrap, FontFace& face) {
    std::vector<std::string> lines;
    for (size_t start = 0;;) {
        size_t end = text.find('\n', start);
        std::string_view paragraph = text.substr(start, end == std::string_view::npos ? end : end - start);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
        if (wrap > 0) {
            BreakParagraph(paragraph, wrap, face, lines);
        } else {
            lines.emplace_back(paragraph);
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

bool TextRaster::Render(const std::string& text, int pixels, bool bold, int wrap, int column,
                        std::vector<uint32_t>& out, int& width, int& height) {
    Load();
    if (!_ready || text.empty()) return false;
    FontFace* face = Face(pixels, bold);
    if (!face) return false;
    std::vector<std::string> lines = BreakLines(text, wrap, *face);
    std::vector<int> widths;
    widths.reserve(lines.size());
    for (const std::string& line : lines) widths.push_back(line.empty() ? 0 : face->Width(line));
    width = *std::max_element(widths.begin(), widths.end());
    height = face->LineSkip() * static_cast<int>(lines.size() - 1) + face->Height();
    if (width <= 0 || height <= 0) return false;
    out.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (widths[i] == 0 || !face->Draw(lines[i], _line)) continue;
        int x0 = (width - _line.width) * std::clamp(column, 0, 2) / 2;
        int y0 = face->LineSkip() * static_cast<int>(i);
        for (int y = 0; y < _line.height && y0 + y < height; ++y) {
            if (y0 + y < 0) continue;
            const uint8_t* src = _line.alpha.data() + static_cast<size_t>(y) * static_cast<size_t>(_line.width);
            uint32_t* dst = out.data() + static_cast<size_t>(y0 + y) * static_cast<size_t>(width);
            for (int x = std::max(0, -x0); x < _line.width && x0 + x < width; ++x) {
                // White glyphs, premultiplied: every channel is the coverage. Lines that touch
                // keep the stronger coverage.
                uint32_t a = std::max<uint32_t>(src[x], dst[x0 + x] >> 24);
                dst[x0 + x] = a << 24 | a << 16 | a << 8 | a;
            }
        }
    }
    return true;
}

} // namespace Frame
} // namespace Engine
