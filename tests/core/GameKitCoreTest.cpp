// The launch counter: one count per app start, kept on disk across starts.
#include "core/GameKitCore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/engine/Engine.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/storage/Storage.h"

using NuvraGameKit::Core::GameKitCore;

namespace {

// Each launch is a fresh runtime and a store reopened from the file, as after an app restart.
class LaunchCounterTest : public testing::Test {
protected:
    void SetUp() override {
        Engine::Log::SetEcho(false);
        folder = std::filesystem::temp_directory_path() /
                 ("core-launches-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        Engine::Storage::SetPersistentDataPath(folder);
        Engine::Prefs::Store::ResetShared();
    }
    void TearDown() override {
        Engine::Prefs::Store::ResetShared();
        Engine::Storage::ClearPersistentDataPath();
        std::filesystem::remove_all(folder);
    }

    // Runs one app start with `copies` GameKitCore objects for a few frames and a scene reload;
    // returns the count that the instance reads at the end.
    int Launch(int copies = 1) {
        int count = -1;
        {
            Engine::Runtime runtime;
            Engine::HeadlessBackend backend(runtime);
            runtime.SetBuildScenes({"scenes/GameScene.scene"});
            runtime.SetSceneBuilder([copies](Engine::Runtime& r, const Engine::Scene&) {
                for (int i = 0; i < copies; ++i) r.CreateObject("kit")->AddComponent<GameKitCore>();
                return true;
            });
            runtime.LoadScene("GameScene");
            backend.Advance(3);
            runtime.LoadScene("GameScene");
            backend.Advance(3);
            if (GameKitCore::Instance()) count = GameKitCore::Instance()->GetAppLaunches();
        }
        Engine::Prefs::Store::ResetShared();
        return count;
    }

    std::filesystem::path folder;
};

TEST_F(LaunchCounterTest, CountsOncePerLaunchAndSurvivesRestarts) {
    EXPECT_EQ(Launch(), 1) << "an empty store reads 0, so the first launch stores 1";
    EXPECT_EQ(Launch(), 2);
    EXPECT_EQ(Launch(), 3);
    EXPECT_EQ(Engine::Prefs::Store::Shared().GetInt(GameKitCore::APP_LAUNCHES), 3);
}

TEST_F(LaunchCounterTest, ADuplicateKitDoesNotCountTwice) {
    EXPECT_EQ(Launch(2), 1);
}

struct StoredCount {
    const char* name;
    long long stored;
    int after;
};

void PrintTo(const StoredCount& c, std::ostream* os) { *os << c.name; }

class StoredCountTest : public LaunchCounterTest, public testing::WithParamInterface<StoredCount> {};

// The count goes on from what the store holds and stops at the largest 32-bit value rather
// than overflowing into a negative count.
TEST_P(StoredCountTest, ContinuesFromTheStoredCount) {
    std::ofstream(folder / std::string(Engine::Prefs::FILE_NAME))
        << R"({"APP_LAUNCHES": )" << GetParam().stored << "}";
    EXPECT_EQ(Launch(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Counts, StoredCountTest,
                         testing::Values(StoredCount{"Some", 41, 42},
                                         StoredCount{"OneBelowTheLargest", 2147483646, 2147483647},
                                         StoredCount{"TheLargest", 2147483647, 2147483647}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
