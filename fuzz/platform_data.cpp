// Fuzzes the platform data files (the haptics and the analytics configuration) with the same
// bytes: each is accepted with usable values or rejected naming its file.
#include <cmath>

#include "fuzz/FuzzSupport.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/haptics/HapticsLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Quiet();
    std::string_view bytes = Fuzz::Text(data, size);

    std::filesystem::path hapticsFile = Fuzz::WriteScratch("platform/haptics.json", bytes);
    auto haptics = Engine::Haptics::LoadConfig(hapticsFile);
    if (!haptics) {
        Fuzz::CheckError(haptics.Error(), hapticsFile.string());
    } else {
        for (float duration : haptics.Value().PresetDurations) {
            FUZZ_CHECK(std::isfinite(duration) && duration >= 0, "a preset duration that is not a length of time");
        }
    }

    std::filesystem::path analyticsFile = Fuzz::WriteScratch("platform/analytics.json", bytes);
    auto analytics = Engine::Analytics::LoadConfig(analyticsFile);
    if (!analytics) {
        Fuzz::CheckError(analytics.Error(), analyticsFile.string());
    } else {
        double delay = analytics.Value().CheckDelaySeconds;
        FUZZ_CHECK(std::isfinite(delay) && delay >= 0, "a check delay that is not a length of time");
    }
    return 0;
}
