// What the backend draws: sprites in the world. Game code never draws; it sets these fields.
#pragma once

#include <string>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace Engine {

// A picture lying flat on the board plane at the object's world position, turned by its world
// y rotation. `size` is the drawn size in world units (x along world x, y along world z) before
// the object's scale.
class SpriteRenderer final : public Component {
public:
    std::string sprite;
    Color color = Color::White();
    Vector2 size{1, 1};
    int sortingOrder = 0;
};

} // namespace Engine
