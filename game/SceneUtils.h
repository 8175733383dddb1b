// Counting the level scenes of the build and forming their names.
#pragma once

#include <regex>
#include <string>
#include <vector>

class SceneUtils {
public:
    // A level scene's path: a slash, "Level_", two digits (captured), a dot and the extension.
    static const std::regex LevelRegex;
    static constexpr const char* LevelFormat = "Level_{0:00}";
    // Counted once per run; 0 means not counted yet. Survives reloads of the main scene.
    static inline int TOTAL_LEVELS = 0;

    static std::vector<std::string> GetScenePaths();
    static std::vector<std::string> GetSceneNames();
    static int GetTotalLevelCount();
    // "Level_" and the one-based number with at least two digits: 7 -> Level_07, 100 -> Level_100.
    static std::string GetLevelName(int level);
};
