// Fuzzes the kits' settings files (NuvraGameKitSettings.json and AdsKitSettings.json) with the
// same bytes: each loads, or fails with errors that name its file; a loaded version fits its limit.
#include "ads/AdsKitSettings.h"
#include "fuzz/FuzzSupport.h"
#include "platform/engine/Log.h"
#include "services/kit/NuvraGameKitSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Quiet();
    std::string_view bytes = Fuzz::Text(data, size);

    std::filesystem::path kitFile = Fuzz::WriteScratch("kit/settings/NuvraGameKitSettings.json", bytes);
    std::string error;
    auto kit = NuvraGameKit::NuvraGameKitSettings::Load(kitFile, error);
    if (!kit)
        Fuzz::CheckError(error, kitFile.string());
    else
        FUZZ_CHECK(kit->version.size() <= NuvraGameKit::NuvraGameKitSettings::MAX_VERSION_BYTES, "a version past its limit");

    std::filesystem::path adsFile = Fuzz::WriteScratch("kit/settings/AdsKitSettings.json", bytes);
    Engine::LogCapture log;
    NuvraGameKit::Ads::AdsKitSettings::SetResourceFolder(Fuzz::Scratch() / "kit");
    NuvraGameKit::Ads::AdsKitSettings* ads = NuvraGameKit::Ads::AdsKitSettings::Instance();
    FUZZ_CHECK(ads != nullptr || !log.Errors().empty(), "settings refused without a reason");
    for (const std::string& line : log.Errors()) Fuzz::CheckError(line, adsFile.string());
    return 0;
}
