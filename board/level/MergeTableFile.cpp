// Loading and checking the merge table file.
#include "board/level/MergeTableFile.h"

#include "board/level/JsonFile.h"

namespace {

BlockType ReadKind(const nlohmann::json& v, const std::string& place) {
    std::string name = ReadString(v, place);
    auto kind = ParseBlockType(name);
    if (!kind) throw DataError{place, "unknown kind " + Engine::Storage::Quoted(name)};
    return *kind;
}

// Rows are appended in file order, which keeps their precedence. The first bad entry throws
// DataError and abandons the table, so a caller gets all rows or none. Only rows are held to a
// fixed member list; other members at the top level of the document are not rejected.
std::vector<Merge> ReadTable(const nlohmann::json& doc) {
    ExpectObject(doc, "the document");
    std::vector<Merge> table;
    const nlohmann::json* list = OptionalMember(doc, "Merge");
    if (!list) return table;  // a record the data leaves out keeps its default: an empty table
    ExpectArray(*list, "Merge");
    for (std::size_t i = 0; i < list->size(); ++i) {
        const std::string place = Index("Merge", i);
        const nlohmann::json& row = (*list)[i];
        ExpectObject(row, place);
        ExpectOnlyMembers(row, {"Blocks", "Result"}, place);
        Merge m;
        const nlohmann::json& blocks = Member(row, "Blocks", place);
        ExpectArray(blocks, Join(place, "Blocks"));
        // Blocks may hold any number of kinds, repeats included, but each name must be known. The
        // place carries the element's index, so an error points at the one bad name.
        for (std::size_t b = 0; b < blocks.size(); ++b) m.Blocks.push_back(ReadKind(blocks[b], Index(Join(place, "Blocks"), b)));
        m.Result = ReadKind(Member(row, "Result", place), Join(place, "Result"));
        table.push_back(std::move(m));
    }
    return table;
}

}  // namespace

// Turns a DataError thrown anywhere in ReadTable into a failed result that puts the file name
// before the place. A ParseJson error is passed on unchanged.
LoadResult<std::vector<Merge>> ParseMergeTable(std::string_view text, std::string_view fileName) {
    auto doc = ParseJson(text, fileName);
    if (!doc) return LoadResult<std::vector<Merge>>::Fail(doc.Error);
    try {
        return LoadResult<std::vector<Merge>>::Ok(ReadTable(*doc.Value));
    } catch (const DataError& e) {
        return LoadResult<std::vector<Merge>>::Fail(Engine::Storage::Printable(fileName) + ": " + e.Place + ": " + e.What);
    }
}

// A read failure returns before any parsing, with ReadTextFile's own error.
LoadResult<std::vector<Merge>> LoadMergeTable(const std::filesystem::path& file) {
    auto text = ReadTextFile(file);
    if (!text) return LoadResult<std::vector<Merge>>::Fail(text.Error);
    return ParseMergeTable(*text.Value, file.string());
}
