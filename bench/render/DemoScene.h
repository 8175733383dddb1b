// A level-sized scene for drawing benchmarks and for looking at the art: a table, a 6 x 6 game
// board and its target photo, twenty pieces, and a screen layer with a toolbar and a button.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/UI.h"
#include "platform/engine/UIEvents.h"

namespace BenchScene {

// Fills a runtime with a fixed scene made of world sprites and one canvas layer. Build is the
// entry point: it sets the camera, lays two boards through Board, scatters pieces through Sprite,
// then builds the screen layer object by object. World depth comes from sortingOrder: table -10,
// shadows -4, frame, caption and underlay -3, tiles -2, chopsticks -1, pieces 0, arrow 5. Sprite
// hands back the renderer so a caller can adjust it further. Both callers in the render benchmark
// advance the backend two steps after Build, before they draw.
inline Engine::SpriteRenderer* Sprite(Engine::Runtime& rt, const std::string& sprite, Engine::Vector3 at,
                                      Engine::Vector2 size, int order, Engine::Color color = Engine::Color::White()) {
    // The object takes the sprite's name, so names repeat: the 36 tiles of one board share just
    // two. A lookup by name cannot single one out.
    Engine::GameObject* o = rt.CreateObject(sprite);
    o->transform().SetPosition(at);
    auto* s = o->AddComponent<Engine::SpriteRenderer>();
    s->sprite = sprite;
    s->size = size;
    s->sortingOrder = order;
    s->color = color;
    return s;
}

inline void Board(Engine::Runtime& rt, float z0, Engine::Color light, Engine::Color dark, Engine::Color bottom, bool photo) {
    using namespace Engine;
    Sprite(rt, "board_shadow", {2.5f, 0, z0 - 0.75f}, {6.1f, 0.6f}, -4);
    if (photo) {
        Sprite(rt, "photo_frame", {2.5f, 0, z0 + 2.5f}, {6.5f, 6.5f}, -3);
        Sprite(rt, "photo_caption", {2.5f, 0, z0 - 0.95f}, {6.5f, 0.8f}, -3);
    } else {
        // At 6.05 against 6 units of tiles, the underlay shows as a rim of 0.025 on each side; the
        // photo frame's 6.5 leaves 0.25.
        Sprite(rt, "board_underlay", {2.5f, 0, z0 + 2.5f}, {6.05f, 6.05f}, -3, bottom);
    }
    for (int x = 0; x < 6; ++x) {
        for (int z = 0; z < 6; ++z) {
            // Parity is taken from the board's own x and z, before z0 is added, so both boards
            // start with a light tile at their lower left corner: (0, 0) is light, (1, 0) dark.
            bool even = (x + z) % 2 == 0;
            Sprite(rt, even ? "tile_light" : "tile_dark", {static_cast<float>(x), 0, z0 + static_cast<float>(z)}, {1, 1}, -2,
                   even ? light : dark);
        }
    }
}

inline void Build(Engine::Runtime& rt) {
    using namespace Engine;
    GameObject* cam = rt.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({2.5f, 20, 6.9f});
    // A quarter turn about x points the camera down the y axis, so the scene lies in the x-z plane
    // and y is height.
    cam->transform().SetLocalEulerAngles({90, 0, 0});
    auto* camera = cam->AddComponent<Camera>();
    camera->orthographicSize = 9.6f;
    // The same colour as the bare benchmark's clear: 0.3, 0.2 and 0.12 of 255 round to 77, 51 and
    // 31.
    camera->backgroundColor = {0.3f, 0.2f, 0.12f, 1};

    Sprite(rt, "table_background", {2.5f, -0.1f, 6.5f}, {24, 24}, -10);
    Board(rt, 0, {0.95f, 0.91f, 0.82f, 1}, {0.87f, 0.81f, 0.69f, 1}, {0.45f, 0.32f, 0.23f, 1}, false);
    // With z0 at 8 the photo's tiles begin at z 7.5, two units above the lower board's last edge
    // at 5.5; the caption, from 6.65 to 7.45, fits in that gap.
    Board(rt, 8, {1, 0.98f, 0.94f, 1}, {0.95f, 0.92f, 0.86f, 1}, {0.8f, 0.74f, 0.66f, 1}, true);

    // Twenty pieces: every single-cell kind and a spread of nigiri on both boards.
    const char* cells[] = {"hossomaki_rice", "hossomaki_salmon", "hossomaki_avocado", "hossomaki_tuna",
                           "hossomaki_tuna_avocado", "hossomaki_with_salmon", "hossomaki_with_avocado",
                           "hossomaki_with_tuna", "hossomaki_with_tuna_avocado", "miso_soup"};
    // The first six fill row 0 and the other four go to row 1, so i = 9 lands on (3, 1).
    for (int i = 0; i < 10; ++i) Sprite(rt, cells[i], {static_cast<float>(i % 6), 0.1f, static_cast<float>(i / 6)}, {1, 1}, 0);
    // A two-cell piece is centred on the border between its cells: x 4.5 covers columns 4 and 5,
    // the two the loop left free in row 1. Vertical ones do the same in z, 3.5 covering rows 3 and
    // 4.
    Sprite(rt, "nigiri_rice_horizontal", {4.5f, 0.1f, 1}, {2, 1}, 0);
    Sprite(rt, "nigiri_salmon_horizontal", {0.5f, 0.1f, 2}, {2, 1}, 0);
    Sprite(rt, "nigiri_with_salmon_horizontal", {2.5f, 0.1f, 2}, {2, 1}, 0);
    Sprite(rt, "nigiri_with_tamago_horizontal", {4.5f, 0.1f, 2}, {2, 1}, 0);
    Sprite(rt, "nigiri_tuna_vertical", {0, 0.1f, 3.5f}, {1, 2}, 0);
    Sprite(rt, "nigiri_with_tuna_vertical", {1, 0.1f, 3.5f}, {1, 2}, 0);
    Sprite(rt, "nigiri_shrimp_vertical", {2, 0.1f, 3.5f}, {1, 2}, 0);
    Sprite(rt, "nigiri_with_shrimp_vertical", {3, 0.1f, 3.5f}, {1, 2}, 0);
    Sprite(rt, "nigiri_tamago_horizontal", {4.5f, 0.1f, 4}, {2, 1}, 0);
    // z 13 is row 5 of the photo board, since its rows start at 8.
    Sprite(rt, "nigiri_with_shrimp_horizontal", {2.5f, 0.1f, 13}, {2, 1}, 0);
    Sprite(rt, "hossomaki_with_tuna_avocado", {0, 0.1f, 8}, {1, 1}, 0);
    Sprite(rt, "tutorial_arrow", {4, 0.5f, 3.6f}, {1, 1}, 5);
    Sprite(rt, "chopsticks", {-1.1f, 0, 10}, {0.8f, 3.2f}, -1)->transform().SetLocalEulerAngles({0, 12, 0});
    Sprite(rt, "coin", {5.9f, 0, -1.6f}, {0.8f, 0.8f}, 0);

    // The heads-up display: a toolbar inside the safe area with the order and the coins, and a
    // button at the bottom.
    GameObject* layer = rt.CreateObject("Game");
    layer->AddComponent<Canvas>()->sortingOrder = 1;
    layer->AddComponent<CanvasGroup>();
    layer->AddComponent<EventSystem>();
    GameObject* toolbar = rt.CreateObject("Toolbar", layer);
    toolbar->AddComponent<RectTransform>()->TopBand(170);
    auto* bar = toolbar->AddComponent<Image>();
    bar->sprite = "panel";
    bar->color = {0.98f, 0.95f, 0.88f, 1};
    GameObject* title = rt.CreateObject("Title", toolbar);
    title->AddComponent<RectTransform>()->Stretch(40, 10, 40, 10);
    auto* text = title->AddComponent<Text>();
    text->text = "Order N° 3";
    text->fontSize = 64;
    text->bold = true;
    text->color = {0.35f, 0.2f, 0.12f, 1};
    text->alignment = TextAnchor::MiddleLeft;
    GameObject* coins = rt.CreateObject("Coins", toolbar);
    coins->AddComponent<RectTransform>()->Place({1, 0.5f}, {260, 110}, {-40, 0}, {1, 0.5f});
    auto* pill = coins->AddComponent<Image>();
    pill->color = {0.35f, 0.2f, 0.12f, 0.85f};
    // Half of the pill's height of 110, which makes its ends full half circles; change the two
    // together.
    pill->cornerRadius = 55;
    GameObject* coinText = rt.CreateObject("CoinText", coins);
    coinText->AddComponent<RectTransform>()->Stretch(20, 0, 30, 0);
    auto* ct = coinText->AddComponent<Text>();
    ct->text = "1.5K";
    ct->fontSize = 56;
    ct->bold = true;
    ct->alignment = TextAnchor::MiddleRight;
    GameObject* coinIcon = rt.CreateObject("CoinIcon", coins);
    coinIcon->AddComponent<RectTransform>()->Place({0, 0.5f}, {90, 90}, {12, 0}, {0, 0.5f});
    coinIcon->AddComponent<Image>()->sprite = "coin";

    GameObject* next = rt.CreateObject("NextLevel", layer);
    next->AddComponent<RectTransform>()->Place({0.5f, 0}, {560, 170}, {0, 140}, {0.5f, 0});
    auto* face = next->AddComponent<Image>();
    face->sprite = "button";
    face->color = {0.45f, 0.78f, 0.35f, 1};
    next->AddComponent<Button>();
    GameObject* label = rt.CreateObject("Label", next);
    label->AddComponent<RectTransform>()->Stretch(0, 12, 0, 0);
    auto* lt = label->AddComponent<Text>();
    lt->text = "Next";
    lt->fontSize = 72;
    lt->bold = true;
    lt->shadowColor = {0.1f, 0.3f, 0.05f, 0.6f};
}

} // namespace BenchScene
