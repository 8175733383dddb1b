// The screens' building blocks.
#include "presentation/ui/UiParts.h"

#include <algorithm>

#include "presentation/ui/HudLayout.h"
#include "presentation/ui/SafeArea.h"

namespace UiParts {

using Engine::Color;
using Engine::GameObject;
using Engine::RectTransform;
using Engine::Runtime;
using Engine::Vector2;

// Assembles screens from small pieces: MakeLayer gives a canvas with a safe-area child, Box places
// a rectangle, Fill paints an object and Label adds a text child. MakeButton and Card are put
// together from those three, so a change to one of them shows in every button and card. Each
// helper returns what it made, letting the caller adjust it further.
Layer MakeLayer(Runtime& r, const std::string& name, int order) {
    GameObject* root = r.CreateObject(name);
    auto* canvas = root->AddComponent<Engine::Canvas>();
    canvas->sortingOrder = order;
    auto* group = root->AddComponent<Engine::CanvasGroup>();
    GameObject* safe = r.CreateObject("SafeArea", root);
    auto* safeRect = safe->AddComponent<RectTransform>();
    safe->AddComponent<SafeArea>();
    // The scale follows a phone's width (a tablet's height); see ScreenFit.
    auto* fit = root->AddComponent<ScreenFit>();
    fit->Wire(safeRect);
    // Called by hand once Wire has supplied the rectangle, so the fit is first applied here and
    // not left to a later frame.
    fit->Update();
    // The order must match Layer's fields: root and safe have the same type, so swapping them
    // would still compile.
    return {root, group, safe};
}

GameObject* Box(Runtime& r, GameObject* parent, const std::string& name, Vector2 anchor, Vector2 size,
                Vector2 position) {
    GameObject* o = r.CreateObject(name, parent);
    o->AddComponent<RectTransform>()->Place(anchor, size, position);
    return o;
}

Engine::Image* Fill(GameObject* o, Color color, const std::string& sprite, float corner) {
    auto* image = o->AddComponent<Engine::Image>();
    image->color = color;
    image->sprite = sprite;
    image->cornerRadius = corner;
    return image;
}

Engine::Text* Label(Runtime& r, GameObject* parent, const std::string& text, float size, Color color,
                    bool bold, Engine::TextAnchor align) {
    GameObject* o = r.CreateObject("Text", parent);
    o->AddComponent<RectTransform>();
    auto* t = o->AddComponent<Engine::Text>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    t->bold = bold;
    t->alignment = align;
    return t;
}

Engine::Button* MakeButton(Runtime& r, GameObject* parent, const std::string& name, const std::string& caption,
                           Vector2 anchor, Vector2 size, Vector2 position, Color color, const std::string& icon) {
    GameObject* o = Box(r, parent, name, anchor, size, position);
    // The fill is what catches presses, so a button's touch area is its whole box, not just the
    // caption or icon.
    Fill(o, color, "button")->raycastTarget = true;
    auto* button = o->AddComponent<Engine::Button>();
    button->name = name;
    // Plainly closed: greyed well down and half see-through, not a shade off the open colour.
    button->disabledTint = DISABLED_TINT;
    if (!icon.empty()) {
        // Sizes follow the button's height: at 130 the icon is 71.5 square, placed 65 from the
        // left edge, and the caption's room starts at 104.
        GameObject* i = Box(r, o, "Icon", {0, 0.5f}, {size.y * 0.55f, size.y * 0.55f}, {size.y * 0.5f, 0});
        Fill(i, CREAM, icon);
    }
    if (!caption.empty()) {
        // Never under 12 sp on a phone, whose width is 360 sp across 1080 units.
        Engine::Text* t = Label(r, o, caption, std::max(size.y * 0.34f, MIN_TEXT_UNITS), CREAM);
        // Leave the icon its own room at the left.
        if (!icon.empty()) t->gameObject().GetComponent<RectTransform>()->Stretch(size.y * 0.8f, 0, size.y * 0.15f, 0);
    }
    return button;
}

GameObject* Card(Runtime& r, Layer& layer, const std::string& title, const std::string& subtitle, Vector2 size,
                 bool dimmed) {
    // Parented to the root, not to the safe area, so the backdrop is not held inside the safe
    // area's margins.
    GameObject* dim = r.CreateObject("Dim", layer.root);
    dim->AddComponent<RectTransform>();
    Fill(dim, dimmed ? DIM : Color{0, 0, 0, 0})->raycastTarget = true;  // shields the board below
    // The backdrop was created after the safe area, so without this it would be the later sibling
    // and cover the card.
    layer.safe->transform().SetAsLastSibling();  // the card draws above the backdrop
    GameObject* card = Box(r, layer.safe, "Card", {0.5f, 0.55f}, size);
    Fill(card, CREAM, "panel");
    // This box and the subtitle's stay 760 wide whatever size is passed, so a narrower card would
    // have them overhang its sides.
    GameObject* head = Box(r, card, "Title", {0.5f, 1}, {760, 160}, {0, -130});
    Label(r, head, title, 96, INK);
    GameObject* sub = Box(r, card, "Subtitle", {0.5f, 1}, {760, 100}, {0, -250});
    Label(r, sub, subtitle, 42, SOY, false);
    return card;
}

} // namespace UiParts
