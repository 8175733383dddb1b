// Our stand-in for a mobile ads SDK: a simulated ad network that starts up, fills or fails loads
// by a seeded rate after a latency, shows full-screen ads that open, record an impression, earn,
// reward and close, and keeps banner views at their positions.
//
// Sections: ad objects (full-screen ads, banner views); the network.
//
// Threads: every notification and load callback comes from the network's scheduler, never from
// inside the call that caused it: on a worker thread after real delays (Delivery::WorkerThread),
// or inside Pump on the frame loop, on the clock the pump is given (Delivery::FrameLoop), so that
// a headless run replays identically. Handlers run outside every lock of the network.
//
// Record: every call the network receives and every answer it gives is appended as a JSON line
// to ads.jsonl in its folder ({"t": seconds, "call": ...} or {"t": ..., "answer": ...}) and handed
// to listeners. In memory the network keeps only the latest records (Records()), so a long session
// stays flat; the file keeps them all.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ads_sdk/AdsTypes.h"
#include "platform/ads_sdk/Scheduler.h"
#include "platform/storage/JsonLines.h"

namespace Engine::Ads {

class Sdk;

// ---- Ad objects -------------------------------------------------------------------------------------

// An interstitial, rewarded, rewarded interstitial or app-open ad. Interstitial and rewarded
// objects are created empty and loaded with Load; the other two arrive loaded through the
// network's callback loads.
//
// Contract: methods are called on one thread (the game's main thread). SetHandlers replaces the
// handlers and may be called at any time; a notification uses the handlers set when it is
// delivered. A destroyed object notifies nothing more. An object shows at most once.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
public:
    struct Handlers {
        std::function<void()> Loaded;
        std::function<void(const LoadError&)> FailedToLoad;
        std::function<void()> Opening;
        std::function<void()> Closed;
        std::function<void(const ShowError&)> FailedToShow;
        std::function<void()> Impression;
        std::function<void(const Reward&)> EarnedReward;
        std::function<void(const AdValue&)> Paid;
    };

    FullScreenAd(std::weak_ptr<Sdk> sdk, Format format, std::string unitId, int id);

    Format AdFormat() const { return _format; }
    const std::string& UnitId() const { return _unitId; }
    int Id() const { return _id; }

    void SetHandlers(Handlers handlers);
    void Load(const AdRequest& request);
    bool IsLoaded() const;
    // The reward callback, when given, gets the reward instead of the EarnedReward handler.
    void Show(std::function<void(const Reward&)> rewardCallback = nullptr);
    void Destroy();

private:
    friend class Sdk;
    enum class State { Empty, Loading, Loaded, Failed, Showing, Shown, Destroyed };
    void StartLoad(bool keepAlive);
    // Runs `call` with the handlers at delivery, unless the object has been destroyed by then.
    void Notify(std::function<void(const Handlers&)> call);
    void SetState(State state);
    State GetState() const;

    std::weak_ptr<Sdk> _sdk;
    const Format _format;
    const std::string _unitId;
    const int _id;
    mutable std::mutex _mutex;
    State _state = State::Empty;
    bool _failShow = false;
    Handlers _handlers;
};

// A banner strip at a position of the screen.
class BannerView : public std::enable_shared_from_this<BannerView> {
public:
    struct Handlers {
        std::function<void()> Loaded;
        std::function<void(const LoadError&)> FailedToLoad;
        std::function<void()> Opening;
        std::function<void()> Closed;
        std::function<void(const AdValue&)> Paid;
    };

    BannerView(std::weak_ptr<Sdk> sdk, std::string unitId, BannerSize size, BannerPosition position, int id);

    const std::string& UnitId() const { return _unitId; }
    BannerSize Size() const { return _size; }
    BannerPosition Position() const { return _position; }
    int Id() const { return _id; }

    void SetHandlers(Handlers handlers);
    void Load(const AdRequest& request);
    void Hide();
    void Destroy();
    bool IsLoaded() const;
    bool IsHidden() const;
    bool IsDestroyed() const;

private:
    friend class Sdk;
    void Notify(std::function<void(const Handlers&)> call);
    void SetLoaded(bool loaded);

    std::weak_ptr<Sdk> _sdk;
    const std::string _unitId;
    const BannerSize _size;
    const BannerPosition _position;
    const int _id;
    mutable std::mutex _mutex;
    bool _loaded = false, _hidden = false, _destroyed = false;
    Handlers _handlers;
};

// ---- The network ----------------------------------------------------------------------------------

// The full-screen ad on screen now.
struct ShowingAd {
    int AdId = 0;
    Format AdFormat = Format::Interstitial;
    std::string UnitId;
    double ShownAt = 0;         // on the network's clock
    double CloseButtonAt = 0;   // when the sample ad's close button appears
    bool Rewarded = false;
    bool RewardEarned = false;
};

// A banner that is loaded and not hidden, with its place in screen pixels from the lower-left.
struct ShownBanner {
    int ViewId = 0;
    std::string UnitId;
    PixelSize Pixels;
    float X = 0, Y = 0;
};

// The network's scripted answer to the next load of a format.
struct Answer {
    enum class Kind { Fill, NoFill, FailShow };  // FailShow: the load fills, its show fails
    Kind What = Kind::Fill;
    std::optional<LoadError> Error;              // NoFill: the error to answer with
};

// Contract: every method may be called from any thread.
class Sdk : public std::enable_shared_from_this<Sdk> {
public:
    using InitCallback = std::function<void(const InitializationStatus&)>;
    using LoadCallback = std::function<void(std::shared_ptr<FullScreenAd>, std::optional<LoadError>)>;
    using Listener = std::function<void(const nlohmann::json&)>;

    // Writes to `folder`/ads.jsonl.
    static std::shared_ptr<Sdk> Create(Config config, const std::filesystem::path& folder);
    ~Sdk();
    Sdk(const Sdk&) = delete;
    Sdk& operator=(const Sdk&) = delete;

    // -- What the ads kit calls.
    void Initialize(InitCallback done);
    void SetMediationConsent(bool consent);
    AdRequest BuildRequest();
    std::shared_ptr<FullScreenAd> CreateInterstitialAd(const std::string& unitId);
    std::shared_ptr<FullScreenAd> CreateRewardedAd(const std::string& unitId);
    void LoadRewardedInterstitialAd(const std::string& unitId, const AdRequest& request, LoadCallback done);
    void LoadAppOpenAd(const std::string& unitId, ScreenOrientation orientation, const AdRequest& request,
                       LoadCallback done);
    std::shared_ptr<BannerView> CreateBannerView(const std::string& unitId, BannerSize size, BannerPosition position);

    // -- What the front-end and the playtest ask and do.
    // The screen the banners are laid out on; the bottom positions sit on the safe area's lower
    // edge and the top ones below its upper edge.
    void SetScreen(int width, int height, float safeBottom, float safeTop);
    std::optional<ShowingAd> Showing() const;
    std::vector<ShownBanner> Banners() const;
    // The same, written into `out` (reusing its entries, so a frame that asks allocates nothing).
    void Banners(std::vector<ShownBanner>& out) const;
    // Each acts on the showing ad and returns false when none is showing.
    bool CloseShowing();
    bool ClickShowing();
    bool RewardNow();
    void SetNextAnswer(Format format, Answer answer);

    // -- Time and the record.
    Scheduler& Timers() { return *_scheduler; }
    double Now() const { return _scheduler->Now(); }
    // Runs what is due by `now` when answers come on the frame loop; does nothing otherwise.
    void Pump(double now);
    const Config& Settings() const { return _config; }
    int AddListener(Listener listener);
    void RemoveListener(int id);
    std::vector<nlohmann::json> Records() const;
    const std::filesystem::path& FilePath() const { return _file.Path(); }

    // The process's network: until InstallShared is called, a frame-loop network with the
    // defaults writing to the persistent data folder.
    static std::shared_ptr<Sdk> Shared();
    static void InstallShared(std::shared_ptr<Sdk> sdk);

private:
    friend class FullScreenAd;
    friend class BannerView;
    Sdk(Config config, const std::filesystem::path& folder);

    struct LoadOutcome {
        bool Filled = true;
        LoadError Error;
        bool FailShow = false;
    };
    LoadOutcome DecideLoad(Format format);
    void CallbackLoad(Format format, const std::string& unitId, LoadCallback done);
    // Answers a load after the format's latency: `filled` or `failed` runs on the scheduler.
    void AnswerLoad(Format format, int adId, std::function<void(const LoadOutcome&)> deliver);
    void BeginShow(const std::shared_ptr<FullScreenAd>& ad, std::function<void(const Reward&)> rewardCallback);
    void DeliverReward(int showId);
    void Record(nlohmann::json line);
    int NextId();
    double Chance();

    struct Show {
        int Id = 0;
        ShowingAd Info;
        std::weak_ptr<FullScreenAd> Ad;
        std::function<void(const Reward&)> RewardCallback;
    };

    Config _config;
    Storage::JsonLinesFile _file;
    mutable std::mutex _mutex;
    std::mt19937 _random;
    int _nextId = 1;
    std::array<std::deque<Answer>, 5> _answers;
    std::optional<Show> _showing;
    std::vector<std::weak_ptr<BannerView>> _banners;
    int _screenWidth = 1080, _screenHeight = 2400;
    float _safeBottom = 0, _safeTop = 2400;
    std::vector<nlohmann::json> _records;
    mutable std::mutex _listenerMutex;
    std::vector<std::pair<int, Listener>> _listeners;
    int _nextListenerId = 1;
    PumpedScheduler* _pumped = nullptr;
    // Last, so it is destroyed first: its worker stops before anything it may call goes away.
    std::unique_ptr<Scheduler> _scheduler;
};

} // namespace Engine::Ads
