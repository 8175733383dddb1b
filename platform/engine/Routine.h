// Routines: C++20 coroutines owned by a component and resumed by the frame loop.
//
//   Engine::Routine Blink() {
//       while (true) {
//           Toggle();
//           co_await Engine::WaitForSeconds(0.5f);
//       }
//   }
//   RoutineId id = StartCoroutine(Blink());
//
// A routine runs at once up to its first wait. Waits for game seconds follow the time scale
// (a scale of 0 holds them); real-time waits do not. All routines of a component stop when it
// is destroyed.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>

namespace Engine {

enum class WaitKind { None, NextFrame, GameSeconds, RealSeconds, EndOfFrame, Until };

class Routine {
public:
    struct promise_type {
        WaitKind waitKind = WaitKind::None;
        double waitUntil = 0;       // game or real time at which the wait ends
        long long waitFrame = 0;    // frame in which the routine suspended
        std::function<bool()> predicate;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : _handle(h) {}
    Routine(Routine&& o) noexcept : _handle(o._handle) { o._handle = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (_handle) _handle.destroy();
            _handle = o._handle;
            o._handle = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (_handle) _handle.destroy();
    }

    // Hands the coroutine to the scheduler.
    Handle Release() {
        Handle h = _handle;
        _handle = {};
        return h;
    }

private:
    Handle _handle;
};

namespace detail {
long long CurrentFrame();
double CurrentGameTime();
double CurrentRealTime();
} // namespace detail

struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0;
    std::function<bool()> predicate;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        auto& p = h.promise();
        p.waitKind = kind;
        p.waitFrame = detail::CurrentFrame();
        if (kind == WaitKind::GameSeconds) p.waitUntil = detail::CurrentGameTime() + seconds;
        if (kind == WaitKind::RealSeconds) p.waitUntil = detail::CurrentRealTime() + seconds;
        p.predicate = std::move(predicate);
    }
    void await_resume() const noexcept {}
};

// Resume on the next frame.
inline WaitAwaiter NextFrame() { return {WaitKind::NextFrame, 0, {}}; }
// Resume once this many seconds of game time have passed.
inline WaitAwaiter WaitForSeconds(double s) { return {WaitKind::GameSeconds, s, {}}; }
// Resume once this many seconds of real time have passed, whatever the time scale.
inline WaitAwaiter WaitForSecondsRealtime(double s) { return {WaitKind::RealSeconds, s, {}}; }
// Resume at the end of this frame, after rendering.
inline WaitAwaiter WaitForEndOfFrame() { return {WaitKind::EndOfFrame, 0, {}}; }
// Resume on the first later frame on which the predicate holds.
inline WaitAwaiter WaitUntil(std::function<bool()> predicate) { return {WaitKind::Until, 0, std::move(predicate)}; }

} // namespace Engine
