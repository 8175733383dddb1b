// The screens' building blocks: layers with a safe area, boxes, fills, labels, buttons with an
// icon, dimmed cards, and the palette they share.
#pragma once

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/UI.h"
#include "platform/engine/UILayout.h"

namespace UiParts {

inline const Engine::Color CREAM{1.0f, 0.97f, 0.90f, 1};
inline const Engine::Color INK{0.20f, 0.12f, 0.10f, 1};
inline const Engine::Color SALMON{0.93f, 0.45f, 0.33f, 1};
inline const Engine::Color NORI{0.16f, 0.22f, 0.18f, 1};
inline const Engine::Color DIM{0.08f, 0.05f, 0.04f, 0.55f};
inline const Engine::Color SOY{0.45f, 0.33f, 0.27f, 1};
// The smallest text size: 12 sp on a phone, 1080 units across its 360 sp.
inline constexpr float MIN_TEXT_UNITS = 36;
// What a closed button's colour is multiplied by.
inline const Engine::Color DISABLED_TINT{0.5f, 0.5f, 0.5f, 0.4f};

struct Layer {
    Engine::GameObject* root;
    Engine::CanvasGroup* group;
    Engine::GameObject* safe;  // the part inside the safe area
};

Layer MakeLayer(Engine::Runtime& r, const std::string& name, int order);

Engine::GameObject* Box(Engine::Runtime& r, Engine::GameObject* parent, const std::string& name, Engine::Vector2 anchor,
                        Engine::Vector2 size, Engine::Vector2 position = {});

Engine::Image* Fill(Engine::GameObject* o, Engine::Color color, const std::string& sprite = "", float corner = 0);

Engine::Text* Label(Engine::Runtime& r, Engine::GameObject* parent, const std::string& text, float size,
                    Engine::Color color, bool bold = true,
                    Engine::TextAnchor align = Engine::TextAnchor::MiddleCenter);

Engine::Button* MakeButton(Engine::Runtime& r, Engine::GameObject* parent, const std::string& name,
                           const std::string& caption, Engine::Vector2 anchor, Engine::Vector2 size,
                           Engine::Vector2 position, Engine::Color color, const std::string& icon = "");

// A dimmed backdrop with a rounded card in the middle and a title on it. Without `dimmed` the
// backdrop still shields what lies below but is clear (something else dims the screen).
Engine::GameObject* Card(Engine::Runtime& r, Layer& layer, const std::string& title, const std::string& subtitle,
                         Engine::Vector2 size = {860, 820}, bool dimmed = true);

} // namespace UiParts
