// Screen-layer UI objects: layers (Canvas), opacity and input groups (CanvasGroup), images,
// texts and buttons, and the draw list the front-end reads. Input routing lives in UIEvents.h.
//
// Sections: layers and groups; graphics; buttons; the draw list.
//
// A layer is a Canvas on an object; everything under that object belongs to it and is drawn in
// depth-first order (later siblings on top). Layers are drawn world layers first, then screen
// layers, each by sortingOrder, ties in scene order. Game code never draws: it sets fields.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/OpacityGroup.h"
#include "platform/engine/UILayout.h"

namespace Engine {

class Runtime;

// ---- Layers and groups -------------------------------------------------------------------------

enum class CanvasMode {
    Screen,  // covers the screen; units are screen pixels times ScaleFactor()
    World,   // lies flat on the board plane, centred on its object, drawn through the main camera
};

// A screen layer. It is shown while its object is active. A Canvas under another Canvas is part
// of the outer layer and has no order of its own.
class Canvas final : public Component {
public:
    int sortingOrder = 0;
    CanvasMode mode = CanvasMode::Screen;

    // Screen layers: when set, units are scaled so a layout made for this resolution fits the
    // screen, matching width (0) or height (1) or in between, as phones' UI kits do.
    Vector2 referenceResolution{0, 0};
    float matchWidthOrHeight = 0.5f;

    // World layers: the size on the board plane (x along world x, y along world z) and the
    // layer units per world unit.
    Vector2 worldSize{1, 1};
    float unitsPerWorldUnit = 100.0f;

    // A root layer switched off that is shown without being asked for (a screen that ends a
    // level, the play display as the loading cover lifts, a full-screen ad): a renderer
    // prepares its looks while it waits, so the frame it appears on is cheap.
    bool prepareWhileHidden = false;
    // When set, it is prepared only while this says it may show soon; at other times its looks
    // may give their room in the art budget to what can show sooner.
    std::function<bool()> mayShowSoon;

    // Screen pixels per layer unit for a screen layer.
    float ScaleFactor() const;
    // The layer's own rectangle in its units (lower-left at 0, 0).
    Rect RootRect() const;
    // From layer units to screen pixels (a world layer needs the main camera; without one it
    // maps to nothing visible: scale 0).
    CanvasMapping Mapping() const;
    // True when no ancestor carries a Canvas: this one is a layer of its own.
    bool IsRootLayer() const;
};

// An opacity group that also decides whether its subtree takes input. The tween library fades
// it as an OpacityGroup. A subtree at opacity 0 is neither drawn nor hit.
class CanvasGroup : public OpacityGroup {
public:
    bool interactable = true;    // buttons under it can be pressed
    bool blocksRaycasts = true;  // anything under it can be hit at all
    // While partly see-through, the subtree is laid over what lies below as one picture at the
    // group's opacity (what a card fading in looks like: its panel never shows through its
    // words), and a renderer may compose that picture once for the whole fade instead of
    // laying every element over the screen on every frame.
    bool fadesAsOne = false;
};

// ---- Graphics ------------------------------------------------------------------------------------

class Graphic : public Component {
public:
    Color color = Color::White();
    // A hit on this graphic takes the press (for its button, or to shield what lies below).
    bool raycastTarget = false;
};

// A sprite stretched over the element's rectangle, or a plain colour when `sprite` is empty.
class Image : public Graphic {
public:
    std::string sprite;
    float cornerRadius = 0;      // layer units; plain-colour images only
    bool preserveAspect = false; // fit the sprite's own aspect inside the rectangle
};

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

class Text : public Graphic {
public:
    std::string text;
    float fontSize = 48;  // layer units (pixels on an unscaled screen layer)
    bool bold = false;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = false;                // break lines at the rectangle's width
    // Text taller than its rectangle shows its last lines, cut at the rectangle's top (a log
    // that grows by lines); otherwise text is placed by its alignment and may run past the box.
    bool keepLastLines = false;
    Color shadowColor{0, 0, 0, 0};    // a drop shadow when alpha > 0
    Vector2 shadowOffset{0, -4};      // layer units
};

// ---- Buttons --------------------------------------------------------------------------------------

enum class ButtonState { Normal, Pressed, Disabled };

// A pressable element: its hit area is its own rectangle. A click is a press and a release over
// the same button; the listeners run in the order they were added.
class Button : public Component {
public:
    Event<> onClick;
    bool interactable = true;
    // The name a playtest presses it by; the object's name when empty.
    std::string name;

    // Multiplied into the colour of the graphics on the button's own object.
    Color normalTint{1, 1, 1, 1};
    Color pressedTint{0.82f, 0.82f, 0.82f, 1};
    Color disabledTint{0.62f, 0.62f, 0.62f, 0.7f};
    float pressedScale = 0.95f;  // of the button's rectangle while held

    const std::string& Name() const;
    ButtonState State() const;
    bool IsPressed() const { return _pressed; }
    // Interactable itself, active, and not under a group that is non-interactable, hidden or
    // not taking input.
    bool CanBePressed() const;
    // Runs the listeners (no checks; the dispatcher and ClickButton check first).
    void Click();
    // Raised before the listeners of any button's click, for traces and analytics.
    static inline Event<const Button&> AnyClicked;

private:
    friend class EventSystem;
    bool _pressed = false;
};

// ---- The draw list ---------------------------------------------------------------------------------

// One thing to draw, in screen pixels from the lower-left corner.
struct UIDrawItem {
    const Image* image = nullptr;  // exactly one of image and text is set
    const Text* text = nullptr;
    Rect rect;
    Color color;           // final colour: graphic colour * button tint, alpha * group opacity
    float scale = 1.0f;    // screen pixels per layer unit (font size, corner radius, shadow)
    // The outermost group on the path that fades as one and is partly see-through now (null
    // when none), and its opacity, which `color` includes. A hidden layer's walk names such a
    // group whatever its opacity, at 1.
    const CanvasGroup* fadeGroup = nullptr;
    float fadeAlpha = 1.0f;
};

// A hit area, in draw order within its layer.
struct UIHitItem {
    Rect rect;
    Button* button = nullptr;  // null for a graphic that only shields what lies below
};

struct UILayerDraw {
    const Canvas* canvas = nullptr;
    std::vector<UIDrawItem> items;
    std::vector<UIHitItem> hits;
};

// Every shown layer in drawing order, each with its items in drawing order.
std::vector<UILayerDraw> CollectUILayers(const Runtime& runtime);
// The same into `out`, reusing its storage: the first `count` entries are the layers (the
// renderer calls this every frame and keeps the lists between frames).
void CollectUILayers(const Runtime& runtime, std::vector<UILayerDraw>& out, size_t& count);
// The root layers switched off as a whole (screens waiting to be shown) that may show soon, and
// those shown already (perhaps fading in from nothing), walked as they will look when shown at
// full opacity: lets a renderer prepare them before they appear.
void CollectHiddenUILayers(const Runtime& runtime, std::vector<UILayerDraw>& out, size_t& count);
// Only these root layers (in drawing order), walked as CollectHiddenUILayers walks them.
void CollectLayersAsShown(const std::vector<const Canvas*>& layers, std::vector<UILayerDraw>& out, size_t& count);

// The largest sortingOrder among active layers, folding from 0 (so never below 0).
int LargestSortingOrder(const Runtime& runtime);

} // namespace Engine
