// What the ad wrappers share: the network and the main-thread handle they work through, the
// loading stream, the display stream of the current show, and the hand-over of work from the
// network's threads to the main thread.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "ads/AdStatus.h"
#include "ads/AdStatusNote.h"
#include "core/Subject.h"
#include "platform/ads_sdk/AdsSdk.h"
#include "platform/engine/MainThread.h"

namespace NuvraGameKit::Ads {

// The services every wrapper of one facade uses.
struct AdsContext {
    std::shared_ptr<Engine::Ads::Sdk> Sdk;
    Engine::MainThreadHandle MainThread;
    // The UTC clock of the app-open ad's age.
    std::function<std::chrono::system_clock::time_point()> UtcNow = [] { return std::chrono::system_clock::now(); };
};

namespace Detail {

// Contract: public operations are called on the main thread. Work handed over with OnMainThread
// runs there at the next frame, and only while the wrapper still exists.
class WrapperCore : public std::enable_shared_from_this<WrapperCore> {
public:
    virtual ~WrapperCore() = default;
    Core::ISubject<StatusPtr<AdLoadingStatus>>& LoadingStatus() { return _loadingSubject; }
    const std::string& FeedName() const { return _feedName; }

protected:
    // `placement` tells several wrappers of one format apart ("Secondary", a rewarded unit's key).
    WrapperCore(std::shared_ptr<AdsContext> context, std::string feedName, std::string placement)
        : _context(std::move(context)), _feedName(std::move(feedName)), _placement(std::move(placement)) {}

    template <class Self>
    void OnMainThread(std::function<void(Self&)> work) {
        std::weak_ptr<WrapperCore> weak = weak_from_this();
        _context->MainThread.Post([weak, work = std::move(work)] {
            if (auto self = weak.lock()) work(static_cast<Self&>(*self));
        });
    }
    template <class Self>
    std::weak_ptr<Self> WeakSelf() {
        return std::static_pointer_cast<Self>(shared_from_this());
    }
    // From a network thread: hands `work` to the main thread if the wrapper still exists.
    template <class Self>
    static void Post(const std::weak_ptr<Self>& weak, std::function<void(Self&)> work) {
        if (auto self = weak.lock()) self->template OnMainThread<Self>(std::move(work));
    }

    template <class Case, class... Args>
    void PublishLoading(Args&&... args) {
        auto status = std::make_shared<const Case>(std::forward<Args>(args)...);
        Raise(Describe(*status));
        _loadingSubject.Submit(status);
    }
    void Raise(AdStatusNote note) {
        note.Format = _feedName;
        note.Placement = _placement;
        AdStatusFeed.Invoke(note);
    }
    Engine::Ads::Sdk& Network() { return *_context->Sdk; }

    std::shared_ptr<AdsContext> _context;
    std::string _feedName;
    std::string _placement;
    Core::PublishSubject<StatusPtr<AdLoadingStatus>> _loadingSubject{1};
};

// The reward a rewarded show reported, held until its close is resolved, and the wait of a
// close for a late reward. Both are written on the network's threads and read on the main
// thread, so they are guarded.
template <class Family>
class DisplayCore;

class RewardHold {
public:
    struct Payload {
        std::string Type;
        double Amount = 0;
    };
    struct WaitSource {
        std::mutex Mutex;
        bool Finished = false;
    };
    static constexpr double LATE_REWARD_WAIT_SECONDS = 0.5;

protected:
    template <class Family>
    friend class DisplayCore;

    void ClearReward() {
        std::lock_guard lock(_rewardMutex);
        _reward.reset();
    }
    bool HoldsReward() const {
        std::lock_guard lock(_rewardMutex);
        return _reward.has_value();
    }
    std::optional<Payload> TakeReward() {
        std::lock_guard lock(_rewardMutex);
        std::optional<Payload> reward = std::move(_reward);
        _reward.reset();
        return reward;
    }
    // Stores the reward and returns the close wait it ends, if one is running.
    std::shared_ptr<WaitSource> StoreReward(Payload reward) {
        std::lock_guard lock(_rewardMutex);
        _reward = std::move(reward);
        return _wait;
    }
    // Starts the close's wait for a late reward; none when the reward has come already.
    std::shared_ptr<WaitSource> StartWaitUnlessRewarded() {
        std::lock_guard lock(_rewardMutex);
        if (_reward) return nullptr;
        _wait = std::make_shared<WaitSource>();
        return _wait;
    }
    // True for the one caller that ends the wait (the timer or the reward, whichever is first).
    bool FinishWait(const std::shared_ptr<WaitSource>& wait) {
        {
            std::lock_guard lock(wait->Mutex);
            if (wait->Finished) return false;
            wait->Finished = true;
        }
        std::lock_guard lock(_rewardMutex);
        if (_wait == wait) _wait = nullptr;
        return true;
    }
    bool IsWaiting() const {
        std::lock_guard lock(_rewardMutex);
        return _wait != nullptr;
    }

private:
    mutable std::mutex _rewardMutex;
    std::optional<Payload> _reward;
    std::shared_ptr<WaitSource> _wait;
};

// The display stream of a full-screen or banner format.
template <class Family>
class DisplayCore : public WrapperCore {
public:
    using Status = StatusPtr<Family>;
    using Stream = std::shared_ptr<Core::ISubject<Status>>;

protected:
    using WrapperCore::WrapperCore;

    bool ShowRunning() const { return _subject && !_subject->IsCompleted(); }
    Stream NewShowStream() {
        _subject = std::make_shared<Core::PublishSubject<Status>>(1);
        return _subject;
    }
    // A stream that holds one status and is never completed.
    template <class Case>
    Stream OneStatusStream() {
        auto stream = std::make_shared<Core::PublishSubject<Status>>(1);
        auto status = std::make_shared<const Case>();
        Raise(Describe(*status));
        stream->Submit(status);
        return stream;
    }
    // On the current show's stream; dropped when there is none or it is over.
    template <class Case, class... Args>
    void Publish(Args&&... args) {
        if (!ShowRunning()) return;
        auto status = std::make_shared<const Case>(std::forward<Args>(args)...);
        Raise(Describe(*status));
        _subject->Submit(status);
    }
    void CompleteShow() {
        if (_subject) _subject->Complete();
    }

    // The notifications every full-screen format handles alike: opening, a failed show (which
    // ends the stream and runs `reload`), the impression and the paid event.
    template <class Self>
    Engine::Ads::FullScreenAd::Handlers ShowHandlers(void (Self::*reload)()) {
        std::weak_ptr<Self> weak = WeakSelf<Self>();
        Engine::Ads::FullScreenAd::Handlers h;
        h.Opening = [weak] { Post<Self>(weak, [](Self& a) { a.template Publish<typename Family::AdOpening>(); }); };
        h.FailedToShow = [weak, reload](const Engine::Ads::ShowError& e) {
            AdError error = AdError::FromShowError(e);
            Post<Self>(weak, [error, reload](Self& a) {
                a.template Publish<typename Family::AdFailedToShow>(error);
                a.CompleteShow();
                (a.*reload)();
            });
        };
        h.Impression = [weak] {
            Post<Self>(weak, [](Self& a) { a.template Publish<typename Family::AdRecordImpression>(); });
        };
        h.Paid = [weak](const Engine::Ads::AdValue& v) {
            PrecisionType precision = PrecisionFromCode(v.PrecisionCode);
            Post<Self>(weak, [precision, v](Self& a) {
                a.template Publish<typename Family::PaidEvent>(precision, v.Value, v.CurrencyCode);
            });
        };
        return h;
    }

    // Loaded and failed-to-load of an ad object, with a new load at once after a failure.
    template <class Self>
    void AddLoadHandlers(Engine::Ads::FullScreenAd::Handlers& h, void (Self::*reload)()) {
        std::weak_ptr<Self> weak = WeakSelf<Self>();
        h.Loaded = [weak] { Post<Self>(weak, [](Self& a) { a.template PublishLoading<AdLoadingStatus::AdLoaded>(); }); };
        h.FailedToLoad = [weak, reload](const Engine::Ads::LoadError& e) {
            AdError error = AdError::FromLoadError(e);
            Post<Self>(weak, [error, reload](Self& a) {
                a.template PublishLoading<AdLoadingStatus::AdFailedToLoad>(error);
                (a.*reload)();
            });
        };
    }

    // The close of a rewarded format (Self is also a RewardHold): at once when the reward has
    // come, otherwise after a wait for a late one that the reward ends early.
    template <class Self>
    static void OnRewardedClosed(Self& self, void (Self::*reload)()) {
        auto wait = self.StartWaitUnlessRewarded();
        if (!wait) {
            ResolveRewardedClose(self, reload);
            return;
        }
        std::weak_ptr<Self> weak = self.template WeakSelf<Self>();
        self.Network().Timers().After(RewardHold::LATE_REWARD_WAIT_SECONDS, [weak, wait, reload] {
            if (auto a = weak.lock(); a && a->FinishWait(wait)) ResolveRewardedClose(*a, reload);
        });
    }
    template <class Self>
    static void OnRewardEarned(Self& self, const Engine::Ads::Reward& reward, void (Self::*reload)()) {
        auto wait = self.StoreReward({reward.Type, reward.Amount});
        if (wait && self.FinishWait(wait)) ResolveRewardedClose(self, reload);
    }
    // On the main thread: AdClosed with the reward held at that moment, the end of the stream,
    // and the next load.
    template <class Self>
    static void ResolveRewardedClose(Self& self, void (Self::*reload)()) {
        self.template OnMainThread<Self>([reload](Self& a) {
            using Closed = typename Family::ClosedStatusType;
            std::optional<RewardHold::Payload> reward = a.TakeReward();
            std::shared_ptr<const Closed> status;
            if (reward)
                status = std::make_shared<const typename Closed::ClosedWithReward>(reward->Type, reward->Amount);
            else
                status = std::make_shared<const typename Closed::Closed>();
            a.template Publish<typename Family::AdClosed>(status);
            a.CompleteShow();
            (a.*reload)();
        });
    }

    std::shared_ptr<Core::PublishSubject<Status>> _subject;
};

} // namespace Detail

} // namespace NuvraGameKit::Ads
