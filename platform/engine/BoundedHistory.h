// Appending to an in-memory history that must not grow for the whole run: past its capacity the
// oldest half is dropped, so a long session keeps a flat footprint at an amortised constant cost.
#pragma once

#include <atomic>
#include <cstddef>
#include <utility>
#include <vector>

namespace Engine {

// How many entries the histories of the platform stand-ins keep (calls, records, reports).
inline constexpr size_t HISTORY_CAPACITY = 1024;

namespace Detail {
inline std::atomic<size_t>& HistoryCapacitySetting() {
    static std::atomic<size_t> capacity{HISTORY_CAPACITY};
    return capacity;
}
} // namespace Detail

// The capacity every history uses from now on: HISTORY_CAPACITY unless set.
inline size_t HistoryCapacity() { return Detail::HistoryCapacitySetting().load(std::memory_order_relaxed); }

// Sets the capacity of every history for the appends that follow and returns the one before. A
// soak keeps it small so that every history is full within a short run, and what is left to
// grow is what grows without bound.
inline size_t SetHistoryCapacity(size_t capacity) {
    return Detail::HistoryCapacitySetting().exchange(capacity, std::memory_order_relaxed);
}

// Appends `item`; when `history` already holds `capacity` entries, the oldest go first, leaving
// half of `capacity`.
template <class T>
void AppendBounded(std::vector<T>& history, T item, size_t capacity = HistoryCapacity()) {
    if (capacity == 0) return;
    if (history.size() >= capacity) {
        history.erase(history.begin(), history.begin() + static_cast<std::ptrdiff_t>(history.size() - capacity / 2));
    }
    history.push_back(std::move(item));
}

} // namespace Engine
