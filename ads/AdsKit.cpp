// Starting the ad network and creating the wrappers.
#include "ads/AdsKit.h"

#include "ads/AdsKitSettings.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"

namespace NuvraGameKit::Ads {

// Starts the ad network once and, when it reports back, builds the ad wrappers around one shared
// context. InitAds hands the network a callback and returns; the callback posts to the main
// thread, where OnInitialized fills the wrapper fields in a single run. The async getters all go
// through WaitFor, which looks at a field again after each yield until it is set, so they may be
// awaited before the network has answered.
void AdsKit::Start() { InitAds(); }

void AdsKit::SetUtcClock(std::function<std::chrono::system_clock::time_point()> clock) {
    // The clock may be set before Start: InitAds keeps a context that is already there, so the
    // clock is not lost.
    if (!_context) _context = std::make_shared<AdsContext>();
    _context->UtcNow = std::move(clock);
}

void AdsKit::InitAds() {
    if (_started) return;
    // Set before the network is called, so a second call made while the answer is still pending
    // neither initializes again nor leads to a second set of wrappers.
    _started = true;
    if (!_context) _context = std::make_shared<AdsContext>();
    _context->Sdk = Engine::Ads::Sdk::Shared();
    _context->MainThread = runtime().MainThread();
    // A copy for the callback, which therefore does not read _context on the network's thread.
    Engine::MainThreadHandle mainThread = _context->MainThread;
    Engine::Ref<AdsKit> self(this);
    // The network may answer on its own thread: only the hand-over happens there.
    _context->Sdk->Initialize([mainThread, self](const Engine::Ads::InitializationStatus& status) {
        // The status is captured by value, since the posted task runs later than the callback
        // whose reference it came from.
        mainThread.Post([self, status] {
            if (AdsKit* kit = self.Get()) kit->OnInitialized(status);
        });
    });
    _context->Sdk->SetMediationConsent(true);
}

void AdsKit::OnInitialized(const Engine::Ads::InitializationStatus& status) {
    for (const auto& [name, adapter] : status.AdapterStatusMap) {
        if (adapter.InitializationState == Engine::Ads::AdapterState::NotReady)
            Engine::Log::Info("Adapter: " + name + " not ready.");
        else if (adapter.InitializationState == Engine::Ads::AdapterState::Ready)
            Engine::Log::Info("Adapter: " + name + " is initialized.");
    }
    _bannerAd = BannerAd::Create(_context);
    _interstitialAd = InterstitialAd::Create(_context);
    _interstitialAdSecondary = InterstitialAd::Create(_context, "Secondary");
    // Filled locally and assigned when complete. Without settings it is assigned empty rather than
    // left null, so GetRewardedAdAsync still finishes.
    auto rewarded = std::make_shared<RewardedAdMap>();
    // Instance() has to run before LastLookup(), which only reports what that look found.
    if (AdsKitSettings* settings = AdsKitSettings::Instance()) {
        for (const AdsKitAdUnit& unit : settings->RewardedVideoUnits) {
            std::string key = unit.Id.value_or("");
            // The lookup takes the first entry with this Id: two entries "Test" with units A and B
            // both get A.
            auto ad = RewardedAd::Create(_context, settings->AdMobRewardedVideoAdUnitId(unit.Id), key);
            // A key listed twice keeps the later wrapper.
            (*rewarded)[key] = std::move(ad);
        }
    } else if (AdsKitSettings::LastLookup() == AdsKitSettings::Lookup::Damaged) {
        Engine::Log::Error("AdsKitSettings: the settings asset could not be read (see the error before), so no rewarded video units are set up");
    } else {
        Engine::Log::Error("AdsKitSettings: the settings asset is missing, so no rewarded video units are set up");
    }
    _rewardedAds = std::move(rewarded);
    _rewardedInterstitialAd = RewardedInterstitialAd::Create(_context);
    _appOpenAd = AppOpenAd::Create(_context);
}

template <class T>
Engine::Task<T> AdsKit::WaitFor(T AdsKit::*field) {
    // The coroutine outlives the call, so it holds a Ref and tests it before each read of the
    // field.
    Engine::Ref<AdsKit> self(this);
    while (!(self && self.Get()->*field)) co_await Engine::Yield();
    co_return self.Get()->*field;
}

Engine::Task<std::shared_ptr<BannerAd>> AdsKit::GetBannerAdAsync() { return WaitFor(&AdsKit::_bannerAd); }
Engine::Task<std::shared_ptr<InterstitialAd>> AdsKit::GetInterstitialAdAsync() { return WaitFor(&AdsKit::_interstitialAd); }
Engine::Task<std::shared_ptr<InterstitialAd>> AdsKit::GetInterstitialAdSecondaryAsync() {
    return WaitFor(&AdsKit::_interstitialAdSecondary);
}
Engine::Task<std::shared_ptr<const RewardedAdMap>> AdsKit::GetRewardedAdAsync() { return WaitFor(&AdsKit::_rewardedAds); }
Engine::Task<std::shared_ptr<RewardedInterstitialAd>> AdsKit::GetRewardedInterstitialAdAsync() {
    return WaitFor(&AdsKit::_rewardedInterstitialAd);
}
Engine::Task<std::shared_ptr<AppOpenAd>> AdsKit::GetAppOpenAdAsync() { return WaitFor(&AdsKit::_appOpenAd); }

} // namespace NuvraGameKit::Ads
