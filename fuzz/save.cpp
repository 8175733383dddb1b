// Fuzzes the save file reader: a save that loads writes back its own compact form, which loads
// to the same record and writes the same bytes again; one that does not load leaves the file.
#include "fuzz/FuzzSupport.h"
#include "game/SaveData.h"
#include "platform/storage/Storage.h"

namespace {

std::string Bytes(const std::filesystem::path& file) {
    auto text = Engine::Storage::ReadFile(file);
    if (!text) Fuzz::Fail(text.Error());
    return text.Value();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Quiet();
    std::string_view input = Fuzz::Text(data, size);
    std::filesystem::path file = Fuzz::WriteScratch("save/game.json", input);
    FileDataHandler handler((Fuzz::Scratch() / "save").string(), "game.json");

    std::optional<GameData> loaded = handler.Load<GameData>();
    if (!loaded) {
        FUZZ_CHECK(Bytes(file) == input, "a save that did not load was changed");
        return 0;
    }
    handler.Save(*loaded);
    const std::string written = Bytes(file);
    const std::string expected =
        "{\"Level\":" + std::to_string(loaded->Level) + ",\"Coins\":" + std::to_string(loaded->Coins) + "}";
    FUZZ_CHECK(written == expected, "the save was written as " + written);

    std::optional<GameData> again = handler.Load<GameData>();
    FUZZ_CHECK(again && again->Level == loaded->Level && again->Coins == loaded->Coins,
               "the written save does not load to the same record");
    handler.Save(*again);
    FUZZ_CHECK(Bytes(file) == written, "saving the same record twice gave different bytes");
    return 0;
}
