// A bare runtime on the headless backend with the ads kit over a network of the test's own that
// answers on the frame loop, pumped by the backend's fixed-step clock (the fake clock).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/AdStatusNote.h"
#include "ads/AdsKit.h"
#include "ads/AdsKitSettings.h"
#include "platform/ads_sdk/AdsSdk.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/engine/Engine.h"
#include "tests/support/TempFolder.h"

namespace AdsTesting {

using namespace NuvraGameKit::Ads;

// Every status of a stream as its case name, and "complete" for the completion, each with the
// time it came.
template <class Family>
struct Recorder {
    std::vector<std::string> seen;
    std::vector<double> at;
    std::vector<StatusPtr<Family>> statuses;
    std::shared_ptr<NuvraGameKit::Core::Observer<StatusPtr<Family>>> observer;

    void Follow(const std::shared_ptr<NuvraGameKit::Core::ISubject<StatusPtr<Family>>>& stream) {
        observer = stream->Subscribe(
            [this](const StatusPtr<Family>& s) {
                seen.push_back(Describe(*s).Status);
                at.push_back(Engine::Runtime::Current()->unscaledTime);
                statuses.push_back(s);
            },
            [this] {
                seen.push_back("complete");
                at.push_back(Engine::Runtime::Current()->unscaledTime);
            });
    }
    bool Saw(const std::string& status) const { return std::find(seen.begin(), seen.end(), status) != seen.end(); }
    double TimeOf(const std::string& status) const {
        for (size_t i = 0; i < seen.size(); ++i)
            if (seen[i] == status) return at[i];
        return -1;
    }
};

class AdsTest : public ::testing::Test {
protected:
    AdsTest() : backend(runtime), folder("ads") {
        Engine::Log::SetEcho(false);
        config.DeliveredOn = Engine::Ads::Delivery::FrameLoop;
        config.InitDelaySeconds = 0.1;
        config.AutoCloseSeconds = 0;
        for (Engine::Ads::Format f : Engine::Ads::ALL_FORMATS) {
            config.For(f).FillRate = 1.0;
            config.For(f).LoadLatencySeconds = 0.2;
        }
        auto settings = std::make_unique<AdsKitSettings>();
        settings->RewardedVideoUnits = {{"Test", "a", "b"}};
        AdsKitSettings::SetInstance(std::move(settings));
    }
    ~AdsTest() override {
        runtime.Shutdown();
        Engine::Ads::Sdk::InstallShared(nullptr);
        AdsKitSettings::SetResourceFolder(SUSHI_CONTENT_DIR);
        AdsKitSettings::OverridePlatform(std::nullopt);
    }

    // Installs the network with `config` and puts the facade in the scene.
    void Start() {
        sdk = Engine::Ads::Sdk::Create(config, folder.Path());
        Engine::Ads::Sdk::InstallShared(sdk);
        Engine::Runtime* r = &runtime;
        runtime.AddFrameHook(Engine::FrameStage::Input, [r] { Engine::Ads::Sdk::Shared()->Pump(r->unscaledTime); });
        kit = runtime.CreateObject("AdsKit")->AddComponent<AdsKit>();
        kit->SetUtcClock([this] { return utcNow; });
    }
    // Starts and runs until every wrapper has loaded its first ad.
    void StartReady() {
        Start();
        backend.AdvanceSeconds(0.6);
        ASSERT_NE(kit->InterstitialAd(), nullptr);
    }
    void Seconds(double s) { backend.AdvanceSeconds(s); }
    double Now() const { return runtime.unscaledTime; }
    // The records of the network whose "call" or "answer" is `what`.
    int CountRecords(const std::string& key, const std::string& what, const std::string& format = "") const {
        int n = 0;
        for (const auto& r : sdk->Records()) {
            if (r.contains(key) && r[key] == what && (format.empty() || r.value("format", "") == format)) ++n;
        }
        return n;
    }

    Engine::Runtime runtime;
    Engine::HeadlessBackend backend;
    TempFolder folder;
    Engine::Ads::Config config;
    std::shared_ptr<Engine::Ads::Sdk> sdk;
    AdsKit* kit = nullptr;
    std::chrono::system_clock::time_point utcNow{std::chrono::hours(24 * 365 * 50)};
};

} // namespace AdsTesting
