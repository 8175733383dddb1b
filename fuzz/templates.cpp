// Fuzzes the block template reader: an accepted file gives every kind an anchored shape of
// distinct cells, and a shipped level reads against it without harm; a rejected one names the file.
#include <set>
#include <utility>

#include "board/level/LevelFile.h"
#include "board/level/TemplateFile.h"
#include "fuzz/FuzzSupport.h"
#include "platform/storage/Storage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Quiet();
    const std::string file = "BlockTemplates.json";
    auto templates = ParseBlockTemplates(Fuzz::Text(data, size), file);
    if (!templates) {
        Fuzz::CheckError(templates.Error, file);
        return 0;
    }
    for (const BlockShape& shape : templates.Value->Shapes) {
        FUZZ_CHECK(shape.AnchorIndex() >= 0, "a shape without its anchor cell");
        std::set<std::pair<int, int>> cells;
        for (const CellOffset& cell : shape.Cells) {
            FUZZ_CHECK(cells.insert({cell.dx, cell.dz}).second, "a shape with a repeated cell");
        }
    }
    static const std::string levelText = [] {
        auto text = Engine::Storage::ReadFile(Fuzz::ContentFolder() / "scenes" / "Level_05.scene");
        if (!text) Fuzz::Fail(text.Error());
        return text.Value();
    }();
    auto level = ParseLevel(levelText, "Level_05.scene", *templates.Value);
    if (!level) Fuzz::CheckError(level.Error, "Level_05.scene");
    return 0;
}
