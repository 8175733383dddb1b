// Instantiation of object templates.
#include "platform/engine/Template.h"

#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"

namespace Engine {

GameObject* Instantiate(const ObjectTemplate& tmpl, Vector3 position, Vector3 euler, Transform* parent) {
    Runtime* r = Runtime::Current();
    if (!r || !tmpl.IsValid()) {
        Log::Error("Instantiate: the template '" + tmpl.name + "' is empty; nothing was created");
        return nullptr;
    }
    // The root is placed before EndBuild, so components wake at their final place. EndBuild must
    // also run when the factory returns null, to close the bracket.
    r->BeginBuild();
    GameObject* root = tmpl.build(*r);
    if (root) {
        // Parent first: position and angles are world values that a later change of parent could
        // disturb.
        if (parent) root->transform().SetParent(parent, false);
        root->transform().SetPosition(position);
        root->transform().SetEulerAngles(euler);
    }
    r->EndBuild();
    return root;
}

} // namespace Engine
