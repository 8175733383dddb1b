// Loading and checking the block template file.
#include "board/level/TemplateFile.h"

#include "board/level/JsonFile.h"

namespace {

// Fills shapes and sprites by kind value, so the order of entries in the file does not matter.
// Rejecting repeats here and gaps in the last loop leaves exactly one entry per kind.
BlockTemplates ReadTemplates(const nlohmann::json& doc) {
    ExpectObject(doc, "the document");
    ExpectOnlyMembers(doc, {"Templates"}, "the document");
    const nlohmann::json& list = Member(doc, "Templates", "the document");
    ExpectArray(list, "Templates");
    BlockTemplates t;
    std::array<bool, BLOCK_TYPE_COUNT> seen{};
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string place = Index("Templates", i);
        const nlohmann::json& entry = list[i];
        ExpectObject(entry, place);
        ExpectOnlyMembers(entry, {"Kind", "Cells", "Sprite"}, place);
        std::string name = ReadString(Member(entry, "Kind", place), Join(place, "Kind"));
        auto kind = ParseBlockType(name);
        if (!kind) throw DataError{Join(place, "Kind"), "unknown kind " + Engine::Storage::Quoted(name)};
        auto k = static_cast<size_t>(*kind);
        // Tested before anything is stored, so a repeated kind fails instead of replacing the
        // earlier template.
        if (seen[k]) throw DataError{Join(place, "Kind"), "a second template for " + name};
        seen[k] = true;

        const std::string cellsPlace = Join(place, "Cells");
        const nlohmann::json& cells = Member(entry, "Cells", place);
        ExpectArray(cells, cellsPlace);
        if (cells.empty()) throw DataError{cellsPlace, "a template has at least one cell"};
        // Board bytes keep a cell's index in the three bits above the kind (see
        // PackedKeys::Decode): index 7 shifted by 5 is 224 and fits, while index 8 would be 256,
        // past a byte.
        if (cells.size() > 8) throw DataError{cellsPlace, "a template has at most 8 cells"};
        BlockShape shape;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const std::string cellPlace = Index(cellsPlace, c);
            ExpectArray(cells[c], cellPlace);
            if (cells[c].size() != 2) throw DataError{cellPlace, "a cell is a pair [x, z]"};
            CellOffset o{ReadInt(cells[c][0], cellPlace), ReadInt(cells[c][1], cellPlace)};
            // A straight run of eight cells with the anchor at one end reaches offset 7, so the
            // bound admits every such run in either direction.
            if (o.dx < -7 || o.dx > 7 || o.dz < -7 || o.dz > 7) throw DataError{cellPlace, "offset out of range"};
            for (const CellOffset& other : shape.Cells) {
                if (other == o) throw DataError{cellPlace, "two cells at one offset"};
            }
            shape.Cells.push_back(o);
        }
        // Checked once all cells are in, because the anchor may stand anywhere in the list: [[1,
        // 0], [0, 0]] gives index 1 and passes, [[1, 0], [2, 0]] gives -1 and fails.
        if (shape.AnchorIndex() < 0) throw DataError{cellsPlace, "no cell at the anchor [0, 0]"};
        t.Shapes[k] = shape;

        std::string sprite = ReadString(Member(entry, "Sprite", place), Join(place, "Sprite"));
        if (sprite.empty()) throw DataError{Join(place, "Sprite"), "empty sprite name"};
        t.Sprites[k] = sprite;
    }
    // An empty list gets this far and fails here. Without this pass a kind left out would keep an
    // empty shape and sprite name. The error names the first missing kind by value.
    for (int k = 0; k < BLOCK_TYPE_COUNT; ++k) {
        if (!seen[static_cast<size_t>(k)]) {
            throw DataError{"Templates", "no template for " + std::string(BLOCK_TYPE_NAMES[static_cast<size_t>(k)])};
        }
    }
    return t;
}

}  // namespace

// The caller gets a complete set of templates or an error, never a partly filled one.
LoadResult<BlockTemplates> ParseBlockTemplates(std::string_view text, std::string_view fileName) {
    auto doc = ParseJson(text, fileName);
    if (!doc) return LoadResult<BlockTemplates>::Fail(doc.Error);
    try {
        return LoadResult<BlockTemplates>::Ok(ReadTemplates(*doc.Value));
    } catch (const DataError& e) {
        return LoadResult<BlockTemplates>::Fail(Engine::Storage::Printable(fileName) + ": " + e.Place + ": " + e.What);
    }
}

LoadResult<BlockTemplates> LoadBlockTemplates(const std::filesystem::path& file) {
    auto text = ReadTextFile(file);
    if (!text) return LoadResult<BlockTemplates>::Fail(text.Error);
    return ParseBlockTemplates(*text.Value, file.string());
}
