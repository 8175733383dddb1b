// Level scene paths, count and names.
#include "game/SceneUtils.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/engine/Engine.h"

// Picks the level scenes out of the build's scene list by matching each path against one pattern;
// the sorted paths, the scene names and the level count all come from that filtered list. The
// count is kept once it is above zero, while a level's name is formed from its number alone, with
// no look at the build.
const std::regex SceneUtils::LevelRegex(R"(/Level_(\d\d)\.scene$)");

std::vector<std::string> SceneUtils::GetScenePaths() {
    std::vector<std::string> paths;
    int count = Engine::SceneManager::sceneCountInBuildSettings();
    for (int i = 0; i < count; ++i) {
        std::string path = Engine::SceneManager::GetScenePathByBuildIndex(i);
        if (std::regex_search(path, LevelRegex)) paths.push_back(path);
    }
    // Two-digit numbers make text order match number order within a folder: Level_02 comes before
    // Level_10.
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::vector<std::string> SceneUtils::GetSceneNames() {
    std::vector<std::string> names;
    for (const auto& p : GetScenePaths()) names.push_back(std::filesystem::path(p).stem().string());
    return names;
}

int SceneUtils::GetTotalLevelCount() {
    if (TOTAL_LEVELS == 0) {
        TOTAL_LEVELS = static_cast<int>(GetScenePaths().size());
        Engine::Log::Info("Total Levels: " + std::to_string(TOTAL_LEVELS));
    }
    return TOTAL_LEVELS;
}

std::string SceneUtils::GetLevelName(int level) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "Level_%02d", level);
    return buffer;
}
