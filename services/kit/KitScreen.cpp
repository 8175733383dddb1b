// The kit screens' building blocks.
#include "services/kit/KitScreen.h"

namespace NuvraGameKit::KitScreen {

using Engine::GameObject;

// Builds interface pieces by adding components to runtime objects and handing back a pointer for
// further changes. Layer makes a root, Placed makes a sized box under a parent, and Fill and Words
// dress an object that already exists. PillButton chains the last three into a finished button.
// None of them keeps state, so callers decide the nesting, parent before child.
GameObject* Layer(Engine::Runtime& r, const std::string& name, int order) {
    GameObject* root = r.CreateObject(name);
    auto* layer = root->AddComponent<Engine::Canvas>();
    layer->sortingOrder = order;
    layer->referenceResolution = {1080, 2400};
    layer->matchWidthOrHeight = 0.5f;
    root->AddComponent<Engine::CanvasGroup>();
    return root;
}

GameObject* Placed(Engine::Runtime& r, GameObject* parent, const std::string& name, Engine::Vector2 anchor,
                   Engine::Vector2 size, Engine::Vector2 at) {
    GameObject* o = r.CreateObject(name, parent);
    o->AddComponent<Engine::RectTransform>()->Place(anchor, size, at);
    return o;
}

Engine::Image* Fill(GameObject* o, Engine::Color color, const std::string& sprite, bool shield) {
    auto* image = o->AddComponent<Engine::Image>();
    image->color = color;
    image->sprite = sprite;
    image->raycastTarget = shield;
    return image;
}

Engine::Text* Words(GameObject* o, const std::string& text, float size, Engine::Color color, bool bold) {
    auto* t = o->AddComponent<Engine::Text>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    t->bold = bold;
    t->wrap = true;
    return t;
}

Engine::Button* PillButton(Engine::Runtime& r, GameObject* parent, const std::string& name, const std::string& caption,
                           Engine::Vector2 anchor, Engine::Vector2 size, Engine::Vector2 at, Engine::Color color,
                           const std::string& icon) {
    GameObject* o = Placed(r, parent, name, anchor, size, at);
    // The pill's own image takes the presses; the icon's Fill leaves shield at its default of
    // false.
    Fill(o, color, "button", true);
    auto* button = o->AddComponent<Engine::Button>();
    button->name = name;
    float left = 20;
    if (!icon.empty()) {
        // At a height of 150 the icon is 82.5 wide and centred 75 from the left edge, so it ends
        // at 116.25, just before the caption's start at 120.
        float side = size.y * 0.55f;
        Fill(Placed(r, o, "Icon", {0, 0.5f}, {side, side}, {size.y * 0.5f, 0}), CARD, icon);
        left = size.y * 0.8f;
    }
    GameObject* label = r.CreateObject("Text", o);
    label->AddComponent<Engine::RectTransform>()->Stretch(left, 0, 20, 0);
    // Words turns wrapping on, so it is switched off afterwards to keep the caption on one line.
    Words(label, caption, size.y * 0.34f, CARD, true)->wrap = false;
    return button;
}

} // namespace NuvraGameKit::KitScreen
