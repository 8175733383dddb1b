// Loading of the offline pop-up's template file and the object tree it builds.
#include "services/offline/OfflinePopUpTemplate.h"

#include "platform/engine/Engine.h"
#include "platform/engine/UI.h"
#include "platform/engine/UILayout.h"
#include "platform/storage/JsonFields.h"
#include "platform/storage/Storage.h"
#include "services/offline/OfflineKit.h"

namespace NuvraGameKit::Offline {

namespace {

using Engine::Color;
using Engine::GameObject;
using Engine::Runtime;
using Engine::Vector2;

// The game's card palette.
const Color CARD{1.0f, 0.97f, 0.90f, 1};
const Color INK{0.20f, 0.12f, 0.10f, 1};
const Color SOFT_INK{0.45f, 0.33f, 0.27f, 1};
const Color SALMON{0.93f, 0.45f, 0.33f, 1};
const Color BACKDROP{0.08f, 0.05f, 0.04f, 0.72f};

GameObject* Placed(Runtime& r, GameObject* parent, const char* name, Vector2 anchor, Vector2 size, Vector2 at) {
    GameObject* o = r.CreateObject(name, parent);
    o->AddComponent<Engine::RectTransform>()->Place(anchor, size, at);
    return o;
}

Engine::Text* Words(GameObject* o, const std::string& text, float size, Color color, bool bold) {
    auto* t = o->AddComponent<Engine::Text>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    t->bold = bold;
    t->wrap = true;
    return t;
}

GameObject* Build(Runtime& r, const OfflinePopUpText& text) {
    GameObject* root = r.CreateObject("OfflinePopUp");
    auto* layer = root->AddComponent<Engine::Canvas>();
    layer->referenceResolution = {1080, 2400};
    layer->matchWidthOrHeight = 0.5f;
    root->AddComponent<Engine::CanvasGroup>();

    GameObject* backdrop = r.CreateObject("Backdrop", root);
    backdrop->AddComponent<Engine::RectTransform>();
    auto* shade = backdrop->AddComponent<Engine::Image>();
    shade->color = BACKDROP;
    shade->raycastTarget = true;  // every press under the pop-up lands here, not on the board

    GameObject* card = Placed(r, root, "Card", {0.5f, 0.5f}, {880, 760}, {});
    auto* panel = card->AddComponent<Engine::Image>();
    panel->sprite = "panel";
    panel->color = CARD;
    panel->raycastTarget = true;
    Words(Placed(r, card, "Title", {0.5f, 1}, {780, 150}, {0, -130}), text.Title, 88, INK, true);
    Words(Placed(r, card, "Message", {0.5f, 1}, {760, 260}, {0, -340}), text.Message, 46, SOFT_INK, false);

    GameObject* retryObject = Placed(r, card, "Retry", {0.5f, 0}, {520, 150}, {0, 140});
    auto* face = retryObject->AddComponent<Engine::Image>();
    face->sprite = "button";
    face->color = SALMON;
    face->raycastTarget = true;
    auto* retry = retryObject->AddComponent<Engine::Button>();
    retry->name = BUTTON_OFFLINE_RETRY;
    GameObject* icon = Placed(r, retryObject, "Icon", {0, 0.5f}, {82, 82}, {75, 0});
    auto* iconImage = icon->AddComponent<Engine::Image>();
    iconImage->sprite = "icon_restart";
    iconImage->color = CARD;
    GameObject* caption = r.CreateObject("Text", retryObject);
    caption->AddComponent<Engine::RectTransform>()->Stretch(120, 0, 20, 0);
    Words(caption, text.Retry, 52, CARD, true)->wrap = false;

    root->AddComponent<OfflinePopUp>()->Wire(retry);
    root->AddComponent<OfflineController>();
    return root;
}

} // namespace

Engine::Storage::Result<OfflinePopUpText> LoadOfflinePopUpText(const std::filesystem::path& file) {
    using Result = Engine::Storage::Result<OfflinePopUpText>;
    auto data = Engine::Storage::ReadJson(file);
    if (!data) return Result::Fail(data.Error());
    if (!data.Value().is_object())
        return Result::Fail(file.string() + ": expected an object, got " + Engine::Storage::JsonKindName(data.Value()));
    OfflinePopUpText text;
    std::vector<std::string> errors;
    Engine::Storage::JsonFields fields(file.string(), data.Value(), errors);
    std::string notes;
    fields.String("Notes", notes);
    fields.String("Title", text.Title);
    fields.String("Message", text.Message);
    fields.String("Retry", text.Retry);
    fields.Finish();
    if (!errors.empty()) return Result::Fail(errors);
    return text;
}

Engine::ObjectTemplate OfflinePopUpTemplate(const OfflinePopUpText& text) {
    return {"OfflinePopUp", [text](Runtime& r) { return Build(r, text); }};
}

} // namespace NuvraGameKit::Offline
