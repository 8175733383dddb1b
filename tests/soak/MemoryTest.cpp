// Memory stays flat from level to level over a long run: nothing the game keeps per level
// (records, call logs, reports, per-level keys, objects kept across reloads) grows without bound.
#include <algorithm>
#include <cstdio>

#include "platform/engine/BoundedHistory.h"
#include "tests/soak/SoakFixture.h"

namespace {

// The in-memory histories (calls, records, reports) are bounded: kept this small, each is full
// well within the warm-up, so what still grows afterwards grows without bound.
constexpr size_t SMALL_HISTORY = 16;
// Level starts measured after the warm-up: levels differ in size, so the trend needs a span.
constexpr int MEASURED_LEVELS = 60;

// The least-squares slope of the heap in use over the measured level starts, in bytes per level.
double GrowthPerLevel(const std::vector<double>& heap) {
    double n = static_cast<double>(heap.size()), meanX = (n - 1) / 2, meanY = 0;
    for (double h : heap) meanY += h / n;
    double covariance = 0, variance = 0;
    for (size_t i = 0; i < heap.size(); ++i) {
        double dx = static_cast<double>(i) - meanX;
        covariance += dx * (heap[i] - meanY);
        variance += dx * dx;
    }
    return covariance / variance;
}

TEST_F(SoakTest, MemoryStaysFlatFromLevelToLevel) {
    std::vector<double> heap;
    size_t kept = Engine::SetHistoryCapacity(SMALL_HISTORY);
    Play(std::max(LevelsToPlay(), WARM_UP_LEVELS + MEASURED_LEVELS), &heap);
    Engine::SetHistoryCapacity(kept);
    ASSERT_GE(heap.size(), static_cast<size_t>(MEASURED_LEVELS));
    double perLevel = GrowthPerLevel(heap);
    std::printf("memory: %.0f bytes per level over %zu levels, from %.0f to %.0f bytes\n", perLevel, heap.size(),
                heap.front(), heap.back());
    EXPECT_LT(perLevel, MAX_BYTES_PER_LEVEL) << "the heap in use grew by " << perLevel << " bytes per level over "
                                             << heap.size() << " levels";
}

} // namespace
