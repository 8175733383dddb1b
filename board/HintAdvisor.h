// The next move of a shortest win from the board as it stands, worked out by the level
// solver over the same swipe rules the grid plays by.
#pragma once

#include "board/SwipeDirection.h"
#include "platform/engine/Math.h"

class GridManager;

struct Hint {
    enum class Kind {
        MOVE,        // swipe the block at `block` towards `direction`
        UNWINNABLE,  // no sequence of swipes wins any more (an irreversible merge was made)
        WON,         // the board already matches the order
        NOT_FOUND,   // the search gave up before finding an answer
    };
    Kind kind = Kind::NOT_FOUND;
    Engine::Vector2 block;  // the block's own position (world x, z)
    SwipeDirection direction = SwipeDirection::LEFT;
};

// `movesCount` decides which tutorial steps are still in force.
Hint AdviseNextMove(const GridManager& grid, int movesCount);
