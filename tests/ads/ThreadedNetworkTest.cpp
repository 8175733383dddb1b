// The network as the window runs it: answers from its worker thread after real delays, handed to
// the main thread; and posts that come after the runtime has shut down are dropped.
#include <atomic>
#include <chrono>
#include <thread>

#include "AdsFixture.h"

namespace AdsTesting {
namespace {

Engine::Ads::Config WorkerConfig(double delay) {
    Engine::Ads::Config config;
    config.DeliveredOn = Engine::Ads::Delivery::WorkerThread;
    config.InitDelaySeconds = delay;
    for (Engine::Ads::Format f : Engine::Ads::ALL_FORMATS) {
        config.For(f).FillRate = 1.0;
        config.For(f).LoadLatencySeconds = delay;
    }
    config.For(Engine::Ads::Format::Rewarded).RewardSettings.When = Engine::Ads::RewardTiming::AfterClose;
    config.For(Engine::Ads::Format::Rewarded).RewardSettings.DelaySeconds = 0.01;
    return config;
}

// Runs frames until `done` holds, sleeping a little between them; false after many tries.
template <class Done>
bool FramesUntil(Engine::HeadlessBackend& backend, Done done) {
    for (int i = 0; i < 2000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        backend.Advance(1);
    }
    return done();
}

TEST_F(AdsTest, WorkerThreadAnswersReachTheStreamsOnTheMainThread) {
    config = WorkerConfig(0.01);
    sdk = Engine::Ads::Sdk::Create(config, folder.Path());
    Engine::Ads::Sdk::InstallShared(sdk);
    kit = runtime.CreateObject("AdsKit")->AddComponent<AdsKit>();
    const std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<int> offMain{0};
    int feed = AdStatusFeed.Add([&](const AdStatusNote&) {
        if (std::this_thread::get_id() != mainThread) ++offMain;
    });
    ASSERT_TRUE(FramesUntil(backend, [&] {
        auto units = kit->RewardedAds();
        return units && units->at("Test")->IsRewardLoaded();
    }));
    Recorder<RewardedAdStatus> show;
    show.Follow(kit->RewardedAds()->at("Test")->ShowRewardedVideo());
    ASSERT_TRUE(FramesUntil(backend, [&] { return show.Saw("AdOpening"); }));
    sdk->CloseShowing();
    ASSERT_TRUE(FramesUntil(backend, [&] { return show.Saw("complete"); }));
    AdStatusFeed.Remove(feed);
    EXPECT_EQ(offMain.load(), 0);
    auto* closed = dynamic_cast<const RewardedAdStatus::AdClosed*>(show.statuses.back().get());
    ASSERT_NE(closed, nullptr);
    EXPECT_NE(dynamic_cast<const RewardedAdClosedStatus::ClosedWithReward*>(closed->Status.get()), nullptr)
        << "the reward came 10 ms after the close, within the wait";
}

TEST(MainThreadHandleTest, APostAfterTheRuntimeIsGoneIsDropped) {
    Engine::MainThreadHandle handle;
    {
        Engine::Runtime runtime;
        handle = runtime.MainThread();
        EXPECT_TRUE(handle.IsOpen());
    }
    bool ran = false;
    EXPECT_FALSE(handle.Post([&ran] { ran = true; }));
    EXPECT_FALSE(ran);
}

TEST(MainThreadHandleTest, NetworkAnswersAfterShutdownNeverReachAFreedRuntime) {
    Engine::Log::SetEcho(false);
    TempFolder folder("ads-shutdown");
    auto sdk = Engine::Ads::Sdk::Create(WorkerConfig(0.02), folder.Path());
    Engine::Ads::Sdk::InstallShared(sdk);
    {
        Engine::Runtime runtime;
        Engine::HeadlessBackend backend(runtime);
        runtime.CreateObject("AdsKit")->AddComponent<AdsKit>();
        // Ready and loading, then gone while loads and the reward timer are still under way.
        for (int i = 0; i < 20; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            backend.Advance(1);
        }
        runtime.Shutdown();
    }
    // The worker keeps answering; every answer's post is dropped by the closed handle.
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    Engine::Ads::Sdk::InstallShared(nullptr);
    sdk.reset();
    SUCCEED();
}

} // namespace
} // namespace AdsTesting
