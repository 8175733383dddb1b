// Building blocks of the kit's own screens (the offline card, the example screens) in the
// game's look: the card palette, placed boxes, wrapped words and pill buttons.
#pragma once

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/UI.h"
#include "platform/engine/UILayout.h"

namespace NuvraGameKit::KitScreen {

inline const Engine::Color CARD{1.0f, 0.97f, 0.90f, 1};
inline const Engine::Color INK{0.20f, 0.12f, 0.10f, 1};
inline const Engine::Color SOFT_INK{0.45f, 0.33f, 0.27f, 1};
inline const Engine::Color SALMON{0.93f, 0.45f, 0.33f, 1};
inline const Engine::Color NORI{0.30f, 0.45f, 0.35f, 1};
inline const Engine::Color BACKDROP{0.08f, 0.05f, 0.04f, 0.72f};

// A full-screen layer laid out for a 1080 x 2400 screen.
Engine::GameObject* Layer(Engine::Runtime& r, const std::string& name, int order = 0);
// A fixed-size box with its centre at `anchor` of the parent, moved by `at` layer pixels.
Engine::GameObject* Placed(Engine::Runtime& r, Engine::GameObject* parent, const std::string& name,
                           Engine::Vector2 anchor, Engine::Vector2 size, Engine::Vector2 at = {});
// A plain colour or sprite over the object's rectangle; `shield` makes it take presses.
Engine::Image* Fill(Engine::GameObject* o, Engine::Color color, const std::string& sprite = "", bool shield = false);
// Text over the object's rectangle, wrapped at its width.
Engine::Text* Words(Engine::GameObject* o, const std::string& text, float size, Engine::Color color, bool bold);
// A pill button named for playtests, with an optional icon at its left.
Engine::Button* PillButton(Engine::Runtime& r, Engine::GameObject* parent, const std::string& name,
                           const std::string& caption, Engine::Vector2 anchor, Engine::Vector2 size, Engine::Vector2 at,
                           Engine::Color color, const std::string& icon = "");

} // namespace NuvraGameKit::KitScreen
