// Off-screen drawing of a small scene: the PNG has the screen's size and shows each thing in
// its colour at the place the camera and the layout put it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/draw/Compositor.h"
#include "platform/draw/Offscreen.h"
#include "platform/draw/SpriteArt.h"
#include "platform/engine/Engine.h"
#include "platform/engine/UI.h"
#include "platform/engine/UIEvents.h"
#include "tests/draw/PngReader.h"

namespace Engine {
namespace {

constexpr Color RED{0.9f, 0.1f, 0.1f, 1};
constexpr Color BLUE{0.1f, 0.2f, 0.9f, 1};
constexpr Color BACKGROUND{0.1f, 0.6f, 0.2f, 1};

void ExpectColour(const uint8_t* px, Color c, const char* what) {
    EXPECT_NEAR(px[0], c.r * 255, 6) << what;
    EXPECT_NEAR(px[1], c.g * 255, 6) << what;
    EXPECT_NEAR(px[2], c.b * 255, 6) << what;
}

struct RenderScene : ::testing::Test {
    Runtime rt;
    HeadlessBackend backend{rt};
    CanvasGroup* hudGroup = nullptr;
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("sushi_sdl_" + std::to_string(::getpid()));

    // A 200 x 400 screen; the camera sees 10 world units top to bottom (5 across), centred on
    // the origin, so one unit is 40 pixels.
    void SetUp() override {
        std::filesystem::create_directories(dir);
        backend.SetScreen(200, 400);
        GameObject* cam = rt.CreateObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 10, 0});
        cam->transform().SetLocalEulerAngles({90, 0, 0});
        auto* camera = cam->AddComponent<Camera>();
        camera->orthographicSize = 5;
        camera->backgroundColor = BACKGROUND;

        // A plain red 1 x 1 quad at world (1, 0, 2): screen (140, 280).
        GameObject* piece = rt.CreateObject("Piece");
        piece->transform().SetPosition({1, 0, 2});
        piece->AddComponent<SpriteRenderer>()->color = RED;

        // A layer with a blue button in the lower-left corner and a label on it.
        GameObject* hud = rt.CreateObject("Hud");
        hud->AddComponent<Canvas>();
        hudGroup = hud->AddComponent<CanvasGroup>();
        GameObject* button = rt.CreateObject("Play", hud);
        button->AddComponent<RectTransform>()->Place({0, 0}, {80, 40}, {10, 10}, {0, 0});
        button->AddComponent<Image>()->color = BLUE;
        button->AddComponent<Button>();
        GameObject* label = rt.CreateObject("Label", button);
        label->AddComponent<RectTransform>();
        auto* text = label->AddComponent<Text>();
        text->text = "Play";
        text->fontSize = 20;
        backend.Advance(1);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Wrapped white text in a box at the middle of the screen's layer.
    Text* WrappedText(const std::string& name, Vector2 size, const std::string& words, TextAnchor alignment) {
        GameObject* box = rt.CreateObject(name, &hudGroup->gameObject());
        box->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, size);
        auto* text = box->AddComponent<Text>();
        text->text = words;
        text->wrap = true;
        text->alignment = alignment;
        return text;
    }
    // Calls f(x) for each white pixel of the rows y0 to y1 (screen rows, upwards).
    template <class F>
    static void EachWhite(const test::DecodedPng& png, int y0, int y1, F f) {
        for (int y = y0; y < y1; ++y) {
            for (int x = 0; x < png.width; ++x) {
                const uint8_t* px = png.AtScreen(x, y);
                if (px[0] > 200 && px[1] > 200 && px[2] > 200) f(x);
            }
        }
    }

    // Two frames drawn whole, `under` turning blue between them: the first learns which looks
    // are opaque, and a part of the second wrongly taken as hidden keeps the old colour.
    Image32 DrawnWholeAfterTurningBlue(SpriteRenderer& under) {
        OffscreenRenderer offscreen;
        offscreen.Compositor().SetTracking(false);
        EXPECT_TRUE(offscreen.Render(rt));
        under.color = BLUE;
        EXPECT_TRUE(offscreen.Render(rt));
        return offscreen.Pixels();
    }

    test::DecodedPng Shot() {
        std::string path = (dir / "frame.png").string();
        EXPECT_TRUE(backend.Screenshot(rt, path));
        std::string error;
        auto png = test::ReadPng(path, error);
        EXPECT_TRUE(png.has_value()) << error;
        return png.value_or(test::DecodedPng{});
    }
};

TEST_F(RenderScene, ScreenshotShowsSpritesAndLayersWhereTheyBelong) {
    InstallSdlScreenshots(backend);
    for (float renderScale : {1.0f, 0.5f}) {
        rt.qualityLevels = {{"Test", renderScale, 64, true}};
        test::DecodedPng png = Shot();
        ASSERT_EQ(png.width, 200);
        ASSERT_EQ(png.height, 400);
        ExpectColour(png.AtScreen(140, 280), RED, "piece centre");
        ExpectColour(png.AtScreen(124, 264), RED, "inside the piece's lower-left corner");
        ExpectColour(png.AtScreen(164, 280), BACKGROUND, "right of the piece");
        ExpectColour(png.AtScreen(100, 200), BACKGROUND, "screen centre");
        ExpectColour(png.AtScreen(14, 14), BLUE, "button corner");
        ExpectColour(png.AtScreen(100, 30), BACKGROUND, "right of the button");
    }
}

TEST_F(RenderScene, LabelTextIsDrawnOverTheButton) {
    InstallSdlScreenshots(backend);
    test::DecodedPng png = Shot();
    int light = 0;
    for (int y = 10; y < 50; ++y) {
        for (int x = 10; x < 90; ++x) light += png.AtScreen(x, y)[1] > 200 ? 1 : 0;
    }
    EXPECT_GT(light, 20) << "white glyphs on the blue button";
}

// A log taller than its box: kept to the box and showing its end, or placed by its alignment.
TEST_F(RenderScene, ALogThatOutgrowsItsBoxShowsItsLastLinesInsideIt) {
    InstallSdlScreenshots(backend);
    std::string lines;
    for (int i = 0; i < 30; ++i) lines += (i ? "\n" : "") + std::string("line ") + std::to_string(i);
    Text* log = WrappedText("Log", {180, 100}, lines, TextAnchor::UpperLeft);  // x 10..190, y 150..250
    log->fontSize = 20;
    auto whiteIn = [](const test::DecodedPng& png, int y0, int y1) {
        int white = 0;
        EachWhite(png, y0, y1, [&](int) { ++white; });
        return white;
    };
    for (bool keepLastLines : {false, true}) {
        log->keepLastLines = keepLastLines;
        backend.Advance(1);
        test::DecodedPng png = Shot();
        int inside = whiteIn(png, 150, 250), below = whiteIn(png, 60, 145), above = whiteIn(png, 255, 400);
        EXPECT_GT(inside, 20) << "keepLastLines " << keepLastLines;
        if (keepLastLines) {
            EXPECT_EQ(below + above, 0) << "nothing of the log outside its box";
            EXPECT_GT(whiteIn(png, 150, 170), 0) << "the last line sits at the box's bottom";
        } else {
            EXPECT_GT(below, 0) << "without it the log runs on below its box";
        }
    }
}

// Wrapped lines line up with each other the way the text lines up with its box.
TEST_F(RenderScene, WrappedLinesFollowTheTextsAlignment) {
    InstallSdlScreenshots(backend);
    // x 5..195, centre 100
    Text* text = WrappedText("Question", {190, 120}, "A much wider first line\nab", TextAnchor::MiddleCenter);
    text->fontSize = 16;
    struct Case {
        TextAnchor alignment;
        float shortLineCentre;  // where the middle of the short second line falls
    };
    for (Case c : {Case{TextAnchor::MiddleCenter, 100}, Case{TextAnchor::MiddleLeft, 15}, Case{TextAnchor::MiddleRight, 185}}) {
        text->alignment = c.alignment;
        backend.Advance(1);
        test::DecodedPng png = Shot();
        int lo = png.width, hi = -1;
        // The second line, below the text's middle at y 200.
        EachWhite(png, 172, 198, [&](int x) { lo = std::min(lo, x), hi = std::max(hi, x); });
        ASSERT_GE(hi, lo) << "the short line is drawn";
        EXPECT_NEAR((lo + hi) * 0.5f, c.shortLineCentre, 12) << static_cast<int>(c.alignment);
    }
}

TEST_F(RenderScene, TransparentLayerAndLaterSortOrderAreHonoured) {
    OffscreenRenderer offscreen;
    hudGroup->alpha = 0;
    ASSERT_TRUE(offscreen.Render(rt));
    ExpectColour(offscreen.Pixels().AtScreen(14, 14), BACKGROUND, "hidden layer");

    // A second quad over the piece with a higher sorting order covers it; a lower one doesn't.
    GameObject* cover = rt.CreateObject("Cover");
    cover->transform().SetPosition({1, 0, 2});
    auto* sprite = cover->AddComponent<SpriteRenderer>();
    sprite->color = BLUE;
    for (auto [order, expected] : {std::pair{1, BLUE}, std::pair{-1, RED}}) {
        sprite->sortingOrder = order;
        ASSERT_TRUE(offscreen.Render(rt));
        ExpectColour(offscreen.Pixels().AtScreen(140, 280), expected, "overlap");
    }
}

// A group half faded in: one that fades as one is laid over the screen as one picture, so an
// opaque element never lets the one under it show through; any other lays each element over
// what is drawn already.
TEST_F(RenderScene, AGroupThatFadesAsOneShowsNothingUnderItsOpaqueElements) {
    GameObject* mark = rt.CreateObject("Mark", hudGroup->gameObject().transform().Children().front());
    mark->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {20, 20});
    mark->AddComponent<Image>()->color = RED;
    mark->transform().SetAsLastSibling();  // over the button's label
    auto mix = [](Color top, Color under, float a) {
        return Color{top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a), top.b * a + under.b * (1 - a), 1};
    };
    struct Case {
        bool asOne;
        Color mark;  // at the mark's centre
    } cases[] = {
        {true, mix(RED, BACKGROUND, 0.5f)},
        {false, mix(RED, mix(BLUE, BACKGROUND, 0.5f), 0.5f)},
    };
    for (const Case& c : cases) {
        hudGroup->fadesAsOne = c.asOne;
        for (float alpha : {0.5f, 1.0f}) {
            hudGroup->alpha = alpha;
            OffscreenRenderer offscreen;
            ASSERT_TRUE(offscreen.Render(rt));
            const char* what = c.asOne ? "fading as one" : "fading element by element";
            ExpectColour(offscreen.Pixels().AtScreen(50, 30), alpha < 1 ? c.mark : RED, what);
            ExpectColour(offscreen.Pixels().AtScreen(14, 14), alpha < 1 ? mix(BLUE, BACKGROUND, 0.5f) : BLUE, what);
        }
    }
}

// Opaque quads laid side by side across the whole screen hide what is under them together, so
// drawing starts above it there; where they leave a gap, or rows beside a shorter one, what is
// under them must still be drawn.
TEST_F(RenderScene, OpaqueQuadsSideBySideHideOnlyWhatIsUnderThemAll) {
    constexpr Color WALL{0.9f, 0.8f, 0.1f, 1};
    struct Quad {
        float x0, x1, height;  // world units across (the screen spans -2.5 to 2.5), from z = -3
    };
    struct Point {
        int x, y;  // screen pixels, from the lower-left corner
        Color expected;
    };
    struct Case {
        const char* name;
        std::vector<Quad> wall;
        std::vector<Point> points;
    };
    // z = -3 is screen row 80; a unit is 40 pixels.
    const std::vector<Case> cases = {
        {"touching halves", {{-2.5f, 0, 2}, {0, 2.5f, 2}}, {{99, 100, WALL}, {100, 100, WALL}, {100, 170, BLUE}}},
        {"a gap between them", {{-2.5f, -0.25f, 2}, {0.25f, 2.5f, 2}}, {{100, 100, BLUE}, {80, 100, WALL}, {120, 100, WALL}}},
        {"a shorter one beside", {{-2.5f, 0, 2}, {0, 2.5f, 1}}, {{150, 140, BLUE}, {150, 100, WALL}, {50, 140, WALL}}},
        {"three, the middle one overlapping both", {{-2.5f, -0.5f, 2}, {-1, 1, 2}, {0.5f, 2.5f, 2}}, {{100, 100, WALL}, {30, 150, WALL}, {100, 170, BLUE}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* under = rt.CreateObject("Under");
        under->transform().SetPosition({0, 0, -1.5f});
        auto* below = under->AddComponent<SpriteRenderer>();
        below->size = {5, 3};  // z -3 to 0: every quad's rows and more
        below->sortingOrder = -1;
        below->color = RED;
        std::vector<GameObject*> made{under};
        for (const Quad& q : c.wall) {
            GameObject* o = rt.CreateObject("Wall");
            o->transform().SetPosition({(q.x0 + q.x1) / 2, 0, -3 + q.height / 2});
            auto* s = o->AddComponent<SpriteRenderer>();
            s->size = {q.x1 - q.x0, q.height};
            s->sortingOrder = 1;
            s->color = WALL;
            made.push_back(o);
        }
        Image32 frame = DrawnWholeAfterTurningBlue(*below);
        for (const Point& p : c.points) {
            ExpectColour(frame.AtScreen(p.x, p.y), p.expected, (std::to_string(p.x) + "," + std::to_string(p.y)).c_str());
        }
        for (GameObject* o : made) rt.Destroy(o);
        backend.Advance(1);
    }
}

// A rounded panel hides what is under its middle, but its corners show it. The panel spans whole bands of the frame's
// rows (the compositor draws 32 at a time), corners included.
TEST_F(RenderScene, ARoundedPanelHidesWhatIsUnderItsMiddleButNotItsCorners) {
    constexpr Color PANEL{0.95f, 0.95f, 0.9f, 1};
    GameObject* under = rt.CreateObject("Under");
    auto* below = under->AddComponent<SpriteRenderer>();
    below->size = {5, 5};  // screen rows 100 to 300
    below->color = RED;
    GameObject* panel = rt.CreateObject("Panel", &hudGroup->gameObject());
    // x 40..160, screen rows 112..272 (the frame's rows 128 to 288 from the top)
    panel->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {120, 160}, {0, -8});
    auto* image = panel->AddComponent<Image>();
    image->color = PANEL;
    image->cornerRadius = 30;
    Image32 frame = DrawnWholeAfterTurningBlue(*below);
    ExpectColour(frame.AtScreen(100, 192), PANEL, "the middle");
    ExpectColour(frame.AtScreen(42, 269), BLUE, "outside the upper-left corner's curve");
    ExpectColour(frame.AtScreen(157, 270), BLUE, "outside the upper-right corner's curve");
    ExpectColour(frame.AtScreen(42, 114), BLUE, "outside the lower-left corner's curve");
    ExpectColour(frame.AtScreen(100, 270), PANEL, "the top edge's middle");
}

TEST_F(RenderScene, TurnedSpritesFollowTheirWorldRotation) {
    OffscreenRenderer offscreen;
    GameObject* bar = rt.CreateObject("Bar");
    bar->transform().SetPosition({-1, 0, -2});
    auto* s = bar->AddComponent<SpriteRenderer>();
    s->color = BLUE;
    s->size = {2, 0.5f};  // 80 x 20 pixels lying along x
    ASSERT_TRUE(offscreen.Render(rt));
    ExpectColour(offscreen.Pixels().AtScreen(60 + 30, 120), BLUE, "along x before turning");
    bar->transform().SetLocalEulerAngles({0, 90, 0});
    ASSERT_TRUE(offscreen.Render(rt));
    Image32 turned = offscreen.Pixels();
    ExpectColour(turned.AtScreen(60 + 30, 120), BACKGROUND, "no longer along x");
    ExpectColour(turned.AtScreen(60, 120 + 30), BLUE, "now along z");
}

TEST(SpriteRegistry, EveryKindHasASpriteThatPaintsSomething) {
    const char* kinds[] = {
        "HossomakiRice", "HossomakiSalmon", "HossomakiAvocado", "HossomakiTuna", "HossomakiTunaAvocado",
        "HossomakiWithSalmon", "HossomakiWithAvocado", "HossomakiWithTuna", "HossomakiWithTunaAvocado",
        "NigiriRiceHorizontal", "NigiriRiceVertical", "NigiriSalmonHorizontal", "NigiriWithSalmonHorizontal",
        "NigiriSalmonVertical", "NigiriWithSalmonVertical", "NigiriTamagoHorizontal", "NigiriWithTamagoHorizontal",
        "NigiriTamagoVertical", "NigiriWithTamagoVertical", "NigiriTunaHorizontal", "NigiriWithTunaHorizontal",
        "NigiriTunaVertical", "NigiriWithTunaVertical", "NigiriShrimpHorizontal", "NigiriWithShrimpHorizontal",
        "NigiriShrimpVertical", "NigiriWithShrimpVertical", "MisoSoup"};
    const auto& reg = Art::SpriteRegistry::Builtin();
    std::vector<std::vector<uint32_t>> seen;
    for (const char* kind : kinds) {
        const Art::SpriteEntry* e = reg.Find(kind);
        ASSERT_NE(e, nullptr) << kind;
        bool vertical = e->name.ends_with("_vertical");
        bool twoCells = e->name.starts_with("nigiri");
        EXPECT_EQ(e->natural.x, twoCells && !vertical ? 2 : 1) << kind;
        EXPECT_EQ(e->natural.y, twoCells && vertical ? 2 : 1) << kind;
        Art::Raster r = Art::SpriteRegistry::Bake(*e, static_cast<int>(e->natural.x * 48), static_cast<int>(e->natural.y * 48), 48);
        size_t opaque = 0;
        for (uint32_t p : r.Pixels()) opaque += (p >> 24) > 128;
        EXPECT_GT(opaque, r.Pixels().size() / 5) << kind << " covers a fifth of its box at least";
        // No two kinds share a picture.
        for (const auto& other : seen) EXPECT_NE(other, r.Pixels()) << kind;
        seen.push_back(r.Pixels());
    }
    EXPECT_EQ(reg.Find("nigiri_with_salmon_horizontal"), reg.Find("NigiriWithSalmonHorizontal"));
    for (const char* other : {"tile_light", "tile_dark", "board_underlay", "board_shadow", "photo_frame",
                              "table_background", "chopsticks", "tutorial_arrow", "finger_trail", "coin", "particle",
                              "panel", "button"}) {
        EXPECT_NE(reg.Find(other), nullptr) << other;
    }
}

TEST(SpriteRegistry, PaintingABandAtATimeGivesThePictureAsPaintedWhole) {
    // The compositor paints some looks a few rows a frame, on a canvas holding only those rows;
    // an edge judged differently in a band would show as a seam, and as a frame differing from a
    // full redraw.
    const auto& reg = Art::SpriteRegistry::Builtin();
    for (const std::string& name : reg.Names()) {
        const Art::SpriteEntry* e = reg.Find(name);
        ASSERT_NE(e, nullptr) << name;
        Art::V2 units = e->natural.x > 0 && e->natural.y > 0 ? e->natural : Art::V2{3.0f, 1.5f};
        const int w = 61, h = 47;
        float c = std::cos(0.5f), sn = std::sin(0.5f);
        Art::PixelToUnits upright{units.x / w, 0, 0, 0, -units.y / h, units.y};
        Art::PixelToUnits turned{c * units.x / w, sn * units.x / h, -0.2f, -sn * units.y / w, c * units.y / h, 0.3f};
        for (const Art::PixelToUnits& map : {upright, turned}) {
            Art::Raster whole(w, h, map, units);
            e->paint(whole, whole.Size());
            Art::Raster bands(w, h, map, units);
            for (int row = 0; row < h; row += 5) {
                bands.PaintRows(row, row + 5);
                e->paint(bands, bands.Size());
            }
            EXPECT_TRUE(whole.Pixels() == bands.Pixels()) << name << (&map == &upright ? " upright" : " turned");
            // Holding only the band being painted, each band taken away as it is done.
            Art::Raster held(w, h, map, units, true);
            std::vector<uint32_t> gathered;
            for (int row = 0; row < h; row += 5) {
                held.PaintRows(row, row + 5);
                e->paint(held, held.Size());
                gathered.insert(gathered.end(), held.Pixels().begin(), held.Pixels().end());
            }
            EXPECT_TRUE(whole.Pixels() == gathered) << name << (&map == &upright ? " upright" : " turned") << ", one band held";
        }
    }
}

} // namespace
} // namespace Engine
