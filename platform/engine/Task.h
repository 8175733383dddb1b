// Tasks: eager C++20 coroutines for the kit's asynchronous operations.
//
// A task runs at once until it awaits something. `co_await Engine::Yield()` hands control back
// to the main loop and resumes on its next frame; `co_await otherTask` resumes when that task
// completes. Tasks are not owned by a component: a task whose handle is dropped keeps running
// until it completes (fire and forget). Frames still pending when the runtime shuts down are
// destroyed with it. An error that no awaiter ever observes is logged when the task is dropped.
#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace Engine {

namespace detail {
void RegisterTaskFrame(std::coroutine_handle<> h);
void UnregisterTaskFrame(std::coroutine_handle<> h);
void ScheduleYield(std::coroutine_handle<> h);
void ReportUnobservedTaskError(std::exception_ptr e);

struct TaskStateBase {
    bool done = false;
    bool observed = false;
    std::exception_ptr error;
    std::coroutine_handle<> continuation;
    ~TaskStateBase() {
        if (error && !observed) ReportUnobservedTaskError(error);
    }
};

template <class T>
struct TaskState : TaskStateBase {
    std::optional<T> value;
};
template <>
struct TaskState<void> : TaskStateBase {};

template <class T>
struct PromiseBase {
    std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();

    PromiseBase() = default;
    std::suspend_never initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
            auto state = h.promise().state;  // keep the state alive past the frame
            std::coroutine_handle<> next = state->continuation;
            state->continuation = {};
            h.destroy();
            return next ? next : std::noop_coroutine();
        }
        void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() {
        state->error = std::current_exception();
        state->done = true;
    }
};
} // namespace detail

template <class T = void>
class Task {
public:
    struct promise_type : detail::PromiseBase<T> {
        promise_type() { detail::RegisterTaskFrame(std::coroutine_handle<promise_type>::from_promise(*this)); }
        ~promise_type() { detail::UnregisterTaskFrame(std::coroutine_handle<promise_type>::from_promise(*this)); }
        Task get_return_object() { return Task(this->state); }
        template <class V>
        void return_value(V&& v) {
            this->state->value.emplace(std::forward<V>(v));
            this->state->done = true;
        }
    };

    Task() = default;
    explicit Task(std::shared_ptr<detail::TaskState<T>> s) : _state(std::move(s)) {}

    bool IsValid() const { return _state != nullptr; }
    bool IsCompleted() const { return _state && _state->done; }
    bool IsFaulted() const { return _state && _state->done && _state->error; }
    // The result of a completed task; rethrows its error.
    T Result() const {
        _state->observed = true;
        if (_state->error) std::rethrow_exception(_state->error);
        return *_state->value;
    }
    std::exception_ptr Error() const {
        _state->observed = true;
        return _state->error;
    }

    bool await_ready() const noexcept { return _state->done; }
    void await_suspend(std::coroutine_handle<> h) { _state->continuation = h; }
    T await_resume() { return Result(); }

private:
    std::shared_ptr<detail::TaskState<T>> _state;
};

template <>
class Task<void> {
public:
    struct promise_type : detail::PromiseBase<void> {
        promise_type() { detail::RegisterTaskFrame(std::coroutine_handle<promise_type>::from_promise(*this)); }
        ~promise_type() { detail::UnregisterTaskFrame(std::coroutine_handle<promise_type>::from_promise(*this)); }
        Task get_return_object() { return Task(this->state); }
        void return_void() { this->state->done = true; }
    };

    Task() = default;
    explicit Task(std::shared_ptr<detail::TaskState<void>> s) : _state(std::move(s)) {}

    bool IsValid() const { return _state != nullptr; }
    bool IsCompleted() const { return _state && _state->done; }
    bool IsFaulted() const { return _state && _state->done && _state->error; }
    void Result() const {
        _state->observed = true;
        if (_state->error) std::rethrow_exception(_state->error);
    }
    std::exception_ptr Error() const {
        _state->observed = true;
        return _state->error;
    }

    bool await_ready() const noexcept { return _state->done; }
    void await_suspend(std::coroutine_handle<> h) { _state->continuation = h; }
    void await_resume() { Result(); }

private:
    std::shared_ptr<detail::TaskState<void>> _state;
};

// Hands control back to the main loop; the task resumes on the next frame.
struct YieldAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { detail::ScheduleYield(h); }
    void await_resume() const noexcept {}
};
inline YieldAwaiter Yield() { return {}; }

// A task that has already completed with a value.
template <class T>
Task<T> FromResult(T value) {
    co_return value;
}

} // namespace Engine
