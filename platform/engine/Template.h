// Object templates: factories that build an object tree, copied into the scene by Instantiate.
#pragma once

#include <functional>
#include <string>

#include "platform/engine/Object.h"

namespace Engine {

class Runtime;

struct ObjectTemplate {
    std::string name;
    // Builds the tree with its root at the origin and returns the root.
    std::function<GameObject*(Runtime&)> build;
    bool IsValid() const { return static_cast<bool>(build); }
};

// Builds a copy of the template at a world position and rotation under a parent (or at the
// root); Awake of its components runs once the whole tree exists. Returns the new root, or
// nullptr (with an error line) for an empty template.
GameObject* Instantiate(const ObjectTemplate& tmpl, Vector3 position, Vector3 euler, Transform* parent);

} // namespace Engine
