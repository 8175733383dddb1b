// Layers, groups, graphics and buttons, and the walk that turns them into a draw list.
#include "platform/engine/UI.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Camera.h"
#include "platform/engine/Runtime.h"

namespace Engine {

namespace {

GameObject* ParentObject(const GameObject& o) {
    Transform* p = o.transform().Parent();
    return p ? &p->gameObject() : nullptr;
}

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// A single group at or below this stops presses in CanBePressed; in the walk the product of the
// groups is compared, and the whole subtree is dropped.
constexpr float INVISIBLE = 1e-3f;

} // namespace

// ---- Canvas ----------------------------------------------------------------------------------------

float Canvas::ScaleFactor() const {
    if (mode != CanvasMode::Screen || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
    Runtime* r = Runtime::Current();
    if (!r || r->screenWidth <= 0 || r->screenHeight <= 0) return 1.0f;
    // Blending logarithms lets opposite changes cancel. With a 1920x1080 reference and a match of
    // 0.5, a 3840x540 screen gives 1 and -1, so the factor is 1; averaging 2 and 0.5 would give
    // 1.25.
    float logW = std::log2(static_cast<float>(r->screenWidth) / referenceResolution.x);
    float logH = std::log2(static_cast<float>(r->screenHeight) / referenceResolution.y);
    float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(logW + (logH - logW) * match);
}

// Dividing by the scale makes the mapped rectangle cover the screen exactly: 3840 pixels at a
// scale of 2 are 1920 layer units. Without a runtime the rectangle is empty.
Rect Canvas::RootRect() const {
    if (mode == CanvasMode::World) {
        return {0, 0, worldSize.x * unitsPerWorldUnit, worldSize.y * unitsPerWorldUnit};
    }
    Runtime* r = Runtime::Current();
    float s = ScaleFactor();
    float w = r ? static_cast<float>(r->screenWidth) : 0.0f;
    float h = r ? static_cast<float>(r->screenHeight) : 0.0f;
    return {0, 0, w / s, h / s};
}

CanvasMapping Canvas::Mapping() const {
    if (mode == CanvasMode::Screen) return {{0, 0}, ScaleFactor()};
    Camera* camera = Camera::Main();
    // A scale of 0 means the layer can't be placed; WalkLayers skips it.
    if (!camera || unitsPerWorldUnit <= 0) return {{0, 0}, 0.0f};
    Vector3 centre = transform().Position();
    // A world layer lies in the XZ plane, centred on its position, with its height along z. Its
    // rotation is not read.
    Vector3 lowerLeft = centre - Vector3{worldSize.x * 0.5f, 0, worldSize.y * 0.5f};
    Vector3 a = camera->WorldToScreenPoint(lowerLeft);
    Vector3 b = camera->WorldToScreenPoint(lowerLeft + Vector3{1, 0, 0});
    // The projected length of one world unit along x sets the scale for both axes: 100 pixels with
    // 50 layer units per world unit gives 2.
    float pixelsPerWorldUnit = std::hypot(b.x - a.x, b.y - a.y);
    return {{a.x, a.y}, pixelsPerWorldUnit / unitsPerWorldUnit};
}

bool Canvas::IsRootLayer() const {
    // A canvas higher up makes this one nested even when it is disabled, since Enabled() is not
    // asked.
    for (GameObject* p = ParentObject(gameObject()); p; p = ParentObject(*p)) {
        if (p->GetComponent<Canvas>()) return false;
    }
    return true;
}

// ---- Button ----------------------------------------------------------------------------------------

const std::string& Button::Name() const { return name.empty() ? gameObject().Name() : name; }

ButtonState Button::State() const {
    // Comes first, so a button that loses its layer or its group's consent while held reports
    // Disabled, not Pressed.
    if (!CanBePressed()) return ButtonState::Disabled;
    return _pressed ? ButtonState::Pressed : ButtonState::Normal;
}

bool Button::CanBePressed() const {
    if (!interactable || !IsActiveAndEnabled()) return false;
    const Canvas* layer = nullptr;
    // Starts at the button's own object and goes to the top of the tree, because a group above the
    // layer can refuse the press too. At least one enabled canvas must turn up on the way.
    for (const GameObject* o = &gameObject(); o; o = ParentObject(*o)) {
        for (auto* g : o->GetComponents<OpacityGroup>()) {
            if (!g->Enabled()) continue;
            if (g->alpha <= INVISIBLE) return false;
            if (auto* cg = dynamic_cast<CanvasGroup*>(g); cg && (!cg->interactable || !cg->blocksRaycasts)) return false;
        }
        if (auto* c = o->GetComponent<Canvas>(); c && c->Enabled()) layer = c;
    }
    return layer != nullptr;
}

void Button::Click() {
    // Invoked before the button's own handlers, so listeners see the button before those can
    // change anything. Whether the press is allowed is the caller's decision.
    AnyClicked.Invoke(*this);
    onClick.Invoke();
}

// ---- The draw list --------------------------------------------------------------------------------

namespace {

struct WalkState {
    Rect rect;              // layer units
    float alpha = 1.0f;
    bool interactable = true;
    bool blocks = true;
    Button* button = nullptr;  // nearest pressable button on the path
    const CanvasGroup* fade = nullptr;  // see UIDrawItem::fadeGroup
    float fadeAlpha = 1.0f;
};

// Walks one layer depth first and appends to its items and hits, parents before children. State
// travels down by value, so what a group or a pressed button changes reaches its descendants but
// not its siblings.
class LayerWalker {
public:
    LayerWalker(UILayerDraw& out, CanvasMapping map, bool hidden) : _out(out), _map(map), _hidden(hidden) {}

    void Visit(const GameObject& o, WalkState s, bool isRoot) {
        // Only the root of a hidden layer may be switched off; inactive objects below it stay out,
        // as they would once the layer is shown.
        if (!o.ActiveSelf() && !(isRoot && _hidden)) return;
        if (!isRoot) {
            // An object without a RectTransform passes its parent's rectangle on. The root keeps
            // the one from RootRect().
            if (auto* rt = o.GetComponent<RectTransform>()) s.rect = rt->RectIn(s.rect);
        }
        for (auto& component : o.Components()) {
            auto* g = dynamic_cast<OpacityGroup*>(component.get());
            if (!g || !g->Enabled()) continue;
            if (_hidden) {
                // At full opacity, but a group that fades as one is still named, so that its
                // picture can be made before it fades in.
                auto* cg = dynamic_cast<CanvasGroup*>(g);
                if (cg && cg->fadesAsOne && !s.fade) s.fade = cg, s.fadeAlpha = 1.0f;
                continue;
            }
            float alpha = std::clamp(g->alpha, 0.0f, 1.0f);
            s.alpha *= alpha;
            if (auto* cg = dynamic_cast<CanvasGroup*>(g)) {
                s.interactable = s.interactable && cg->interactable;
                s.blocks = s.blocks && cg->blocksRaycasts;
                // The outermost fading group wins. Its alpha is part of s.alpha as well: 0.5
                // inside a plain group of 0.8 gives items an alpha factor of 0.4 and a fadeAlpha
                // of 0.5.
                if (cg->fadesAsOne && !s.fade && alpha < 1.0f) s.fade = cg, s.fadeAlpha = alpha;
            }
        }
        if (s.alpha <= INVISIBLE) return;

        Color tint = Color::White();
        Button* b = o.GetComponent<Button>();
        // A disabled button counts as absent: its graphics stay untinted and belong to an outer
        // button, if there is one.
        if (b && !b->Enabled()) b = nullptr;
        if (b) {
            bool pressable = b->interactable && s.interactable && s.blocks;
            if (!pressable) {
                tint = b->disabledTint;
            } else if (b->IsPressed()) {
                tint = b->pressedTint;
                float k = b->pressedScale;
                // Shrinks about the centre: a width of 100 at a scale of 0.9 becomes 90, moved in
                // by 5. Children are laid out in the smaller rectangle and shrink along.
                s.rect = {s.rect.x + s.rect.width * (1 - k) * 0.5f, s.rect.y + s.rect.height * (1 - k) * 0.5f,
                          s.rect.width * k, s.rect.height * k};
            } else {
                tint = b->normalTint;
            }
            // Null instead of the outer button, so a disabled button inside a pressable one
            // doesn't pass its presses outwards.
            s.button = pressable ? b : nullptr;
            if (pressable) _out.hits.push_back({_map.ToScreen(s.rect), b});
        }

        Rect screen = _map.ToScreen(s.rect);
        for (auto& c : o.Components()) {
            auto* graphic = dynamic_cast<Graphic*>(c.get());
            if (!graphic || !graphic->Enabled()) continue;
            // The tint stays on the button's own object; graphics on children start from white
            // again, while the groups' alpha reaches them through s.
            Color color = Multiply(graphic->color, tint);
            color.a *= s.alpha;
            UIDrawItem item;
            item.image = dynamic_cast<const Image*>(graphic);
            item.text = dynamic_cast<const Text*>(graphic);
            if (!item.image && !item.text) continue;
            item.rect = screen;
            item.color = color;
            item.scale = _map.scale;
            item.fadeGroup = s.fade;
            item.fadeAlpha = s.fadeAlpha;
            _out.items.push_back(item);
            // The button may be null: a raycast target outside a pressable button is listed too,
            // unless a group has switched blocking off.
            if (graphic->raycastTarget && s.blocks) _out.hits.push_back({screen, s.button});
        }

        // Children follow their parent's graphics, so drawing the list from the start puts them on
        // top.
        for (GameObject* child : o.transform().Children()) Visit(*child, s, false);
    }

private:
    UILayerDraw& _out;
    CanvasMapping _map;
    bool _hidden;  // a hidden layer walked as it will look when shown: fades at full opacity
};

void SortLayers(std::vector<const Canvas*>& layers);

void ShownLayers(const Runtime& runtime, std::vector<const Canvas*>& layers) {
    layers.clear();
    runtime.ForEachObjectOfType<Canvas>([&](const Canvas& c) {
        // Nested canvases are left out because the walk reaches them through their root; listing
        // them would draw them twice.
        if (c.Enabled() && c.IsRootLayer()) layers.push_back(&c);
    });
    SortLayers(layers);
}

void HiddenLayers(const Runtime& runtime, std::vector<const Canvas*>& layers) {
    layers.clear();
    // Root layers switched off as a whole (screens waiting to be shown) that ask to be prepared
    // and may show soon, and those shown already: one fading in from nothing lists none of its
    // looks until it shows them, which must not go in the meantime.
    runtime.ForEachObjectOfType<Canvas>([&](const Canvas& c) {
        const GameObject& o = c.gameObject();
        GameObject* parent = ParentObject(o);
        // Only the layer's own switch may be off, not one above it. An unset mayShowSoon counts as
        // yes, and it isn't asked for a layer that is already on.
        if (c.Enabled() && c.prepareWhileHidden && c.IsRootLayer() && (!parent || parent->ActiveInHierarchy()) &&
            (o.ActiveSelf() || !c.mayShowSoon || c.mayShowSoon()))
            layers.push_back(&c);
    }, true);
    SortLayers(layers);
}

void SortLayers(std::vector<const Canvas*>& layers) {
    // Insertion sort: stable, and with no buffer of its own, for a handful of layers.
    for (size_t i = 1; i < layers.size(); ++i) {
        const Canvas* c = layers[i];
        auto before = [](const Canvas* a, const Canvas* b) {
            bool aw = a->mode == CanvasMode::World, bw = b->mode == CanvasMode::World;
            // World layers sort before screen layers whatever their order numbers; equal orders
            // keep the sequence in which they were found.
            if (aw != bw) return aw;
            return a->sortingOrder < b->sortingOrder;
        };
        size_t j = i;
        for (; j > 0 && before(c, layers[j - 1]); --j) layers[j] = layers[j - 1];
        layers[j] = c;
    }
}

// Only the first `count` entries of `out` are valid. Those behind them are left from earlier calls
// and kept, with their buffers, for reuse.
void WalkLayers(const std::vector<const Canvas*>& shown, std::vector<UILayerDraw>& out, size_t& count, bool hidden) {
    count = 0;
    for (const Canvas* canvas : shown) {
        CanvasMapping map = canvas->Mapping();
        if (map.scale <= 0) continue;
        if (count == out.size()) out.emplace_back();
        UILayerDraw& layer = out[count++];
        layer.canvas = canvas;
        layer.items.clear();
        layer.hits.clear();
        LayerWalker walker(layer, map, hidden);
        WalkState start;
        start.rect = canvas->RootRect();
        walker.Visit(canvas->gameObject(), start, true);
    }
}

} // namespace

// Builds a new list on each call; the overload with `count` lets a caller keep its buffers between
// frames.
std::vector<UILayerDraw> CollectUILayers(const Runtime& runtime) {
    std::vector<UILayerDraw> out;
    size_t count = 0;
    CollectUILayers(runtime, out, count);
    out.resize(count);
    return out;
}

void CollectUILayers(const Runtime& runtime, std::vector<UILayerDraw>& out, size_t& count) {
    // Kept per thread to reuse its memory. The pointers left in it are not read again, as
    // ShownLayers clears the list first.
    thread_local std::vector<const Canvas*> shown;
    ShownLayers(runtime, shown);
    WalkLayers(shown, out, count, false);
}

void CollectLayersAsShown(const std::vector<const Canvas*>& layers, std::vector<UILayerDraw>& out, size_t& count) {
    // Layers are walked in the order given, with no sorting or filtering here.
    WalkLayers(layers, out, count, true);
}

void CollectHiddenUILayers(const Runtime& runtime, std::vector<UILayerDraw>& out, size_t& count) {
    thread_local std::vector<const Canvas*> hidden;
    HiddenLayers(runtime, hidden);
    WalkLayers(hidden, out, count, true);
}


int LargestSortingOrder(const Runtime& runtime) {
    // Starting at 0 means that no canvas, or only negative orders, gives 0. Nested canvases count
    // too.
    int best = 0;
    for (Canvas* c : runtime.FindObjectsOfType<Canvas>()) best = std::max(best, c->sortingOrder);
    return best;
}

} // namespace Engine
