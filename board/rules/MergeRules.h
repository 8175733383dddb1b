// The merge rule: which rule of the merge table, if any, combines two blocks, and what into.
#pragma once

#include <array>
#include <optional>
#include <span>

#include "board/BlockType.h"
#include "board/Merge.h"

// Whether `rule` combines a block of kind `other` (the block run into) with one of kind
// `sliding`: both kinds are found in the rule's list at different first-occurrence indices and
// the list has exactly two elements. So a pair of the same kind never merges, even when a rule
// names that kind twice.
bool RuleMatches(const Merge& rule, BlockType other, BlockType sliding);

// The first rule of the table that matches, in table order; nullptr when none does.
const Merge* FirstMatchingRule(std::span<const Merge> table, BlockType other, BlockType sliding);

// The answer of FirstMatchingRule for every pair of kinds, worked out once from a table, so a
// swipe looks a pair up instead of scanning the table. Kinds outside the enumeration never merge.
class MergeLookup {
public:
    MergeLookup() = default;  // an empty table: nothing merges
    explicit MergeLookup(std::span<const Merge> table);

    std::optional<BlockType> Find(BlockType other, BlockType sliding) const {
        auto o = static_cast<int32_t>(other);
        auto s = static_cast<int32_t>(sliding);
        if (o < 0 || o >= BLOCK_TYPE_COUNT || s < 0 || s >= BLOCK_TYPE_COUNT) return std::nullopt;
        int8_t r = _result[static_cast<size_t>(o)][static_cast<size_t>(s)];
        if (r < 0) return std::nullopt;
        return static_cast<BlockType>(r);
    }

private:
    std::array<std::array<int8_t, BLOCK_TYPE_COUNT>, BLOCK_TYPE_COUNT> _result = MakeEmpty();
    static constexpr std::array<std::array<int8_t, BLOCK_TYPE_COUNT>, BLOCK_TYPE_COUNT> MakeEmpty() {
        std::array<std::array<int8_t, BLOCK_TYPE_COUNT>, BLOCK_TYPE_COUNT> a{};
        for (auto& row : a) row.fill(-1);
        return a;
    }
};
