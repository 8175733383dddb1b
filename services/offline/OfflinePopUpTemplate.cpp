// Loading of the offline pop-up's template file and the object tree it builds.
#include "services/offline/OfflinePopUpTemplate.h"

#include "platform/engine/Engine.h"
#include "platform/storage/JsonFields.h"
#include "platform/storage/Storage.h"
#include "services/kit/KitScreen.h"
#include "services/offline/OfflineKit.h"

namespace NuvraGameKit::Offline {

namespace {

using Engine::GameObject;
using Engine::Runtime;
using namespace KitScreen;

// Turns the pop-up's words into a template and builds its object tree on demand.
// LoadOfflinePopUpText fills the text from a file, OfflinePopUpTemplate wraps that text in a
// builder, and Build creates the layer, backdrop, card and button when the builder runs. The root
// also gets the two components that handle retry and layer order.
GameObject* Build(Runtime& r, const OfflinePopUpText& text) {
    GameObject* root = Layer(r, "OfflinePopUp");
    GameObject* backdrop = r.CreateObject("Backdrop", root);
    backdrop->AddComponent<Engine::RectTransform>();
    Fill(backdrop, BACKDROP, "", true);  // every press under the pop-up lands here, not on the board

    GameObject* card = Placed(r, root, "Card", {0.5f, 0.5f}, {880, 760});
    Fill(card, CARD, "panel", true);
    // Measured down from the top of the 760-high card, the title covers 55 to 205, the message 210
    // to 470 and the button 545 to 695, so longer boxes would soon overlap.
    Words(Placed(r, card, "Title", {0.5f, 1}, {780, 150}, {0, -130}), text.Title, 88, INK, true);
    Words(Placed(r, card, "Message", {0.5f, 1}, {760, 260}, {0, -340}), text.Message, 46, SOFT_INK, false);
    Engine::Button* retry =
        PillButton(r, card, BUTTON_OFFLINE_RETRY, text.Retry, {0.5f, 0}, {520, 150}, {0, 140}, SALMON, "icon_restart");

    root->AddComponent<OfflinePopUp>()->Wire(retry);
    root->AddComponent<OfflineController>();
    return root;
}

} // namespace

Engine::Storage::Result<OfflinePopUpText> LoadOfflinePopUpText(const std::filesystem::path& file) {
    return Engine::Storage::LoadFieldsFile<OfflinePopUpText>(
        file, [](Engine::Storage::JsonFields& fields, std::vector<std::string>&, OfflinePopUpText& text) {
            std::string notes;
            // Read only so that the file may carry this member; the value is discarded.
            fields.String("Notes", notes);
            fields.StringUpTo("Title", MAX_TITLE_BYTES, text.Title);
            fields.StringUpTo("Message", MAX_MESSAGE_BYTES, text.Message);
            fields.StringUpTo("Retry", MAX_BUTTON_BYTES, text.Retry);
        });
}

Engine::ObjectTemplate OfflinePopUpTemplate(const OfflinePopUpText& text) {
    // The text is captured by copy, since the builder can run long after the caller's argument is
    // gone.
    return {"OfflinePopUp", [text](Runtime& r) { return Build(r, text); }};
}

} // namespace NuvraGameKit::Offline
