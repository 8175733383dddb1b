// The shipped templates and merge table, loaded once for the level tests.
#pragma once

#include <filesystem>
#include <gtest/gtest.h>

#include "board/level/MergeTableFile.h"
#include "board/level/TemplateFile.h"

// Reads the templates and the merge table from SUSHI_CONTENT_DIR on the first Get() and hands the
// same constant object to each later caller.
struct LevelContent {
    BlockTemplates Templates;
    std::vector<Merge> Merges;

    static const LevelContent& Get() {
        static const LevelContent content = [] {
            const std::filesystem::path dir = SUSHI_CONTENT_DIR;
            auto t = LoadBlockTemplates(dir / BLOCK_TEMPLATES_FILE);
            auto m = LoadMergeTable(dir / MERGE_TABLE_FILE);
            if (!t || !m) {
                // Counts against whichever test called Get() first; the load is not tried again,
                // so later tests get the default content.
                ADD_FAILURE() << t.Error << m.Error;
                return LevelContent{};
            }
            return LevelContent{*t.Value, *m.Value};
        }();
        return content;
    }
};

inline std::filesystem::path LevelFixture(const std::string& name) {
    return std::filesystem::path(SUSHI_TEST_FIXTURES) / "levels" / name;
}
