// Appending to an in-memory history that must not grow for the whole run: past its capacity the
// oldest half is dropped, so a long session keeps a flat footprint at an amortised constant cost.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace Engine {

// How many entries the histories of the platform stand-ins keep (calls, records, reports).
inline constexpr size_t HISTORY_CAPACITY = 1024;

// Appends `item`; when `history` already holds `capacity` entries, the oldest half goes first.
template <class T>
void AppendBounded(std::vector<T>& history, T item, size_t capacity = HISTORY_CAPACITY) {
    if (capacity == 0) return;
    if (history.size() >= capacity) {
        history.erase(history.begin(), history.begin() + static_cast<std::ptrdiff_t>(history.size() - capacity / 2));
    }
    history.push_back(std::move(item));
}

} // namespace Engine
