// An opacity group: sets the opacity of everything drawn under its object, as a whole.
#pragma once

#include "platform/engine/Object.h"

namespace Engine {

// The drawn opacity of a node is the product of the alphas of the groups on its path to the
// root. Screen layers carry one each, so a layer fades in and out as one piece.
class OpacityGroup : public Component {
public:
    float alpha = 1.0f;  // 0 (invisible) to 1 (opaque)
};

} // namespace Engine
