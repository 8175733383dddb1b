// The sushi pieces: one sprite per board kind. Each kind is told apart by shape and marks, not by
// colour alone: rolls are round with a nori ring, loose fillings have their own outlines, nigiri
// toppings carry a mark (salmon stripes, a tamago band, a tuna gloss, a shrimp's tail) and sit on
// a visible rice bed, on a wooden serving board, only once merged.
#include <cmath>
#include <string>

#include "platform/draw/SpriteArt.h"

namespace Engine::Art {

namespace {

// Each sprite is painted back to front with filled shapes: a soft shadow first, then the body,
// then the marks and glosses on top, so the order of the fills decides what shows. One-cell pieces
// are drawn straight in a 1 x 1 box with y pointing up. Nigiri are designed lying down in a 2 x 1
// box, and Frame turns shapes and paints for the standing variants. AddSushiSprites ties each name
// to a closure that calls one of these painters with fixed arguments. The painters share only the
// colour constants and keep no state between calls.
const Color RICE = Rgb(0xFAF6EC);
const Color RICE_SHADE = Rgb(0xE2D9C6);
const Color NORI = Rgb(0x1E2B22);
const Color NORI_LIGHT = Rgb(0x3A4D3C);
const Color SALMON = Rgb(0xFF8752);
const Color SALMON_FAT = Rgb(0xFFE0CC);
const Color TUNA = Rgb(0xC7233A);
const Color AVOCADO = Rgb(0x9CCB55);
const Color AVOCADO_SKIN = Rgb(0x355E22);
const Color TAMAGO = Rgb(0xF7C948);
const Color SHRIMP = Rgb(0xFF9A70);
const Color SHRIMP_TAIL = Rgb(0xE0482F);
const Color DROP{0, 0, 0, 0.3f};

// Draws in a piece's own frame: a horizontal design turned a quarter for vertical pieces.
struct Frame {
    bool vertical = false;
    V2 size{1, 1};  // of the design (2 x 1 for nigiri)

    // Maps an image point back to the design, because a shape is sampled by asking what lies under
    // each point. With size {2, 1}, the image point (0.25, 1.5) of a vertical piece reads the
    // design at (1.5, 0.75).
    V2 ToDesign(V2 p) const {
        if (!vertical) return p;
        // Vertical box (size.y x size.x): design x runs up the image, design y runs right to left.
        return {p.y, size.y - p.x};
    }
    // Wraps the distance function instead of moving any geometry, so it works for every kind of
    // shape. The result is in image space: combine it only with other turned shapes, and don't
    // turn it twice. The closure holds copies of the distance and the frame, so it can outlive
    // both.
    Shape operator()(Shape s) const {
        if (!vertical) return s;
        auto d = s.distance;
        Frame f = *this;
        // Bounds of the turned box.
        V2 lo{size.y - s.max.y, s.min.x}, hi{size.y - s.min.y, s.max.x};
        return {[d, f](V2 p) { return d(f.ToDesign(p)); }, lo, hi};
    }
    // A gradient is given in design coordinates too, so it needs the same turn as the shape it
    // fills.
    Paint operator()(Paint paint) const {
        if (!vertical) return paint;
        Frame f = *this;
        return [paint, f](V2 p) { return paint(f.ToDesign(p)); };
    }
    // A shape moved in image space (shadows fall the same way for every piece).
    static Shape Shift(Shape s, V2 by) {
        auto d = s.distance;
        return {[d, by](V2 p) { return d(p - by); }, s.min + by, s.max + by};
    }
};

// Expects a shape already turned by its Frame, since the offset to the lower right is in image
// space. Call it before filling the shape, or the shadow lands on top of the piece.
void Drop(Raster& r, const Shape& s, float soft = 0.05f) { r.Fill(Frame::Shift(s, {0.025f, -0.045f}), DROP, soft); }

void RiceGrains(Raster& r, const Frame& f, V2 c, V2 radii, int count, uint32_t seed) {
    for (int i = 0; i < count; ++i) {
        float u = Noise({static_cast<float>(i) * 1.37f, 0.5f}, seed);
        float v = Noise({0.5f, static_cast<float>(i) * 1.91f}, seed + 3);
        // Turning by about the golden angle at each step keeps neighbouring grains from lining up
        // in spokes.
        float ang = static_cast<float>(i) * 137.5f;
        // The square root spreads grains evenly by area instead of crowding the centre. With 26
        // grains it runs from about 0.14 to 0.99, and the 0.85 below then keeps the centres off
        // the rim.
        float rr = std::sqrt((static_cast<float>(i) + 0.5f) / static_cast<float>(count));
        V2 p = c + V2{std::cos(ang * DEG_TO_RAD) * radii.x * rr * 0.85f, std::sin(ang * DEG_TO_RAD) * radii.y * rr * 0.85f};
        // The noise nudges and tilts each grain. It depends only on the index and the seed, so a
        // given seed gives the same pattern for every sprite that uses it.
        r.Fill(f(RoundBox(p + V2{(u - 0.5f) * 0.03f, (v - 0.5f) * 0.03f}, {0.045f, 0.022f}, 0.02f, ang + u * 90.0f)),
               Color{RICE_SHADE.r, RICE_SHADE.g, RICE_SHADE.b, 0.8f});
    }
}

// Diagonal stripes clipped to a shape.
void Stripes(Raster& r, const Shape& clip, V2 from, V2 step, V2 along, float width, Color c, int n) {
    for (int i = 0; i < n; ++i) {
        V2 m = from + step * static_cast<float>(i);
        r.Fill(Intersect(Capsule(m - along, m + along, width), clip), c);
    }
}

void Gloss(Raster& r, V2 c, V2 radii) { r.Fill(Ellipse(c, radii), Color{1, 1, 1, 0.42f}, 0.03f); }

// ---- Loose fillings and rolls (one cell) ----------------------------------------------------------

void SalmonBlock(Raster& r, V2 c, float s) {
    // Sizes and offsets from here on scale with s around c, so the same drawing serves at any
    // size; the shadow's offset and softness don't scale.
    Shape block = RoundBox(c, V2{0.3f, 0.2f} * s, 0.06f * s, -12);
    Drop(r, block);
    r.Fill(block, Linear(c + V2{0, 0.2f * s}, Shade(SALMON, 1.12f), c - V2{0, 0.2f * s}, Shade(SALMON, 0.9f)));
    // Five leaning stripes are centred from -0.22 to 0.22. They reach 0.25 up and down while the
    // block is only 0.2 half high, so clipping makes them run edge to edge.
    Stripes(r, block, c + V2{-0.22f, 0} * s, V2{0.11f, 0} * s, V2{0.1f, 0.25f} * s, 0.02f * s, SALMON_FAT, 5);
}

void TunaBlock(Raster& r, V2 c, float s) {
    Shape block = RoundBox(c, V2{0.22f, 0.22f} * s, 0.06f * s, 45);
    Drop(r, block);
    r.Fill(block, Radial(c + V2{-0.05f, 0.05f} * s, 0.3f * s, Shade(TUNA, 1.15f), Shade(TUNA, 0.8f)));
    Gloss(r, c + V2{-0.06f, 0.08f} * s, V2{0.09f, 0.045f} * s);
}

void AvocadoHalf(Raster& r, V2 c, float s) {
    Shape skin = Union(Circle(c + V2{0, -0.06f} * s, 0.2f * s), Circle(c + V2{0, 0.1f} * s, 0.13f * s));
    Drop(r, skin);
    r.Fill(skin, AVOCADO_SKIN);
    // The negative offset shrinks the outline, leaving a rim of skin 0.03 * s wide around the
    // flesh.
    r.Fill(Offset(skin, -0.03f * s), Radial(c, 0.25f * s, Shade(AVOCADO, 1.25f), AVOCADO));
    r.Fill(Circle(c + V2{0, -0.05f} * s, 0.09f * s), Radial(c + V2{-0.03f, -0.02f} * s, 0.12f * s, Rgb(0xA0643A), Rgb(0x6B3C1E)));
    Gloss(r, c + V2{-0.03f, -0.02f} * s, V2{0.03f, 0.02f} * s);
}

// Fillings seen in a roll's cut face.
void SalmonCore(Raster& r, V2 c) {
    Shape core = RoundBox(c, {0.13f, 0.13f}, 0.03f);
    r.Fill(core, SALMON);
    Stripes(r, core, c + V2{-0.12f, 0}, {0.08f, 0}, {0.06f, 0.16f}, 0.014f, SALMON_FAT, 4);
}
void TunaCore(Raster& r, V2 c, float s = 1) {
    Shape core = RoundBox(c, V2{0.11f, 0.11f} * s, 0.025f * s, 45);
    r.Fill(core, TUNA);
    Gloss(r, c + V2{-0.03f, 0.04f} * s, V2{0.05f, 0.025f} * s);
}
void AvocadoCore(Raster& r, V2 c, float s = 1) {
    // The second circle bites out the upper right and leaves a crescent that is thickest at the
    // lower left.
    Shape moon = Subtract(Circle(c, 0.14f * s), Circle(c + V2{0.07f, 0.08f} * s, 0.12f * s));
    r.Fill(moon, AVOCADO_SKIN);
    r.Fill(Offset(moon, -0.018f * s), AVOCADO);
}

void Roll(Raster& r, int filling) {
    V2 c{0.5f, 0.5f};
    Shape outer = Circle(c, 0.43f);
    Drop(r, outer);
    r.Fill(outer, Radial(c + V2{-0.1f, 0.1f}, 0.5f, NORI_LIGHT, NORI));
    // Rice of radius 0.345 on a disc of 0.43 leaves the nori ring 0.085 wide.
    r.Fill(Circle(c, 0.345f), Radial(c, 0.36f, RICE, Shade(RICE, 0.95f)));
    RiceGrains(r, Frame{}, c, {0.3f, 0.3f}, 26, 5u);
    // The cores go on after the grains and cover those in the middle. A number outside 0 to 4
    // matches no case and leaves plain rice without a hollow.
    switch (filling) {
    case 0:  // plain rice roll: an empty hollow in the middle
        r.Fill(Circle(c, 0.09f), Radial(c, 0.1f, Shade(RICE_SHADE, 0.9f), RICE_SHADE));
        r.Fill(Outline(Circle(c, 0.09f), 0.012f), Shade(RICE_SHADE, 0.8f));
        break;
    case 1: SalmonCore(r, c); break;
    case 2: AvocadoCore(r, c); break;
    case 3: TunaCore(r, c); break;
    case 4:
        // Both cores are shrunk to three quarters and moved apart by 0.08 each way to share the
        // middle.
        TunaCore(r, c + V2{-0.08f, 0.02f}, 0.75f);
        AvocadoCore(r, c + V2{0.08f, -0.02f}, 0.75f);
        break;
    }
    r.Fill(Outline(Circle(c, 0.43f), 0.012f), Color{1, 1, 1, 0.12f});
}

// ---- Nigiri (two cells) ------------------------------------------------------------------------------

enum class Topping { None, Salmon, Tamago, Tuna, Shrimp };

void RiceBed(Raster& r, const Frame& f) {
    // Turned before Drop sees it, so the shadow falls to the lower right for vertical pieces too.
    Shape bed = f(Ellipse({1, 0.5f}, {0.8f, 0.36f}));
    Drop(r, bed);
    r.Fill(bed, f(Radial({0.9f, 0.6f}, 0.85f, RICE, Shade(RICE, 0.92f))));
    r.Fill(f(Outline(Ellipse({1, 0.5f}, {0.8f, 0.36f}), 0.02f)), RICE_SHADE);
    RiceGrains(r, f, {1, 0.5f}, {0.72f, 0.3f}, 40, 9u);
}

// A served nigiri stands on a small wooden board (a geta), so it reads as served at a glance on
// any board, a white order board too, and never as the bare topping.
void ServingBoard(Raster& r, const Frame& f) {
    Shape board = f(RoundBox({1, 0.5f}, {0.93f, 0.46f}, 0.1f));
    Drop(r, board);
    // The light end is at design y 0.96, the board's top edge. On a vertical piece that edge is
    // image x 0.04, so the light side is the left one.
    r.Fill(board, f(Linear({1, 0.96f}, Rgb(0xB9773F), {1, 0.04f}, Rgb(0x7A4420))));
    r.Fill(f(Outline(RoundBox({1, 0.5f}, {0.93f, 0.46f}, 0.1f), 0.025f)), Rgb(0x4E2A12));
    for (float dy : {-0.2f, 0.22f}) r.Fill(f(RoundBox({1, 0.5f + dy}, {0.86f, 0.008f}, 0.004f)), Color{0.3f, 0.15f, 0.05f, 0.35f});
}

void ToppingSlab(Raster& r, const Frame& f, Topping t, bool onRice) {
    // On rice the topping leaves the bed's ends showing.
    V2 c{1, onRice ? 0.53f : 0.5f};
    // On rice the slab spans x 0.4 to 1.6 over a bed from 0.2 to 1.8, so 0.2 of rice shows at each
    // end. The marks below are placed from c and half to follow both sizes.
    V2 half = onRice ? V2{0.6f, 0.25f} : V2{0.8f, 0.33f};
    switch (t) {
    case Topping::None: return;
    case Topping::Salmon: {
        Shape slab = f(RoundBox(c, half, 0.2f));
        Drop(r, slab, onRice ? 0.035f : 0.05f);
        r.Fill(slab, f(Linear(c + V2{0, half.y}, Shade(SALMON, 1.15f), c - V2{0, half.y}, Shade(SALMON, 0.9f))));
        Stripes(r, slab, c - V2{half.x, 0}, {0.17f, 0}, {0.12f, 0.36f}, 0.022f, SALMON_FAT, 10);
        break;
    }
    case Topping::Tuna: {
        Shape slab = f(RoundBox(c, half, 0.2f));
        Drop(r, slab, onRice ? 0.035f : 0.05f);
        r.Fill(slab, f(Radial(c + V2{-0.3f, 0.1f}, 0.9f, Shade(TUNA, 1.12f), Shade(TUNA, 0.78f))));
        for (float dx : {-0.25f, 0.25f}) r.Fill(f(Ellipse(c + V2{dx, -0.05f}, {0.2f, 0.012f})), Color{0.5f, 0.05f, 0.1f, 0.35f});
        r.Fill(f(Ellipse(c + V2{-0.25f, 0.1f}, {0.28f, 0.07f})), Color{1, 1, 1, 0.45f}, 0.04f);
        r.Fill(f(Ellipse(c + V2{0.3f, 0.12f}, {0.08f, 0.03f})), Color{1, 1, 1, 0.35f}, 0.02f);
        break;
    }
    case Topping::Tamago: {
        Shape block = f(RoundBox(c, half, 0.06f));
        Drop(r, block, onRice ? 0.035f : 0.05f);
        r.Fill(block, f(Linear(c + V2{0, half.y}, Shade(TAMAGO, 1.15f), c - V2{0, half.y}, Rgb(0xE0A92C))));
        // Folded layers along the block, and the nori band that ties it.
        for (float dy : {-0.12f, 0.0f, 0.12f}) {
            r.Fill(Intersect(f(RoundBox(c + V2{0, dy}, {half.x, 0.008f}, 0.004f)), block), Color{0.7f, 0.45f, 0.05f, 0.35f});
        }
        // The band stands 0.07 past the block above and below and, unlike the fold lines, isn't
        // clipped to it, so it looks wrapped around.
        Shape band = f(RoundBox(c, {0.13f, half.y + 0.07f}, 0.03f));
        r.Fill(band, f(Linear(c + V2{-0.13f, 0}, NORI_LIGHT, c + V2{0.13f, 0}, NORI)));
        break;
    }
    case Topping::Shrimp: {
        // Body from head end (left) to the tail fan (right), with curved segment bands.
        Shape tail = f(Polygon({{c.x + half.x - 0.12f, c.y}, {c.x + half.x + 0.1f, c.y + half.y + 0.02f},
                                {c.x + half.x + 0.02f, c.y}, {c.x + half.x + 0.1f, c.y - half.y - 0.02f}}));
        Shape body = f(RoundBox(c - V2{0.06f, 0}, half - V2{0.08f, 0.02f}, 0.22f));
        Drop(r, Union(body, tail), onRice ? 0.035f : 0.05f);
        r.Fill(Offset(tail, 0.01f), f(Linear(c + V2{half.x - 0.1f, 0}, SHRIMP_TAIL, c + V2{half.x + 0.1f, 0}, Rgb(0x9E2A1A))));
        r.Fill(body, f(Linear(c + V2{0, half.y}, Shade(SHRIMP, 1.2f), c - V2{0, half.y}, Shade(SHRIMP, 0.92f))));
        for (int i = 0; i < 5; ++i) {
            // x is where an arc crosses the middle line: its circle of radius 0.5 is centred 0.5
            // to the left, so the arc bulges towards the tail. Bare, the arcs fall at 0.45 to
            // 1.33. On rice the fifth falls at 1.53, past the body's end at 1.46, and the clipping
            // drops it.
            float x = c.x - half.x + 0.25f + static_cast<float>(i) * 0.22f;
            r.Fill(Intersect(f(Outline(Circle({x - 0.5f, c.y}, 0.5f), 0.035f)), body), Color{1, 1, 1, 0.75f});
        }
        r.Fill(f(Ellipse(c + V2{-0.2f, 0.1f}, {0.3f, 0.05f})), Color{1, 1, 1, 0.3f}, 0.03f);
        break;
    }
    }
}

void Nigiri(Raster& r, bool vertical, bool rice, Topping topping) {
    // The design size stays 2 x 1 for both directions; Frame derives the 1 x 2 image box from it.
    Frame f{vertical, {2, 1}};
    // Rice without a topping gets no board, which keeps the unmerged bed distinct from a served
    // piece.
    if (rice && topping != Topping::None) ServingBoard(r, f);
    if (rice) RiceBed(r, f);
    ToppingSlab(r, f, topping, rice);
}

void MisoSoup(Raster& r) {
    V2 c{0.5f, 0.5f};
    Shape bowl = Circle(c, 0.45f);
    Drop(r, bowl, 0.06f);
    r.Fill(bowl, Radial(c + V2{-0.12f, 0.12f}, 0.6f, Rgb(0xA6322B), Rgb(0x5E1512)));
    r.Fill(Outline(Circle(c, 0.4f), 0.03f), Rgb(0x2A1210));
    r.Fill(Circle(c, 0.37f), Radial(c + V2{0.05f, -0.05f}, 0.4f, Rgb(0xD8A35A), Rgb(0xB3762F)));
    // Swirls of miso in the broth.
    r.Fill(Intersect(Outline(Circle(c + V2{0.05f, 0.02f}, 0.2f), 0.03f), Circle(c, 0.35f)), Color{0.95f, 0.8f, 0.55f, 0.35f}, 0.03f);
    const V2 tofu[] = {{0.36f, 0.58f}, {0.6f, 0.62f}, {0.52f, 0.36f}, {0.34f, 0.4f}};
    for (int i = 0; i < 4; ++i) {
        Shape cube = RoundBox(tofu[i], {0.065f, 0.065f}, 0.015f, static_cast<float>(i) * 23.0f);
        // The cubes use a shorter, brown shadow instead of Drop, as they sit in the broth and not
        // on the board.
        r.Fill(Frame::Shift(cube, {0.01f, -0.015f}), Color{0.35f, 0.2f, 0.05f, 0.35f}, 0.015f);
        r.Fill(cube, Linear(tofu[i] + V2{0, 0.06f}, Rgb(0xFFFDF5), tofu[i] - V2{0, 0.06f}, Rgb(0xEDE3CC)));
    }
    const V2 onion[] = {{0.66f, 0.45f}, {0.45f, 0.7f}, {0.28f, 0.52f}, {0.6f, 0.28f}};
    for (V2 p : onion) {
        r.Fill(Outline(Circle(p, 0.03f), 0.018f), Rgb(0x5DAE3C));
    }
    r.Fill(Ellipse({0.7f, 0.6f}, {0.06f, 0.03f}), Rgb(0x24401F));
    // Clipping to a circle moved to the upper left keeps about a quarter of the rim's ring, so the
    // light comes from that side.
    r.Fill(Intersect(Outline(Circle(c, 0.43f), 0.02f), Circle(c + V2{-0.2f, 0.2f}, 0.3f)), Color{1, 1, 1, 0.35f}, 0.01f);
}

} // namespace

void AddSushiSprites(SpriteRegistry& reg) {
    // The painter is copied into the stored closure, while reg is captured by reference and used
    // only during this call. The size argument is ignored because these painters assume a 1 x 1
    // cell.
    auto cell = [&](std::string name, std::function<void(Raster&)> fn) {
        reg.Add({std::move(name), {1, 1}, 0, [fn](Raster& r, V2) { fn(r); }});
    };
    cell("hossomaki_rice", [](Raster& r) { Roll(r, 0); });
    // Names without "with" draw the loose filling, and those with it draw the filled roll;
    // hossomaki_rice is the exception and draws a roll.
    cell("hossomaki_salmon", [](Raster& r) { SalmonBlock(r, {0.5f, 0.5f}, 1.25f); });
    cell("hossomaki_avocado", [](Raster& r) { AvocadoHalf(r, {0.5f, 0.5f}, 1.5f); });
    cell("hossomaki_tuna", [](Raster& r) { TunaBlock(r, {0.5f, 0.5f}, 1.4f); });
    cell("hossomaki_tuna_avocado", [](Raster& r) {
        TunaBlock(r, {0.3f, 0.55f}, 0.9f);
        AvocadoHalf(r, {0.68f, 0.45f}, 1.0f);
    });
    cell("hossomaki_with_salmon", [](Raster& r) { Roll(r, 1); });
    cell("hossomaki_with_avocado", [](Raster& r) { Roll(r, 2); });
    cell("hossomaki_with_tuna", [](Raster& r) { Roll(r, 3); });
    cell("hossomaki_with_tuna_avocado", [](Raster& r) { Roll(r, 4); });
    cell("miso_soup", [](Raster& r) { MisoSoup(r); });

    struct NigiriKind {
        const char* topping;
        Topping t;
    };
    const NigiriKind kinds[] = {{"salmon", Topping::Salmon}, {"tamago", Topping::Tamago}, {"tuna", Topping::Tuna},
                                {"shrimp", Topping::Shrimp}};
    for (bool vertical : {false, true}) {
        // Must agree with the box Frame produces in Nigiri, or the turned drawing won't fit its
        // sprite.
        V2 natural = vertical ? V2{1, 2} : V2{2, 1};
        std::string way = vertical ? "_vertical" : "_horizontal";
        reg.Add({"nigiri_rice" + way, natural, 0, [vertical](Raster& r, V2) { Nigiri(r, vertical, true, Topping::None); }});
        // Each topping gives a bare and a served sprite, such as nigiri_tuna_vertical and
        // nigiri_with_tuna_vertical. With the rice bed that makes nine names per direction.
        for (const NigiriKind& k : kinds) {
            // Copied out so the closures capture the value and not a reference into kinds, which
            // is gone once this function returns.
            Topping t = k.t;
            reg.Add({"nigiri_" + std::string(k.topping) + way, natural, 0,
                     [vertical, t](Raster& r, V2) { Nigiri(r, vertical, false, t); }});
            reg.Add({"nigiri_with_" + std::string(k.topping) + way, natural, 0,
                     [vertical, t](Raster& r, V2) { Nigiri(r, vertical, true, t); }});
        }
    }
}

} // namespace Engine::Art
