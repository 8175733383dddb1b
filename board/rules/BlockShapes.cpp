// The shapes of the shipped block templates, for code that runs without the template file.
#include "board/rules/BlockShapes.h"

#include <string_view>

BlockShapes StandardBlockShapes() {
    BlockShapes shapes;
    for (int k = 0; k < BLOCK_TYPE_COUNT; ++k) {
        std::string_view name = BLOCK_TYPE_NAMES[static_cast<size_t>(k)];
        BlockShape& s = shapes[static_cast<size_t>(k)];
        s.Cells.push_back({0, 0});
        if (name.ends_with("_HORIZONTAL")) s.Cells.push_back({1, 0});
        if (name.ends_with("_VERTICAL")) s.Cells.push_back({0, 1});
    }
    return shapes;
}
