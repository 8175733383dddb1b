// Builds each board dressing's objects under a board and lays it out for the board's size.
#include <cassert>

#include "platform/engine/UILayout.h"
#include "presentation/dressing/BoardDressing.h"

namespace {

using Engine::GameObject;
using Engine::Runtime;

// Each factory opens a build scope, creates its objects under the given board, attaches sprites
// through AddSprite, then hands the parts to a dressing component with Wire before sizing it with
// Setup. The component sits on the top object of the dressing, and that object is returned, so the
// caller holds one handle to all the parts.
Engine::SpriteRenderer* AddSprite(GameObject* object, const char* sprite, Engine::Vector2 size, int sortingOrder) {
    auto* renderer = object->AddComponent<Engine::SpriteRenderer>();
    renderer->sprite = sprite;
    renderer->size = size;
    renderer->sortingOrder = sortingOrder;
    return renderer;
}

// Objects made inside a build scope wake only once the whole dressing is wired.
struct BuildScope {
    // Begins the build here and ends it in the destructor, so a return or an exception in a
    // factory still closes it. It must be a named local: an unnamed temporary would end the build
    // on the same line.
    explicit BuildScope(Runtime& r) : runtime(r) { runtime.BeginBuild(); }
    ~BuildScope() { runtime.EndBuild(); }
    Runtime& runtime;
};

// Layer units per world unit of the caption layer, and the caption's look.
constexpr float CAPTION_UNITS_PER_WORLD_UNIT = 100.0f;
constexpr float CAPTION_FONT_SIZE = 40.0f;
constexpr Engine::Color CAPTION_COLOR{0.29f, 0.2f, 0.13f, 1};

} // namespace

GameObject* AddBoardBottom(Runtime& runtime, GameObject* board, int width, int height, Engine::Color color) {
    assert(board && "AddBoardBottom needs the board object the underlay belongs to");
    // The scope lives until the function returns, so the underlay wakes after both Wire and Setup
    // have run.
    BuildScope scope(runtime);
    GameObject* underlay = runtime.CreateObject("BoardBottom", board);
    auto* sprite = AddSprite(underlay, BOARD_UNDERLAY_SPRITE, {1, 1}, BOARD_UNDERLAY_SORTING_ORDER);
    auto* bottom = underlay->AddComponent<BoardBottom>();
    bottom->Wire(sprite);
    bottom->Setup(width, height, color);
    return underlay;
}

GameObject* AddBoardShadow(Runtime& runtime, GameObject* board, int width) {
    assert(board && "AddBoardShadow needs the board object the shadow belongs to");
    BuildScope scope(runtime);
    GameObject* holder = runtime.CreateObject("BoardShadow", board);
    // The strip is a child of the holder, not the holder itself, so it can be moved or resized
    // without touching the object that carries BoardShadow and goes back to the caller.
    GameObject* strip = runtime.CreateObject("Shadow", holder);
    auto* sprite = AddSprite(strip, BOARD_SHADOW_SPRITE, {1, BOARD_SHADOW_HEIGHT}, BOARD_SHADOW_SORTING_ORDER);
    auto* shadow = holder->AddComponent<BoardShadow>();
    shadow->Wire(strip, sprite);
    shadow->Setup(width);
    return holder;
}

// Frame, caption strip and text layer are siblings under the photo object; the level text is a
// child of the layer. No words are assigned to the text here.
GameObject* AddBoardPhoto(Runtime& runtime, GameObject* board, int width, int height) {
    assert(board && "AddBoardPhoto needs the board object the photo frames");
    BuildScope scope(runtime);
    GameObject* photoObject = runtime.CreateObject("BoardPhoto", board);

    GameObject* border = runtime.CreateObject("Frame", photoObject);
    auto* borderSprite = AddSprite(border, PHOTO_FRAME_SPRITE, {1, 1}, PHOTO_FRAME_SORTING_ORDER);

    GameObject* bottom = runtime.CreateObject("CaptionStrip", photoObject);
    auto* bottomSprite = AddSprite(bottom, PHOTO_CAPTION_SPRITE, {1, PHOTO_CAPTION_HEIGHT}, PHOTO_CAPTION_SORTING_ORDER);

    GameObject* layer = runtime.CreateObject("Caption", photoObject);
    auto* canvas = layer->AddComponent<Engine::Canvas>();
    canvas->mode = Engine::CanvasMode::World;
    // A board 4 cells wide gives a layer 4.1 world units across, which is 410 layer units at 100
    // per world unit.
    canvas->worldSize = {static_cast<float>(width) + 0.1f, PHOTO_CAPTION_HEIGHT};
    canvas->unitsPerWorldUnit = CAPTION_UNITS_PER_WORLD_UNIT;
    GameObject* textObject = runtime.CreateObject("LevelText", layer);
    // The layer stands a little above the strip's middle; the words are centred on the strip.
    const float lift = 0.2f * CAPTION_UNITS_PER_WORLD_UNIT;
    // The lift comes to 20 layer units. Deriving it from the layer's scale keeps the shift at 0.2
    // world units if that scale changes.
    textObject->AddComponent<Engine::RectTransform>()->Stretch(0, -lift, 0, lift);
    auto* text = textObject->AddComponent<Engine::Text>();
    text->fontSize = CAPTION_FONT_SIZE;
    text->bold = true;
    text->color = CAPTION_COLOR;
    text->alignment = Engine::TextAnchor::MiddleCenter;

    auto* photo = photoObject->AddComponent<BoardPhoto>();
    // The list is positional: the caption strip's sprite and object each come before the frame's,
    // the reverse of the order they were created in. Both sprites have the same type, so swapping
    // them would still compile.
    photo->Wire({canvas, text, bottomSprite, borderSprite, bottom, border});
    photo->Setup(width, height);
    return photoObject;
}
