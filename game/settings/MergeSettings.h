// The merge table: which two block kinds combine into which. The first matching rule wins.
#pragma once

#include <vector>

#include "board/Merge.h"

struct MergeSettings {
    std::vector<::Merge> Merge;

    bool operator==(const MergeSettings&) const = default;
};
