// The registry's accessors with no registry: a loud error naming the accessor, never a read
// through nothing, also for a level-scene object that reads it while the main scene reloads.
#include "GameFixture.h"
#include "game/Dependencies.h"
#include "presentation/ui/GameUI.h"

namespace {

struct Accessor {
    const char* name;
    void (*read)();
};

void PrintTo(const Accessor& a, std::ostream* os) { *os << a.name; }

class NoRegistryTest : public ::testing::TestWithParam<Accessor> {};

TEST_P(NoRegistryTest, ThrowsNamingTheAccessor) {
    Engine::Runtime runtime;  // nothing loaded: no registry
    ASSERT_EQ(Dependencies::Instance(), nullptr);
    try {
        GetParam().read();
        FAIL() << "no error";
    } catch (const MissingServiceError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Dependencies." + std::string(GetParam().name) + ": there is no service registry", 0), 0u)
            << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Accessors, NoRegistryTest,
    ::testing::Values(Accessor{"GameManager", [] { Dependencies::GameManager(); }},
                      Accessor{"InputManager", [] { Dependencies::InputManager(); }},
                      Accessor{"DataPersistenceManager", [] { Dependencies::DataPersistenceManager(); }},
                      Accessor{"LevelManager", [] { Dependencies::LevelManager(); }},
                      Accessor{"ParticleManager", [] { Dependencies::ParticleManager(); }},
                      Accessor{"UI", [] { Dependencies::UI(); }},
                      Accessor{"CameraController", [] { Dependencies::CameraController(); }},
                      Accessor{"GameSettings", [] { Dependencies::GameSettings(); }},
                      Accessor{"MergeSettings", [] { Dependencies::MergeSettings(); }},
                      Accessor{"PerformanceSettings", [] { Dependencies::PerformanceSettings(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A level-scene component that reads the registry as it goes.
class ReadsSettingsOnDestroy : public Engine::Component {
public:
    void OnDestroy() override { *duration = Dependencies::GameSettings().BlockMoveDuration; }
    float* duration = nullptr;
};

TEST_F(GameTest, ALevelObjectReadingTheRegistryDuringAReloadIsReportedAndPlayGoesOn) {
    Boot();
    UntilPlay();
    float duration = -1;
    auto* reader = Grid()->gameObject().AddComponent<ReadsSettingsOnDestroy>();
    reader->duration = &duration;
    driver.Frame();  // it wakes
    std::vector<std::string> errors;
    int sink = Engine::Log::AddSink([&](Engine::LogLevel level, std::string_view text) {
        if (level == Engine::LogLevel::Error) errors.emplace_back(text);
    });
    Game().RetryLevel();
    driver.AdvanceSeconds(0.1);  // the reload
    UntilPlay();
    Engine::Log::RemoveSink(sink);
    if (duration < 0) {
        // The registry went first: the read is an error that names it, not a crash.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("Dependencies.GameSettings: there is no service registry"), std::string::npos) << errors[0];
    } else {
        EXPECT_TRUE(errors.empty());
    }
    EXPECT_EQ(Game().CurrentLevelIndex().Value(), 0);
}

} // namespace
