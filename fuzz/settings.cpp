// Fuzzes every settings record's reader with the same bytes: each record is accepted with no
// error, or rejected with error lines that all name its file.
#include "fuzz/FuzzSupport.h"
#include "game/settings/SettingsLoader.h"

namespace {

template <class T>
void LoadAs(std::string_view bytes) {
    std::filesystem::path file = Fuzz::WriteScratch("settings/" + std::string(SettingsName<T>()) + ".json", bytes);
    SettingsLoad<T> load = LoadSettings<T>(file);
    if (load.Ok()) {
        FUZZ_CHECK(load.Errors.empty(), "an accepted record with errors");
        return;
    }
    FUZZ_CHECK(!load.Errors.empty(), "a rejected record without an error");
    for (const std::string& error : load.Errors) Fuzz::CheckError(error, file.string());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Quiet();
    std::string_view bytes = Fuzz::Text(data, size);
    LoadAs<GameSettings>(bytes);
    LoadAs<DebugSettings>(bytes);
    LoadAs<LevelSettings>(bytes);
    LoadAs<SceneSettings>(bytes);
    LoadAs<ColorSettings>(bytes);
    LoadAs<MergeSettings>(bytes);
    LoadAs<PerformanceSettings>(bytes);
    return 0;
}
