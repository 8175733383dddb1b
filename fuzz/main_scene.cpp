// Fuzzes the main scene file reader (particle entries and the environment's values) over a
// content folder holding the shipped particle effects: every error line names the scene file,
// and an accepted file gives whole particle entries.
#include "fuzz/FuzzSupport.h"
#include "composition/GameSceneBuilder.h"

namespace {

// A content folder of our own with the shipped particle effects, made once.
const std::filesystem::path& Content() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path content = Fuzz::Scratch() / "content";
        std::error_code ec;
        std::filesystem::create_directories(content / "scenes", ec);
        std::filesystem::copy(Fuzz::ContentFolder() / "particles", content / "particles",
                              std::filesystem::copy_options::recursive, ec);
        if (ec) Fuzz::Fail("cannot copy the particle effects: " + ec.message());
        return content;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Quiet();
    const std::filesystem::path& content = Content();
    std::filesystem::path file = Fuzz::WriteScratch("content/scenes/GameScene.scene", Fuzz::Text(data, size));
    MainSceneData scene;
    std::vector<std::string> errors = LoadMainScene(content, scene);
    // Each error names the scene file, or the particle effect file it names.
    for (const std::string& error : errors) Fuzz::CheckError(error, content.string());
    if (!errors.empty()) return 0;
    for (const ParticleData& particle : scene.particles) {
        FUZZ_CHECK(particle.Amount >= 1 && particle.Amount <= 64, "a particle pool size out of range");
    }
    return 0;
}
