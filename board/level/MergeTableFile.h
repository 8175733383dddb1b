// The merge table file, content/settings/MergeSettings.json:
//   {"Merge": [{"Blocks": ["HOSSOMAKI_RICE", "HOSSOMAKI_SALMON"], "Result": "HOSSOMAKI_WITH_SALMON"}, ...]}
// Rows in table order (the first matching rule wins). Every kind must be a known name; a rule
// whose Blocks is not two different kinds is kept, as it simply never matches.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "board/Merge.h"
#include "board/level/LoadResult.h"

inline constexpr std::string_view MERGE_TABLE_FILE = "settings/MergeSettings.json";

LoadResult<std::vector<Merge>> ParseMergeTable(std::string_view text, std::string_view fileName);
LoadResult<std::vector<Merge>> LoadMergeTable(const std::filesystem::path& file);
