// Text from the shipped fonts: lines broken and lined up the same whatever draws the glyphs,
// both rasterisers giving the same room and close glyphs, and a missing font said once.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "platform/draw/FontSearch.h"
#include "platform/draw/TextRaster.h"
#include "platform/engine/Log.h"
#include "tests/support/TempFolder.h"

namespace Engine::Frame {
namespace {

// Every character 10 pixels wide, a space 5; lines 12 high, 14 apart. Drawn as full boxes.
class FixedFace final : public FontFace {
public:
    int Height() const override { return 12; }
    int LineSkip() const override { return 14; }
    int Width(std::string_view line) override {
        int w = 0;
        // A UTF-8 continuation byte (10xxxxxx) adds nothing, so a character counts once however
        // many bytes it has: for "\xC2\xB0" the lead byte gives 10 and 0xB0 gives 0.
        for (char c : line) w += c == ' ' ? 5 : (static_cast<uint8_t>(c) & 0xC0) == 0x80 ? 0 : 10;
        return w;
    }
    bool Draw(std::string_view line, LineCoverage& out) override {
        out.width = Width(line);
        out.height = 12;
        out.alpha.assign(static_cast<size_t>(out.width) * 12, 255);
        return true;
    }
};

// Ignores the font bytes, the size and the error text, so the sizes expected below hold whatever
// pixel size a test asks for.
std::unique_ptr<FontFace> OpenFixedFace(const std::vector<uint8_t>&, int, std::string&) {
    return std::make_unique<FixedFace>();
}

// `wrap` is in FixedFace's pixels, and 0 means lines end only at new lines.
struct BreakCase {
    const char* name;
    const char* text;
    int wrap;
    std::vector<std::string> lines;
};
// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of BreakCase;
// without it a failing case is shown as raw bytes.
void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }

class BreakLines : public ::testing::TestWithParam<BreakCase> {};

TEST_P(BreakLines, AtSpacesAndInsideWordsTooWideAlone) {
    FixedFace face;
    EXPECT_EQ(TextRaster::BreakLines(GetParam().text, GetParam().wrap, face), GetParam().lines);
}

// The widths follow from FixedFace: "aaa bbb" is 30 + 5 + 30 = 65, so it fits in 65 and breaks at
// 64. "abcdefgh" is 80 wide and is cut every 30; its rest "gh" is not joined by "xy", as 20 + 5 +
// 20 = 45. With a wrap of 4 no character fits, yet each line still takes one, so the cutting comes
// to an end. Empty text gives one empty line, not none.
INSTANTIATE_TEST_SUITE_P(
    Text, BreakLines,
    ::testing::Values(BreakCase{"NoWrapKeepsTheLine", "aaa bbb ccc", 0, {"aaa bbb ccc"}},
                      BreakCase{"NoWrapBreaksAtNewLines", "a\n\nb\r\nc", 0, {"a", "", "b", "c"}},
                      BreakCase{"FitsWhole", "aaa bbb", 65, {"aaa bbb"}},
                      BreakCase{"BreaksAtTheSpace", "aaa bbb", 64, {"aaa", "bbb"}},
                      BreakCase{"SpacesAtABreakAreDropped", "aa   bb  ", 20, {"aa", "bb"}},
                      BreakCase{"GreedyFill", "a b c d e", 25, {"a b", "c d", "e"}},
                      BreakCase{"LongWordIsCut", "abcdefgh xy", 30, {"abc", "def", "gh", "xy"}},
                      BreakCase{"NarrowerThanOneCharacter", "ab", 4, {"a", "b"}},
                      BreakCase{"CutsKeepCharactersWhole", "\xC2\xB0\xC2\xB0\xC2\xB0", 25,
                                {"\xC2\xB0\xC2\xB0", "\xC2\xB0"}},
                      BreakCase{"WrappedParagraphsKeepTheirNewLines", "aa bb\ncc", 20, {"aa", "bb", "cc"}},
                      BreakCase{"EmptyText", "", 50, {""}}),
    [](const auto& info) { return std::string(info.param.name); });

// Lines sit one line skip apart and line up by the column inside the widest line.
TEST(Text, LinesAreStackedAndLinedUpByTheColumn) {
    TextRaster raster(OpenFixedFace);
    ASSERT_TRUE(raster.Ready());
    // "ab" is 20 wide inside the 40 of "abcd", so 20 pixels are free: column 0 puts them all on
    // the right, 1 puts 10 on each side, 2 puts them all on the left.
    for (int column : {0, 1, 2}) {
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        ASSERT_TRUE(raster.Render("abcd\nab", 20, false, 0, column, px, w, h));
        ASSERT_EQ(w, 40);
        // The last line adds its height and not its skip: 26 rows, not 28.
        ASSERT_EQ(h, 14 + 12);
        int first = -1, last = -1;
        for (int x = 0; x < w; ++x) {
            // Row 20 is inside the second line, which covers rows 14 to 25. The comma keeps both
            // assignments under the `if`: `last` moves with every covered pixel, `first` is set
            // once.
            if (px[static_cast<size_t>(20 * w + x)] >> 24) last = x, first = first < 0 ? x : first;
        }
        EXPECT_EQ(first, column * 10) << "column " << column;
        EXPECT_EQ(last, column * 10 + 19) << "column " << column;
        // Rows 12 and 13 are between the lines; the whole pixel has to be 0 there, its colour as
        // well as its alpha.
        EXPECT_EQ(px[static_cast<size_t>(13 * w + first)], 0u) << "the gap between the lines";
    }
}

// One rendered text, row by row, with the coverage in the top byte of each pixel.
struct Glyphs {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    // Coverage added up in units of one full pixel: alphas of 255 and 51 give 1.2.
    double Ink() const {
        double sum = 0;
        for (uint32_t p : px) sum += p >> 24;
        return sum / 255.0;
    }
    // The coverage at (x, y), 0..1; 0 outside.
    double At(int x, int y) const {
        // Lets two renders of unequal size be compared, and neighbours be asked for past an edge,
        // without reading outside `px`.
        if (x < 0 || y < 0 || x >= w || y >= h) return 0;
        return (px[static_cast<size_t>(y * w + x)] >> 24) / 255.0;
    }
};

struct Sample {
    const char* text;
    int pixels;
    bool bold;
    int wrap;
};

// Texts the game shows, the characters outside ASCII included.
const Sample SAMPLES[] = {
    {"Order N\xC2\xB0 12", 48, false, 0},
    {"Moves 3  \xC2\xB7  Par 5", 32, false, 0},
    {"Give up", 40, true, 0},
    {"The order can no longer be served from the board", 28, false, 300},
    {"WAVY AVENUE 0123456789", 18, false, 0},
};

TEST(Text, TheShippedFontsAreReadWithoutSearchingTheSystem) {
    // Set up before the raster, so errors logged while the fonts are read are caught too.
    LogCapture log;
    TextRaster raster;
    ASSERT_TRUE(raster.Ready()) << ShippedFontPath(false);
    EXPECT_TRUE(log.Errors().empty());
    for (const Sample& s : SAMPLES) {
        Glyphs g;
        ASSERT_TRUE(raster.Render(s.text, s.pixels, s.bold, s.wrap, 1, g.px, g.w, g.h)) << s.text;
        // A loose lower bound that a blank or nearly blank render misses: "Give up" at 40 pixels
        // has to cover more than 40 full pixels.
        EXPECT_GT(g.Ink(), s.pixels) << s.text;
    }
}

TEST(Text, WithoutTheFontsTextIsSkippedWithOneErrorLine) {
    TempFolder empty("fonts");
    const char* before = std::getenv("SUSHI_FONT_DIR");
    // Copied at once, because setenv may invalidate what getenv returned; from here on `before`
    // only tells whether the variable was set.
    std::string saved = before ? before : "";
    ::setenv("SUSHI_FONT_DIR", empty.Path().c_str(), 1);
    {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the raster looks for the font.
        std::ofstream(empty.Path() / "DejaVuSans.ttf") << "not a font";
        LogCapture log;
        TextRaster raster;
        EXPECT_TRUE(log.Errors().empty()) << "the fonts are read when a text is first drawn, not before";
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        // Three tries, but the count below stays at one error for each face: a failure is
        // remembered, not logged again.
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(raster.Render("Level 1", 20, false, 0, 0, px, w, h));
        EXPECT_EQ(log.Errors().size(), 2u) << "the bold face is missing, the regular is not a font at 20 pixels";
    }
    std::filesystem::remove(empty.Path() / "DejaVuSans.ttf");
    {
        // A new raster starts without the failures the first one remembered, so the file that is
        // now gone is reported afresh.
        LogCapture log;
        TextRaster raster;
        EXPECT_FALSE(raster.Ready());
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find("DejaVuSans.ttf"), std::string::npos) << log.Errors()[0];
    }
    // An unset variable and an empty one are different states, so the one that was found is put
    // back.
    if (before) {
        ::setenv("SUSHI_FONT_DIR", saved.c_str(), 1);
    } else {
        ::unsetenv("SUSHI_FONT_DIR");
    }
}

#ifdef SUSHI_BOTH_RASTERISERS
// The desktop's SDL_ttf and the browser's stb_truetype lay a text out in the same room and
// draw glyphs close enough that the two builds look alike.
TEST(Text, BothRasterisersGiveTheSameRoomAndCloseGlyphs) {
    TextRaster ttf(OpenTtfFace), stb(OpenStbFace);
    ASSERT_TRUE(ttf.Ready() && stb.Ready());
    for (const Sample& s : SAMPLES) {
        SCOPED_TRACE(s.text);
        Glyphs a, b;
        // Column 0 starts the lines of both renders at the left, so equal coordinates mean the
        // same place in the text.
        ASSERT_TRUE(ttf.Render(s.text, s.pixels, s.bold, s.wrap, 0, a.px, a.w, a.h));
        ASSERT_TRUE(stb.Render(s.text, s.pixels, s.bold, s.wrap, 0, b.px, b.w, b.h));
        EXPECT_EQ(a.h, b.h) << "line height and the lines' count";
        // The larger of two pixels and 2% is allowed: 2 for a text 80 wide, 8 for one 400 wide.
        EXPECT_NEAR(a.w, b.w, std::max(2.0, a.w * 0.02)) << "width";
        EXPECT_NEAR(a.Ink(), b.Ink(), a.Ink() * 0.08) << "amount of ink";
        // Glyph by glyph: the coverage differs by little where either draws, allowing each
        // edge to move by one pixel (hinting snaps stems to whole pixels, stb does not).
        double diff = 0, inked = 0;
        for (int y = 0; y < std::max(a.h, b.h); ++y) {
            for (int x = 0; x < std::max(a.w, b.w); ++x) {
                double va = a.At(x, y), vb = b.At(x, y);
                // Background blank in both is left out, or a wide empty area would pull the mean
                // down and hide bad glyphs.
                if (va == 0 && vb == 0) continue;
                // Coverage runs from 0 to 1, so 1 is the largest difference there can be.
                double nearest = 1;
                for (int dy = -1; dy <= 1; ++dy) {
                    // Takes the best match among the pixel and its eight neighbours: where `a` has
                    // 1 and `b` has 0, but 1 just to the right, the difference is 0.
                    for (int dx = -1; dx <= 1; ++dx) nearest = std::min(nearest, std::abs(va - b.At(x + dx, y + dy)));
                }
                diff += nearest;
                inked += 1;
            }
        }
        // If neither drew anything, 0 / 0 is not a number and the comparison fails as well.
        EXPECT_LT(diff / inked, 0.06) << "mean difference of coverage over the inked pixels";
    }
}
#endif

} // namespace
} // namespace Engine::Frame
