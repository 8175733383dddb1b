// Reactive subjects: streams of values owned by one component and followed by subscribers,
// which are called synchronously, in subscription order, and start from a replay of the last
// few values.
//
// Sections: ownership - ISubject / IBehaviorSubject - Observer - Subject - BehaviorSubject,
// PublishSubject.
//
// Ownership
// - A subject is a plain member of the component that owns it and is neither copied nor moved.
//   Its list of observers, its completion flag and its replay buffer live in a shared state
//   object (Detail::SubjectState) that the subject owns; while Submit, Complete or Subscribe
//   runs, the running call holds a strong reference to that state as well, so a callable that
//   destroys the subject mid-broadcast frees nothing that is still in use.
// - An Observer is held as std::shared_ptr by the subject's list and by the subscriber that keeps
//   the handle returned by Subscribe. Its back-reference to the subject is a weak_ptr, so there
//   is no ownership cycle, and disposing an observer whose subject is gone does nothing.
// - Every call of an observer's callable is made through a strong reference (the broadcast's
//   copy of the list, the replaying Subscribe, the completion walk), so an observer is never
//   freed while its own callable runs, even if the callable drops the last outside handle.
//
// Re-entrancy
// - Submit broadcasts to a copy of the observer list taken after the value is stored.
// - Complete walks the live list: an observer removed before its turn is not called, one that
//   subscribes during the walk is reached too, and a nested Complete only sets the flag.
// - Subscribe replays a copy of the buffer, and stops replaying if the new observer is removed
//   during its own replay (a removed observer is never called again outside a broadcast that
//   had already copied the list).
//
// Typical use:
//     BehaviorSubject<GameState> _gameStateSubject{GameState::LOADING};       // owner
//     IBehaviorSubject<GameState>& State() { return _gameStateSubject; }       // read-only view
//     _gameStateObserver = gm.State().Subscribe([this](GameState s) { Bind(s); });
//     if (_gameStateObserver) { _gameStateObserver->Dispose(); _gameStateObserver = nullptr; }
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/IDisposer.h"

namespace NuvraGameKit::Core {

template <class T>
class Observer;

namespace Detail {
template <class T>
class SubjectState;

// Only a subject's state may construct an Observer.
class ObserverKey {
    template <class T>
    friend class SubjectState;
    ObserverKey() = default;
};
} // namespace Detail

// The subscriber's view of a stream. Both forms register the callables and replay the buffer,
// oldest first, before they return the new observer.
template <class T>
class ISubject {
public:
    using UpdateCallable = std::function<void(const T&)>;
    using CompleteCallable = std::function<void()>;

    [[nodiscard]] virtual std::shared_ptr<Observer<T>> Subscribe(UpdateCallable update) = 0;
    [[nodiscard]] virtual std::shared_ptr<Observer<T>> Subscribe(UpdateCallable update,
                                                                 CompleteCallable onComplete) = 0;

protected:
    ~ISubject() = default;
};

// A stream that always has a current value.
template <class T>
class IBehaviorSubject : public virtual ISubject<T> {
public:
    virtual T Value() const = 0;

protected:
    ~IBehaviorSubject() = default;
};

// One subscription: the subscriber's two callables and a non-owning link to its subject.
template <class T>
class Observer final : public IDisposer {
public:
    using NotifyCallable = std::function<void(const T&)>;
    using CompleteCallable = std::function<void()>;

    Observer(Detail::ObserverKey, NotifyCallable notifyAction, CompleteCallable onComplete,
             std::weak_ptr<Detail::SubjectState<T>> parent)
        : NotifyAction(std::move(notifyAction)),
          OnCompleteAction(onComplete ? std::move(onComplete) : CompleteCallable([] {})),
          _parent(std::move(parent)) {}

    Observer(const Observer&) = delete;
    Observer& operator=(const Observer&) = delete;

    const NotifyCallable NotifyAction;
    // Does nothing when the subscriber gave no completion callable.
    const CompleteCallable OnCompleteAction;

    void Notify(const T& value) const { NotifyAction(value); }

    // Removes this observer from its subject. Does nothing when it is no longer registered or
    // when the subject no longer exists.
    void Dispose() override {
        if (auto parent = _parent.lock()) parent->Dispose(this);
    }

private:
    friend class Detail::SubjectState<T>;
    void OnComplete() const { OnCompleteAction(); }

    std::weak_ptr<Detail::SubjectState<T>> _parent;
};

namespace Detail {

// The state of one subject, shared by the subject and by the calls running on it.
template <class T>
class SubjectState final : public std::enable_shared_from_this<SubjectState<T>> {
public:
    explicit SubjectState(int32_t replay) : _replay(replay) {}

    bool IsCompleted() const { return _isCompleted; }
    const std::vector<T>& Values() const { return _values; }
    void SetInitialValue(T value) { _values.push_back(std::move(value)); }

    // The value is stored first, then the observers registered at this moment are called from
    // a copy of the list: late subscribers get the value through their replay instead, and an
    // observer disposed mid-broadcast is still called if it comes later in the copy.
    void Submit(T value) {
        auto keepAlive = this->shared_from_this();
        if (_isCompleted) return;
        if (_replay > 0) {
            if (_values.size() == static_cast<std::size_t>(_replay)) _values.erase(_values.begin());
            _values.push_back(value);
        }
        const auto copy = _observers;
        for (const auto& observer : copy) observer->Notify(value);
    }

    // Walks the live list with a cursor that Dispose and DisposeAll keep in step, so every
    // observer still registered when the walk reaches it is called once, in order; one removed
    // before its turn is not called, and one subscribed during the walk is reached too. A
    // Complete from inside a completion callable only sets the flag: the outer walk goes on.
    void Complete() {
        auto keepAlive = this->shared_from_this();
        _isCompleted = true;
        if (_completing) return;
        struct WalkGuard {
            SubjectState& state;
            ~WalkGuard() { state._completing = false; }
        } guard{*this};
        _completing = true;
        _cursor = 0;
        while (_cursor < _observers.size()) {
            const auto observer = _observers[_cursor++];
            observer->OnComplete();
        }
        _completing = false;
        DisposeAll();
    }

    // Registers, then replays a copy of the buffer, so a callable that submits during the replay
    // does not change what is being replayed (it reaches the new observer by broadcast instead).
    // The replay stops early if the observer is removed during it.
    std::shared_ptr<Observer<T>> Subscribe(typename Observer<T>::NotifyCallable update,
                                           typename Observer<T>::CompleteCallable onComplete) {
        if (!update) throw std::invalid_argument("update must be a callable");
        auto keepAlive = this->shared_from_this();
        auto observer = std::make_shared<Observer<T>>(ObserverKey{}, std::move(update),
                                                      std::move(onComplete), this->weak_from_this());
        _observers.push_back(observer);
        const auto replay = _values;
        for (const T& value : replay) {
            if (!IsRegistered(observer.get())) break;
            observer->Notify(value);
        }
        return observer;
    }

    void Dispose(const Observer<T>* observer) {
        for (std::size_t i = 0; i < _observers.size(); ++i) {
            if (_observers[i].get() != observer) continue;
            _observers.erase(_observers.begin() + static_cast<std::ptrdiff_t>(i));
            if (_completing && i < _cursor) --_cursor;
            return;
        }
    }

    void DisposeAll() {
        _observers = {};
        _cursor = 0;
    }

private:
    bool IsRegistered(const Observer<T>* observer) const {
        for (const auto& entry : _observers) {
            if (entry.get() == observer) return true;
        }
        return false;
    }

    std::vector<std::shared_ptr<Observer<T>>> _observers;
    bool _isCompleted = false;
    int32_t _replay;
    std::vector<T> _values;
    bool _completing = false;
    std::size_t _cursor = 0;
};

} // namespace Detail

// The owner's side of a stream: submit, complete and manage observers. Only BehaviorSubject and
// PublishSubject construct one.
//
// Contract: Submit after Complete is ignored; Subscribe never checks completion (it registers
// and replays); a callable's exception stops the running broadcast or replay and reaches the
// caller, with the value kept in the buffer and the observer kept registered; an exception
// from a completion callable stops the walk and leaves the remaining observers registered.
template <class T>
class Subject : public virtual ISubject<T> {
public:
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;
    virtual ~Subject() = default;

    void Submit(T value) { _state->Submit(std::move(value)); }
    void Complete() { _state->Complete(); }

    [[nodiscard]] std::shared_ptr<Observer<T>> Subscribe(typename ISubject<T>::UpdateCallable update) override {
        return _state->Subscribe(std::move(update), nullptr);
    }
    [[nodiscard]] std::shared_ptr<Observer<T>> Subscribe(typename ISubject<T>::UpdateCallable update,
                                                         typename ISubject<T>::CompleteCallable onComplete) override {
        return _state->Subscribe(std::move(update), std::move(onComplete));
    }

    // Removes that observer (compared by identity) if it is registered here.
    void Dispose(const Observer<T>& observer) { _state->Dispose(&observer); }
    void Dispose(const std::shared_ptr<Observer<T>>& observer) {
        if (observer) _state->Dispose(observer.get());
    }
    void DisposeAll() { _state->DisposeAll(); }

    bool IsCompleted() const { return _state->IsCompleted(); }

protected:
    // An empty buffer of capacity replay; 0 keeps no buffer.
    explicit Subject(int32_t replay = 0) : _state(MakeState(replay)) {}
    // The buffer starts with initialValue as its only element. The tag keeps this form apart
    // from the one above when T is itself an integer.
    Subject(std::in_place_t, T initialValue, int32_t replay = 0) : _state(MakeState(replay)) {
        _state->SetInitialValue(std::move(initialValue));
    }

    const std::vector<T>& Values() const { return _state->Values(); }

private:
    static std::shared_ptr<Detail::SubjectState<T>> MakeState(int32_t replay) {
        if (replay < 0) throw std::invalid_argument("replay must be a positive int");
        return std::make_shared<Detail::SubjectState<T>>(replay);
    }

    std::shared_ptr<Detail::SubjectState<T>> _state;
};

// Always holds exactly one current value (replay 1), starting with the initial one.
template <class T>
class BehaviorSubject final : public Subject<T>, public IBehaviorSubject<T> {
public:
    explicit BehaviorSubject(T initialValue) : Subject<T>(std::in_place, std::move(initialValue), 1) {}

    T Value() const override { return this->Values()[0]; }

    using Subject<T>::Subscribe;
};

// Starts empty and keeps the last `replay` values for late subscribers.
template <class T>
class PublishSubject final : public Subject<T> {
public:
    explicit PublishSubject(int32_t replay = 0) : Subject<T>(replay) {}
};

} // namespace NuvraGameKit::Core
