// The simulated ad network.
#include "platform/ads_sdk/AdsSdk.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/BoundedHistory.h"
#include "platform/storage/Storage.h"

namespace Engine::Ads {

namespace {

// Simulates an ad network: it decides whether loads and shows succeed, delivers the answers later
// through a scheduler, and keeps a record of calls and answers in ads.jsonl, in memory and for
// listeners. Ads and banners hold the Sdk weakly and the Sdk holds them weakly, so the caller owns
// them and calls on an ad whose Sdk is gone do nothing. A load goes from the ad to AnswerLoad and
// back through Notify; a show goes through BeginShow to CloseShowing, with one full-screen show at
// a time in _showing. Handlers and listeners are called with no lock held.
std::shared_ptr<Sdk> g_shared;
// Guards the g_shared pointer only; the network it points to has locks of its own.
std::mutex g_sharedMutex;

// Times in the record, to the millisecond.
double Rounded(double seconds) { return std::round(seconds * 1000.0) / 1000.0; }

// The one JSON shape for load errors, used both for real answers and for scripted ones.
nlohmann::json ErrorJson(const LoadError& e) {
    return {{"code", e.Code}, {"domain", e.Domain}, {"message", e.Message},
            {"responseId", e.Response.ResponseId}, {"adapter", e.Response.MediationAdapterClassName}};
}

// Offsets of a show's notifications from its start.
constexpr double OPENING_AFTER = 0.05;
// The offsets must keep rising from opening to impression to paid, since they alone set the order
// of a show's notifications.
constexpr double IMPRESSION_AFTER = 0.25;
// CloseShowing also builds on this offset to keep the closing notification behind the paid ones.
constexpr double PAID_AFTER = 0.3;

} // namespace

// ---- FullScreenAd ------------------------------------------------------------------------------------

FullScreenAd::FullScreenAd(std::weak_ptr<Sdk> sdk, Format format, std::string unitId, int id)
    : _sdk(std::move(sdk)), _format(format), _unitId(std::move(unitId)), _id(id) {}

void FullScreenAd::SetHandlers(Handlers handlers) {
    std::lock_guard lock(_mutex);
    _handlers = std::move(handlers);
}

// Destroyed is final: a late close or failed show cannot bring the ad back to another state.
void FullScreenAd::SetState(State state) {
    std::lock_guard lock(_mutex);
    if (_state != State::Destroyed) _state = state;
}

FullScreenAd::State FullScreenAd::GetState() const {
    std::lock_guard lock(_mutex);
    return _state;
}

// An ad on screen still counts as loaded; it stops doing so once the show is closed.
bool FullScreenAd::IsLoaded() const {
    State state = GetState();
    return state == State::Loaded || state == State::Showing;
}

// Copies the handlers under the lock and calls them outside it, so a handler may itself call Show,
// SetHandlers or Destroy on this ad without meeting a lock its own thread holds. A destroyed ad
// gets no notification, even one scheduled before Destroy.
void FullScreenAd::Notify(std::function<void(const Handlers&)> call) {
    Handlers handlers;
    {
        std::lock_guard lock(_mutex);
        if (_state == State::Destroyed) return;
        handlers = _handlers;
    }
    call(handlers);
}

void FullScreenAd::Load(const AdRequest&) { StartLoad(false); }

// Starts a load unless one is already pending or the ad is destroyed. Needs the ad to be owned by
// a shared_ptr, as it takes weak_from_this(). With `keepAlive` the scheduled answer shares
// ownership; without it, an ad its caller has dropped simply goes, and the answer finds nothing to
// notify.
void FullScreenAd::StartLoad(bool keepAlive) {
    auto sdk = _sdk.lock();
    if (!sdk) return;
    {
        std::lock_guard lock(_mutex);
        if (_state == State::Destroyed || _state == State::Loading) return;
        _state = State::Loading;
    }
    sdk->Record({{"call", "load"}, {"format", FormatName(_format)}, {"unit", _unitId}, {"ad", _id}});
    std::weak_ptr<FullScreenAd> weak = weak_from_this();
    // A callback load has no owner until it answers: the pending answer holds it.
    std::shared_ptr<FullScreenAd> held = keepAlive ? shared_from_this() : nullptr;
    sdk->AnswerLoad(_format, _id, [weak, held](const Sdk::LoadOutcome& outcome) {
        auto self = weak.lock();
        if (!self) return;
        {
            std::lock_guard lock(self->_mutex);
            // The state may have changed while the answer was pending, for instance through
            // Destroy. Only an ad still in Loading takes the outcome.
            if (self->_state != State::Loading) return;
            self->_state = outcome.Filled ? State::Loaded : State::Failed;
            // Whether the show will fail is already settled by the load; the ad carries it until
            // BeginShow reads it.
            self->_failShow = outcome.FailShow;
        }
        // The handlers run after the new state is set, so a Loaded handler can call Show at once.
        if (outcome.Filled) {
            self->Notify([](const Handlers& h) {
                if (h.Loaded) h.Loaded();
            });
        } else {
            LoadError error = outcome.Error;
            self->Notify([error](const Handlers& h) {
                if (h.FailedToLoad) h.FailedToLoad(error);
            });
        }
    });
}

// The ad must be owned by a shared_ptr. If the network is already gone, nothing happens and no
// handler is called.
void FullScreenAd::Show(std::function<void(const Reward&)> rewardCallback) {
    auto sdk = _sdk.lock();
    if (!sdk) return;
    sdk->BeginShow(shared_from_this(), std::move(rewardCallback));
}

void FullScreenAd::Destroy() {
    {
        std::lock_guard lock(_mutex);
        if (_state == State::Destroyed) return;
        _state = State::Destroyed;
        // Dropping the handlers also frees what they captured, which may include objects that own
        // this ad.
        _handlers = {};
    }
    if (auto sdk = _sdk.lock()) sdk->Record({{"call", "destroy"}, {"format", FormatName(_format)}, {"ad", _id}});
}

// ---- BannerView ----------------------------------------------------------------------------------------

BannerView::BannerView(std::weak_ptr<Sdk> sdk, std::string unitId, BannerSize size, BannerPosition position, int id)
    : _sdk(std::move(sdk)), _unitId(std::move(unitId)), _size(size), _position(position), _id(id) {}

void BannerView::SetHandlers(Handlers handlers) {
    std::lock_guard lock(_mutex);
    _handlers = std::move(handlers);
}

// Works as FullScreenAd::Notify does: copied under the lock, called outside it, silent once
// destroyed.
void BannerView::Notify(std::function<void(const Handlers&)> call) {
    Handlers handlers;
    {
        std::lock_guard lock(_mutex);
        if (_destroyed) return;
        handlers = _handlers;
    }
    call(handlers);
}

void BannerView::SetLoaded(bool loaded) {
    std::lock_guard lock(_mutex);
    _loaded = loaded;
}

bool BannerView::IsLoaded() const {
    std::lock_guard lock(_mutex);
    return _loaded;
}

bool BannerView::IsHidden() const {
    std::lock_guard lock(_mutex);
    return _hidden;
}

bool BannerView::IsDestroyed() const {
    std::lock_guard lock(_mutex);
    return _destroyed;
}

// Requests a fill for the banner. There is no loading state here, so each call gets an answer of
// its own. A failed answer leaves _loaded alone: a banner filled earlier stays visible when a
// later load fails.
void BannerView::Load(const AdRequest&) {
    auto sdk = _sdk.lock();
    if (!sdk || IsDestroyed()) return;
    sdk->Record({{"call", "load"}, {"format", "Banner"}, {"unit", _unitId}, {"ad", _id}});
    std::weak_ptr<BannerView> weak = weak_from_this();
    // Copied when the load starts, so the answer does not have to reach back to the network for
    // them.
    std::vector<AdValue> paid = sdk->Settings().For(Format::Banner).PaidEvents;
    sdk->AnswerLoad(Format::Banner, _id, [weak, paid](const Sdk::LoadOutcome& outcome) {
        auto self = weak.lock();
        if (!self) return;
        if (!outcome.Filled) {
            LoadError error = outcome.Error;
            self->Notify([error](const Handlers& h) {
                if (h.FailedToLoad) h.FailedToLoad(error);
            });
            return;
        }
        // Set before the notification, so that IsLoaded() is already true inside the Loaded
        // handler.
        self->SetLoaded(true);
        self->Notify([](const Handlers& h) {
            if (h.Loaded) h.Loaded();
        });
        // A banner's paid events follow its Loaded handler directly, in the same scheduled call.
        // The handlers are fetched anew for each one, so destroying the banner in a handler stops
        // the rest.
        for (const AdValue& value : paid) {
            self->Notify([value](const Handlers& h) {
                if (h.Paid) h.Paid(value);
            });
        }
    });
}

void BannerView::Hide() {
    {
        std::lock_guard lock(_mutex);
        // A repeated Hide, or one after Destroy, adds no line to the record.
        if (_destroyed || _hidden) return;
        _hidden = true;
    }
    if (auto sdk = _sdk.lock()) sdk->Record({{"call", "hide"}, {"format", "Banner"}, {"ad", _id}});
}

void BannerView::Destroy() {
    {
        std::lock_guard lock(_mutex);
        if (_destroyed) return;
        _destroyed = true;
        _handlers = {};
    }
    if (auto sdk = _sdk.lock()) sdk->Record({{"call", "destroy"}, {"format", "Banner"}, {"ad", _id}});
}

// ---- Sdk ------------------------------------------------------------------------------------------------

std::shared_ptr<Sdk> Sdk::Create(Config config, const std::filesystem::path& folder) {
    return std::shared_ptr<Sdk>(new Sdk(std::move(config), folder));
}

// _random takes its seed from the member _config, because the parameter has been moved from by
// then. Members are initialised in the order of their declaration, so _config has to stay declared
// before _random.
Sdk::Sdk(Config config, const std::filesystem::path& folder)
    : _config(std::move(config)), _file(folder / "ads.jsonl"), _random(_config.Seed) {
    if (_config.DeliveredOn == Delivery::FrameLoop) {
        auto pumped = std::make_unique<PumpedScheduler>();
        // A second, non-owning pointer to the scheduler. It stays null with the worker thread,
        // which is how Pump and the automatic close tell the two deliveries apart.
        _pumped = pumped.get();
        _scheduler = std::move(pumped);
    } else {
        _scheduler = std::make_unique<ThreadScheduler>();
    }
}

Sdk::~Sdk() {
    // The worker stops first, while the calls it may be running can still read the clock and
    // the record through this object.
    if (_scheduler) _scheduler->Stop();
    _scheduler.reset();
}

// Creates the default network on first use, with frame-loop delivery: its answers arrive only
// while somebody calls Pump().
std::shared_ptr<Sdk> Sdk::Shared() {
    std::lock_guard lock(g_sharedMutex);
    if (!g_shared) {
        Config config;
        config.DeliveredOn = Delivery::FrameLoop;
        g_shared = Create(config, Storage::PersistentDataPath());
    }
    return g_shared;
}

// Replaces the shared network. Passing null makes the next Shared() create a default one.
void Sdk::InstallShared(std::shared_ptr<Sdk> sdk) {
    std::shared_ptr<Sdk> old;
    {
        std::lock_guard lock(g_sharedMutex);
        old = std::move(g_shared);
        g_shared = std::move(sdk);
    }
    // The old network (and its worker) goes here, outside the lock.
}

// Does nothing with worker-thread delivery, so a frame loop can call it either way.
void Sdk::Pump(double now) {
    if (_pumped) _pumped->Pump(now);
}

// Ads, banners and shows draw from this one counter, so no two of them share a number. It takes
// _mutex and must not be called with that lock held.
int Sdk::NextId() {
    std::lock_guard lock(_mutex);
    return _nextId++;
}

// Gives a number from 0 up to but not including 1, so a test of Chance() < rate never passes for
// rate 0 and always does for rate 1. The caller holds _mutex, which guards _random.
double Sdk::Chance() {
    // 24 random bits, the same on every standard library.
    return static_cast<double>(_random() >> 8) / 16777216.0;
}

// Stamps the line with the time, appends it to the file, keeps it in the bounded history and
// passes it to the listeners. Must be called without _mutex or _listenerMutex held, since a
// listener may call back into the network.
void Sdk::Record(nlohmann::json line) {
    nlohmann::json full = {{"t", Rounded(Now())}};
    full.update(line);
    _file.Append(full);
    // The listeners are copied so they can run outside the lock and add or remove listeners
    // themselves. One removed by another thread at this moment may therefore still receive this
    // line.
    std::vector<Listener> listeners;
    {
        std::lock_guard lock(_listenerMutex);
        Engine::AppendBounded(_records, full);
        for (auto& [id, listener] : _listeners) listeners.push_back(listener);
    }
    for (auto& listener : listeners) listener(full);
}

int Sdk::AddListener(Listener listener) {
    std::lock_guard lock(_listenerMutex);
    int id = _nextListenerId++;
    _listeners.emplace_back(id, std::move(listener));
    return id;
}

void Sdk::RemoveListener(int id) {
    std::lock_guard lock(_listenerMutex);
    std::erase_if(_listeners, [id](const auto& entry) { return entry.first == id; });
}

std::vector<nlohmann::json> Sdk::Records() const {
    std::lock_guard lock(_listenerMutex);
    return _records;
}

// Reports the configured adapters after the set delay. The task holds a plain `this`, as the other
// scheduled tasks do; that works because the destructor stops the scheduler before the members go.
void Sdk::Initialize(InitCallback done) {
    Record({{"call", "initialize"}});
    _scheduler->After(_config.InitDelaySeconds, [this, done = std::move(done)] {
        InitializationStatus status{_config.Adapters};
        nlohmann::json adapters = nlohmann::json::array();
        for (const auto& [name, adapter] : status.AdapterStatusMap)
            adapters.push_back({{"name", name}, {"state", static_cast<int>(adapter.InitializationState)}});
        Record({{"answer", "initialized"}, {"adapters", adapters}});
        if (done) done(status);
    });
}

void Sdk::SetMediationConsent(bool consent) { Record({{"call", "mediation_consent"}, {"consent", consent}}); }

AdRequest Sdk::BuildRequest() { return AdRequest{}; }

std::shared_ptr<FullScreenAd> Sdk::CreateInterstitialAd(const std::string& unitId) {
    int id = NextId();
    Record({{"call", "create"}, {"format", "Interstitial"}, {"unit", unitId}, {"ad", id}});
    return std::make_shared<FullScreenAd>(weak_from_this(), Format::Interstitial, unitId, id);
}

std::shared_ptr<FullScreenAd> Sdk::CreateRewardedAd(const std::string& unitId) {
    int id = NextId();
    Record({{"call", "create"}, {"format", "Rewarded"}, {"unit", unitId}, {"ad", id}});
    return std::make_shared<FullScreenAd>(weak_from_this(), Format::Rewarded, unitId, id);
}

void Sdk::LoadRewardedInterstitialAd(const std::string& unitId, const AdRequest&, LoadCallback done) {
    CallbackLoad(Format::RewardedInterstitial, unitId, std::move(done));
}

// The orientation is only written to the record; it has no influence on the load.
void Sdk::LoadAppOpenAd(const std::string& unitId, ScreenOrientation orientation, const AdRequest&,
                        LoadCallback done) {
    Record({{"call", "orientation"}, {"format", "AppOpen"},
            {"orientation", orientation == ScreenOrientation::Portrait ? "Portrait" : "Landscape"}});
    CallbackLoad(Format::AppOpen, unitId, std::move(done));
}

// Loads an ad the caller does not hold yet and hands it over through `done`, which must not be
// empty: with the ad on success, with null and the error on failure.
void Sdk::CallbackLoad(Format format, const std::string& unitId, LoadCallback done) {
    auto ad = std::make_shared<FullScreenAd>(weak_from_this(), format, unitId, NextId());
    std::weak_ptr<FullScreenAd> weak = ad;
    FullScreenAd::Handlers handlers;
    // The handler is stored inside the ad, so a shared_ptr captured here would make the ad own
    // itself and never be freed.
    handlers.Loaded = [weak, done] {
        if (auto a = weak.lock()) done(a, std::nullopt);
    };
    handlers.FailedToLoad = [done](const LoadError& e) { done(nullptr, e); };
    ad->SetHandlers(std::move(handlers));
    // True lets the pending answer keep the ad alive; the local `ad` is the only other owner and
    // ends with this method.
    ad->StartLoad(true);
}

std::shared_ptr<BannerView> Sdk::CreateBannerView(const std::string& unitId, BannerSize size, BannerPosition position) {
    int id = NextId();
    PixelSize px;
    {
        // Held only for the size: Record must run unlocked. The pixels here are for the record,
        // and Banners() works them out again for the screen of the moment.
        std::lock_guard lock(_mutex);
        px = BannerPixelSize(size, _screenWidth, _screenHeight);
    }
    Record({{"call", "create"}, {"format", "Banner"}, {"unit", unitId}, {"ad", id},
            {"position", BannerPositionName(position)}, {"width", px.Width}, {"height", px.Height}});
    auto view = std::make_shared<BannerView>(weak_from_this(), unitId, size, position, id);
    std::lock_guard lock(_mutex);
    // The list holds weak pointers, so views their owners have dropped are cleared out whenever a
    // new one is added.
    std::erase_if(_banners, [](const std::weak_ptr<BannerView>& b) { return b.expired(); });
    _banners.push_back(view);
    return view;
}

// Settles a load: an answer queued by SetNextAnswer comes first, otherwise chance decides. Given
// the same seed and the same order of loads, the outcomes repeat, so adding or moving a random
// draw changes everything that follows it.
Sdk::LoadOutcome Sdk::DecideLoad(Format format) {
    std::lock_guard lock(_mutex);
    const FormatConfig& f = _config.For(format);
    auto nextError = [&] {
        // With no configured errors a default LoadError is used and no random number is drawn;
        // this also keeps the modulo from dividing by zero.
        if (f.LoadErrors.empty()) return LoadError{};
        return f.LoadErrors[static_cast<size_t>(_random() % f.LoadErrors.size())];
    };
    auto& scripted = _answers[static_cast<size_t>(format)];
    if (!scripted.empty()) {
        Answer answer = scripted.front();
        scripted.pop_front();
        // The argument of value_or is evaluated even when the answer has its own error, so a
        // scripted no-fill draws a number whenever LoadErrors is not empty.
        if (answer.What == Answer::Kind::NoFill) return {false, answer.Error.value_or(nextError()), false};
        return {true, {}, answer.What == Answer::Kind::FailShow};
    }
    bool filled = Chance() < f.FillRate;
    if (!filled) return {false, nextError(), false};
    // A second draw, made only for a filled load, fixes now whether the later show fails.
    return {true, {}, Chance() < f.ShowFailRate};
}

// The outcome is decided at the call, not when the latency has passed, so results follow the order
// of the Load calls. An answer queued while a load is pending goes to the next one.
void Sdk::AnswerLoad(Format format, int adId, std::function<void(const LoadOutcome&)> deliver) {
    LoadOutcome outcome = DecideLoad(format);
    _scheduler->After(_config.For(format).LoadLatencySeconds, [this, format, adId, outcome, deliver = std::move(deliver)] {
        nlohmann::json line = {{"answer", outcome.Filled ? "loaded" : "failed_to_load"}, {"format", FormatName(format)},
                               {"ad", adId}};
        if (!outcome.Filled) line["error"] = ErrorJson(outcome.Error);
        Record(std::move(line));
        deliver(outcome);
    });
}

// Starts a show or answers why it cannot. It first claims the ad under the ad's lock, then the
// screen under _mutex, and finally schedules the notifications. The tasks hold the ad weakly, so a
// show does not keep it alive.
void Sdk::BeginShow(const std::shared_ptr<FullScreenAd>& ad, std::function<void(const Reward&)> rewardCallback) {
    Format format = ad->AdFormat();
    Record({{"call", "show"}, {"format", FormatName(format)}, {"ad", ad->Id()}});
    std::weak_ptr<FullScreenAd> weak = ad;
    // Uses the ad up and reports the error a moment later. The record and the handler wait for the
    // scheduler because this is called with _mutex held.
    auto fail = [this, weak, format, id = ad->Id()](ShowError error) {
        if (auto a = weak.lock()) a->SetState(FullScreenAd::State::Shown);
        _scheduler->After(OPENING_AFTER, [this, weak, format, id, error] {
            Record({{"answer", "failed_to_show"}, {"format", FormatName(format)}, {"ad", id},
                    {"error", {{"code", error.Code}, {"domain", error.Domain}, {"message", error.Message}}}});
            if (auto a = weak.lock()) a->Notify([error](const FullScreenAd::Handlers& h) {
                if (h.FailedToShow) h.FailedToShow(error);
            });
        });
    };
    bool failShow = false;
    {
        std::lock_guard lock(ad->_mutex);
        if (ad->_state != FullScreenAd::State::Loaded) {
            // Picks the error: Show on an ad that is still loading gets code 4 and turns it to
            // Shown, so a second Show on it gets code 2.
            bool shown = ad->_state == FullScreenAd::State::Shown || ad->_state == FullScreenAd::State::Showing;
            ShowError error{shown ? 2 : 4, "com.google.android.gms.ads",
                            shown ? "The ad has already been shown." : "The ad is not ready."};
            // A running show is left alone: only this request is answered.
            if (!shown && ad->_state != FullScreenAd::State::Destroyed) ad->_state = FullScreenAd::State::Shown;
            _scheduler->After(OPENING_AFTER, [weak, error] {
                if (auto a = weak.lock()) a->Notify([error](const FullScreenAd::Handlers& h) {
                    if (h.FailedToShow) h.FailedToShow(error);
                });
            });
            return;
        }
        // Set under the same lock as the check above, so of two simultaneous Show calls on one ad
        // only one gets through.
        ad->_state = FullScreenAd::State::Showing;
        failShow = ad->_failShow;
    }
    const FormatConfig& f = _config.For(format);
    int showId = 0;
    {
        std::lock_guard lock(_mutex);
        // fail() takes the ad's lock through SetState while _mutex is held. The order is therefore
        // _mutex first, then the ad's; taking them the other way round elsewhere could deadlock.
        if (_showing) {
            fail({3, "com.google.android.gms.ads", "Another full-screen ad is showing."});
            return;
        }
        if (failShow) {
            fail(f.ShowFailure);
            return;
        }
        // The timers below carry this number, so one left over from a closed show cannot act on
        // the show that follows it.
        showId = _nextId++;
        Show show;
        show.Id = showId;
        // The fifth value is the time the close button is due. It is information for whoever draws
        // the ad; CloseShowing does not check it.
        show.Info = {ad->Id(), format, ad->UnitId(), Now(), Now() + _config.CloseButtonSeconds,
                     format == Format::Rewarded || format == Format::RewardedInterstitial, false};
        show.Ad = weak;
        show.RewardCallback = std::move(rewardCallback);
        _showing = std::move(show);
    }
    // Schedules one record line and its handler. The line is written even if the ad is gone by
    // then. `what` is kept as a bare pointer, so it must be a string literal or live as long as
    // the task.
    auto notify = [this, weak, format, id = ad->Id()](double after, const char* what,
                                                     std::function<void(const FullScreenAd::Handlers&)> call) {
        _scheduler->After(after, [this, weak, format, id, what, call = std::move(call)] {
            Record({{"answer", what}, {"format", FormatName(format)}, {"ad", id}});
            if (auto a = weak.lock()) a->Notify(call);
        });
    };
    notify(OPENING_AFTER, "opening", [](const FullScreenAd::Handlers& h) {
        if (h.Opening) h.Opening();
    });
    notify(IMPRESSION_AFTER, "impression", [](const FullScreenAd::Handlers& h) {
        if (h.Impression) h.Impression();
    });
    for (const AdValue& value : f.PaidEvents) {
        notify(PAID_AFTER, "paid", [value](const FullScreenAd::Handlers& h) {
            if (h.Paid) h.Paid(value);
        });
    }
    bool rewarded = format == Format::Rewarded || format == Format::RewardedInterstitial;
    // If the show is closed before AfterSeconds have passed, DeliverReward finds no matching show
    // and the reward is lost.
    if (rewarded && f.RewardSettings.When == RewardTiming::BeforeClose)
        _scheduler->After(f.RewardSettings.AfterSeconds, [this, showId] { DeliverReward(showId); });
    // Closes by itself only with frame-loop delivery, and 0 turns it off.
    if (_pumped && _config.AutoCloseSeconds > 0) {
        _scheduler->After(_config.AutoCloseSeconds, [this, showId] {
            bool current;
            {
                std::lock_guard lock(_mutex);
                current = _showing && _showing->Id == showId;
            }
            if (current) CloseShowing();
        });
    }
}

// Gives the reward of the show `showId` at most once. It does nothing if that show has ended, is
// not a rewarded one or has paid out already, so the timer and RewardNow can both lead here.
void Sdk::DeliverReward(int showId) {
    std::weak_ptr<FullScreenAd> weak;
    std::function<void(const Reward&)> callback;
    Format format;
    int adId;
    {
        std::lock_guard lock(_mutex);
        if (!_showing || _showing->Id != showId || !_showing->Info.Rewarded || _showing->Info.RewardEarned) return;
        // Marked before anything is delivered, so a second call, or a close made from inside the
        // callback, sees the reward as given.
        _showing->Info.RewardEarned = true;
        weak = _showing->Ad;
        callback = _showing->RewardCallback;
        format = _showing->Info.AdFormat;
        adId = _showing->Info.AdId;
    }
    Reward reward = _config.For(format).RewardSettings.Value;
    Record({{"answer", "reward"}, {"format", FormatName(format)}, {"ad", adId}, {"type", reward.Type},
            {"amount", reward.Amount}});
    auto ad = weak.lock();
    if (!ad) return;
    if (callback) {
        // The callback given to Show takes the place of the EarnedReward handler. It still goes
        // through Notify, so a destroyed ad gives no reward.
        ad->Notify([callback, reward](const FullScreenAd::Handlers&) { callback(reward); });
    } else {
        ad->Notify([reward](const FullScreenAd::Handlers& h) {
            if (h.EarnedReward) h.EarnedReward(reward);
        });
    }
}

std::optional<ShowingAd> Sdk::Showing() const {
    std::lock_guard lock(_mutex);
    if (!_showing) return std::nullopt;
    return _showing->Info;
}

// Ends the current show and schedules its closing notification; false if nothing is showing. For a
// show started at 10.0 and closed at 10.1 the delay is 10.0 + 0.31 - 10.1 = 0.21, which puts it at
// 10.31, just after the paid events at 10.3. From 0.31 seconds on, the delay is 0.
bool Sdk::CloseShowing() {
    Show show;
    {
        std::lock_guard lock(_mutex);
        if (!_showing) return false;
        // Taking the show out under the lock means only one of several closers gets it, and frees
        // the screen for the next show before the closing notification has gone out.
        show = std::move(*_showing);
        _showing.reset();
    }
    Format format = show.Info.AdFormat;
    int adId = show.Info.AdId;
    Record({{"call", "close"}, {"format", FormatName(format)}, {"ad", adId}});
    std::weak_ptr<FullScreenAd> weak = show.Ad;
    if (auto a = weak.lock()) a->SetState(FullScreenAd::State::Shown);
    // A close right after the show still comes after the show's opening, impression and revenue.
    double closeAfter = std::max(0.0, show.Info.ShownAt + PAID_AFTER + 0.01 - Now());
    _scheduler->After(closeAfter, [this, weak, format, adId] {
        Record({{"answer", "closed"}, {"format", FormatName(format)}, {"ad", adId}});
        if (auto a = weak.lock()) a->Notify([](const FullScreenAd::Handlers& h) {
            if (h.Closed) h.Closed();
        });
    });
    const RewardConfig& reward = _config.For(format).RewardSettings;
    // Skipped when RewardNow has already paid out. DeliverReward cannot serve here, because it
    // looks in _showing, which is empty or holds another show by then; the task works on its own
    // copy.
    if (show.Info.Rewarded && !show.Info.RewardEarned && reward.When == RewardTiming::AfterClose) {
        // The reward of this show comes late: put the show back in the books just for it.
        _scheduler->After(closeAfter + reward.DelaySeconds, [this, show]() mutable {
            Reward value = _config.For(show.Info.AdFormat).RewardSettings.Value;
            Record({{"answer", "reward"}, {"format", FormatName(show.Info.AdFormat)}, {"ad", show.Info.AdId},
                    {"type", value.Type}, {"amount", value.Amount}});
            auto a = show.Ad.lock();
            if (!a) return;
            auto callback = show.RewardCallback;
            a->Notify([callback, value](const FullScreenAd::Handlers& h) {
                if (callback)
                    callback(value);
                else if (h.EarnedReward)
                    h.EarnedReward(value);
            });
        });
    }
    return true;
}

// Only writes the click to the record; the ad's handlers and state are untouched.
bool Sdk::ClickShowing() {
    std::optional<ShowingAd> showing = Showing();
    if (!showing) return false;
    Record({{"call", "click"}, {"format", FormatName(showing->AdFormat)}, {"ad", showing->AdId}});
    return true;
}

// Asks for the reward of the current show. True means it was still to be earned at this moment;
// two quick calls can both return true, yet DeliverReward checks again and pays once.
bool Sdk::RewardNow() {
    int showId;
    {
        std::lock_guard lock(_mutex);
        if (!_showing || !_showing->Info.Rewarded || _showing->Info.RewardEarned) return false;
        showId = _showing->Id;
    }
    Record({{"call", "reward_now"}});
    // A delay of 0 still goes through the scheduler, so the callback runs where the other
    // notifications do and not inside this call.
    _scheduler->After(0, [this, showId] { DeliverReward(showId); });
    return true;
}

// Queues an answer for one coming load of this format. Answers are used up one per load, in the
// order given; when the queue is empty, chance decides again.
void Sdk::SetNextAnswer(Format format, Answer answer) {
    nlohmann::json line = {{"call", "next_answer"}, {"format", FormatName(format)},
                           {"answer", answer.What == Answer::Kind::Fill     ? "fill"
                                      : answer.What == Answer::Kind::NoFill ? "nofill"
                                                                            : "failshow"}};
    if (answer.Error) line["error"] = ErrorJson(*answer.Error);
    {
        std::lock_guard lock(_mutex);
        // The answer is moved away here, so the line for the record has to be built before.
        _answers[static_cast<size_t>(format)].push_back(std::move(answer));
    }
    Record(std::move(line));
}

void Sdk::SetScreen(int width, int height, float safeBottom, float safeTop) {
    std::lock_guard lock(_mutex);
    _screenWidth = width, _screenHeight = height, _safeBottom = safeBottom, _safeTop = safeTop;
}

std::vector<ShownBanner> Sdk::Banners() const {
    std::vector<ShownBanner> out;
    Banners(out);
    return out;
}

// Fills `out` with the banners that are loaded, not hidden and not destroyed, in order of
// creation, placed for the current screen. Y grows upwards and X, Y is the lower left corner: a
// 320 px wide banner centred on a 1080 px screen gets X 380, and one at the top sits its own
// height below the safe top edge.
void Sdk::Banners(std::vector<ShownBanner>& out) const {
    // Asked every frame: the views are gathered into a list each thread keeps, and the shown
    // banners are written over the caller's entries, so an unchanged set allocates nothing.
    thread_local std::vector<std::shared_ptr<BannerView>> views;
    views.clear();
    int w, h;
    float bottom, top;
    {
        std::lock_guard lock(_mutex);
        for (const auto& weak : _banners) {
            // Holding the views strongly lets their own locks be taken after _mutex has been
            // released.
            if (auto v = weak.lock()) views.push_back(std::move(v));
        }
        w = _screenWidth, h = _screenHeight, bottom = _safeBottom, top = _safeTop;
    }
    size_t n = 0;
    for (const auto& v : views) {
        if (v->IsDestroyed() || v->IsHidden() || !v->IsLoaded()) continue;
        if (n == out.size()) out.emplace_back();
        ShownBanner& b = out[n++];
        b.ViewId = v->Id();
        b.UnitId = v->UnitId();
        b.Pixels = BannerPixelSize(v->Size(), w, h);
        float bw = static_cast<float>(b.Pixels.Width), bh = static_cast<float>(b.Pixels.Height);
        float centreX = (static_cast<float>(w) - bw) * 0.5f;
        switch (v->Position()) {
            case BannerPosition::Top: b.X = centreX, b.Y = top - bh; break;
            case BannerPosition::TopLeft: b.X = 0, b.Y = top - bh; break;
            case BannerPosition::TopRight: b.X = static_cast<float>(w) - bw, b.Y = top - bh; break;
            case BannerPosition::Bottom: b.X = centreX, b.Y = bottom; break;
            case BannerPosition::BottomLeft: b.X = 0, b.Y = bottom; break;
            case BannerPosition::BottomRight: b.X = static_cast<float>(w) - bw, b.Y = bottom; break;
            case BannerPosition::Center: b.X = centreX, b.Y = (static_cast<float>(h) - bh) * 0.5f; break;
        }
    }
    // Cuts off entries left from a call that had more banners.
    out.resize(n);
    // The list outlives the call, so without this it would keep dropped banners alive until the
    // thread asked again.
    views.clear();
}

} // namespace Engine::Ads
