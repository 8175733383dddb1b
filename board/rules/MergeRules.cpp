// The merge rule and its per-pair lookup.
#include "board/rules/MergeRules.h"

#include <algorithm>

bool RuleMatches(const Merge& rule, BlockType other, BlockType sliding) {
    const auto& kinds = rule.Blocks;
    auto i = std::find(kinds.begin(), kinds.end(), other);
    auto j = std::find(kinds.begin(), kinds.end(), sliding);
    return i != kinds.end() && kinds.size() == 2 && j != kinds.end() && i != j;
}

const Merge* FirstMatchingRule(std::span<const Merge> table, BlockType other, BlockType sliding) {
    for (const Merge& rule : table) {
        if (RuleMatches(rule, other, sliding)) return &rule;
    }
    return nullptr;
}

MergeLookup::MergeLookup(std::span<const Merge> table) {
    for (int o = 0; o < BLOCK_TYPE_COUNT; ++o) {
        for (int s = 0; s < BLOCK_TYPE_COUNT; ++s) {
            const Merge* rule = FirstMatchingRule(table, static_cast<BlockType>(o), static_cast<BlockType>(s));
            if (!rule) continue;
            auto r = static_cast<int32_t>(rule->Result);
            // A result outside the enumeration has no template; the table loader rejects it, and
            // here it simply counts as no rule.
            if (r >= 0 && r < BLOCK_TYPE_COUNT) _result[static_cast<size_t>(o)][static_cast<size_t>(s)] = static_cast<int8_t>(r);
        }
    }
}
