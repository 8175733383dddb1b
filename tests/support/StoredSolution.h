// The solution a shipped level file stores, for tests and benchmarks that play a level through.
#pragma once

#include <string>
#include <vector>

#include "board/level/LevelFile.h"
#include "composition/GameBootstrap.h"

// Empty when the level or the block templates can't be read.
inline std::vector<LevelSwipe> StoredSolution(const std::string& file) {
    auto dir = ShippedContentDir();
    auto templates = LoadBlockTemplates(dir / BLOCK_TEMPLATES_FILE);
    if (!templates) return {};
    auto level = LoadLevelFile(dir / "scenes" / file, *templates.Value);
    return level ? level.Value->Solution : std::vector<LevelSwipe>{};
}
