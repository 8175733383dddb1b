// Fuzzes the ad network's data file (content/platform/ads.json): it is accepted with usable
// values (rates that are shares, delays that are lengths of time) or rejected naming its file.
#include <cmath>

#include "fuzz/FuzzSupport.h"
#include "platform/ads_sdk/AdsTypes.h"

namespace {

bool Share(double rate) { return std::isfinite(rate) && rate >= 0 && rate <= 1; }
bool Length(double seconds) { return std::isfinite(seconds) && seconds >= 0; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Quiet();
    std::filesystem::path file = Fuzz::WriteScratch("platform/ads.json", Fuzz::Text(data, size));
    auto config = Engine::Ads::LoadConfig(file);
    if (!config) {
        Fuzz::CheckError(config.Error(), file.string());
        return 0;
    }
    const Engine::Ads::Config& c = config.Value();
    FUZZ_CHECK(Length(c.InitDelaySeconds) && Length(c.AutoCloseSeconds) && Length(c.CloseButtonSeconds),
               "a delay that is not a length of time");
    for (const Engine::Ads::FormatConfig& f : c.Formats) {
        FUZZ_CHECK(Share(f.FillRate) && Share(f.ShowFailRate), "a rate that is not a share");
        FUZZ_CHECK(Length(f.LoadLatencySeconds), "a load latency that is not a length of time");
        FUZZ_CHECK(Length(f.RewardSettings.AfterSeconds) && Length(f.RewardSettings.DelaySeconds),
                   "a reward time that is not a length of time");
    }
    return 0;
}
