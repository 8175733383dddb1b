// Fuzzes the particle effect reader: every error line names the file, and an accepted effect
// builds its object tree in a headless runtime.
#include "fuzz/FuzzSupport.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/engine/Engine.h"
#include "platform/particles/ParticleTemplate.h"
#include "platform/storage/Storage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Quiet();
    const std::string file = "particles/merge.json";
    auto json = Engine::Storage::ParseJson(Fuzz::Text(data, size), file);
    if (!json) {
        Fuzz::CheckError(json.Error(), file);
        return 0;
    }
    auto effect = Engine::ParseParticleEffect(json.Value(), file);
    if (!effect) {
        Fuzz::CheckError(effect.Error(), file);
        return 0;
    }
    Engine::Runtime runtime;
    Engine::HeadlessBackend backend(runtime);
    Engine::GameObject* root = Engine::Instantiate(Engine::ParticleEffectTemplate(effect.Value()), {}, {}, nullptr);
    FUZZ_CHECK(root != nullptr, "an accepted effect builds no object");
    backend.Advance(2);
    runtime.Shutdown();
    return 0;
}
