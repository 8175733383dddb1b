// Fuzzes the merge table reader: an accepted table holds known kinds only, written back and read
// again it is the same table, and the lookup built from it answers for every pair.
#include <nlohmann/json.hpp>

#include "board/level/MergeTableFile.h"
#include "board/rules/MergeRules.h"
#include "fuzz/FuzzSupport.h"

namespace {

// A kind counts as known when BlockTypeName has a name for it, which is also the name Write puts
// in its rows.
bool Known(BlockType kind) { return BlockTypeName(kind).has_value(); }

// Each name is dereferenced without a test, so the table must have passed the Known checks first;
// a kind without a name would be an empty optional here.
std::string Write(const std::vector<Merge>& table) {
    nlohmann::json rows = nlohmann::json::array();
    for (const Merge& rule : table) {
        nlohmann::json blocks = nlohmann::json::array();
        for (BlockType kind : rule.Blocks) blocks.push_back(std::string(*BlockTypeName(kind)));
        rows.push_back({{"Blocks", blocks}, {"Result", std::string(*BlockTypeName(rule.Result))}});
    }
    return nlohmann::json{{"Merge", rows}}.dump();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Quiet();
    const std::string file = "MergeSettings.json";
    auto table = ParseMergeTable(Fuzz::Text(data, size), file);
    if (!table) {
        Fuzz::CheckError(table.Error, file);
        return 0;
    }
    for (const Merge& rule : *table.Value) {
        FUZZ_CHECK(Known(rule.Result), "an unknown result kind");
        for (BlockType kind : rule.Blocks) FUZZ_CHECK(Known(kind), "an unknown block kind");
    }
    // The two tables compare element by element, so a rule that is lost, added or moved to another
    // place fails as well.
    auto again = ParseMergeTable(Write(*table.Value), file);
    FUZZ_CHECK(again && *again.Value == *table.Value, "the table does not survive being written back");
    MergeLookup lookup(*table.Value);
    // Each pair is asked in both orders, and each kind with itself. A pair without a result
    // passes; a result fails when its kind has no name.
    for (int a = 0; a < BLOCK_TYPE_COUNT; ++a) {
        for (int b = 0; b < BLOCK_TYPE_COUNT; ++b) {
            if (auto result = lookup.Find(static_cast<BlockType>(a), static_cast<BlockType>(b))) {
                FUZZ_CHECK(Known(*result), "the lookup gives an unknown kind");
            }
        }
    }
    return 0;
}
