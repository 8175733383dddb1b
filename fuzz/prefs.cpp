// Fuzzes the preferences store's reader: an unreadable file is kept aside byte for byte and the
// store starts empty; a readable one keeps every value through a save and a reopen.
#include "fuzz/FuzzSupport.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/storage/Storage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Quiet();
    std::string_view input = Fuzz::Text(data, size);
    const std::filesystem::path folder = Fuzz::Scratch() / "prefs";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    Fuzz::WriteScratch("prefs/" + std::string(Engine::Prefs::FILE_NAME), input);

    Engine::Prefs::Store store(folder);
    std::filesystem::path aside = store.FilePath();
    aside += ".corrupt-1";
    if (Engine::Storage::FileExists(aside)) {
        auto kept = Engine::Storage::ReadFile(aside);
        FUZZ_CHECK(kept && kept.Value() == input, "the unreadable file was not kept as it was");
        FUZZ_CHECK(!Engine::Storage::FileExists(store.FilePath()), "the unreadable file is still in use");
        return 0;
    }

    // Accepted: the file is an object of 32-bit integers, which the store must hold exactly.
    nlohmann::json values = nlohmann::json::parse(input);
    for (auto it = values.begin(); it != values.end(); ++it) {
        FUZZ_CHECK(store.HasKey(it.key()) && store.GetInt(it.key()) == it.value().get<int64_t>(),
                   "the value of " + it.key() + " was not read");
    }
    FUZZ_CHECK(store.Save(), "the store could not be saved");
    auto first = Engine::Storage::ReadFile(store.FilePath());
    Engine::Prefs::Store reopened(folder);
    for (auto it = values.begin(); it != values.end(); ++it) {
        FUZZ_CHECK(reopened.GetInt(it.key()) == it.value().get<int64_t>(),
                   "the value of " + it.key() + " did not survive a save");
    }
    FUZZ_CHECK(reopened.Save(), "the reopened store could not be saved");
    auto second = Engine::Storage::ReadFile(store.FilePath());
    FUZZ_CHECK(first && second && first.Value() == second.Value(), "saving the same values twice gave different bytes");
    return 0;
}
