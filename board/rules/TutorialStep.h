// One step of a level's tutorial: which blocks may be swiped, and which way.
#pragma once

#include <vector>

#include "board/SwipeDirection.h"
#include "platform/engine/Math.h"

struct TutorialStep {
    // The own positions (world x, world z; z is kept in Vector2::y) of the blocks the step lets
    // the player swipe. A block is named by its anchor, not by the touched cell.
    std::vector<Engine::Vector2> SwipePositions;
    ::SwipeDirection SwipeDirection = ::SwipeDirection::LEFT;
    bool operator==(const TutorialStep&) const = default;
};
