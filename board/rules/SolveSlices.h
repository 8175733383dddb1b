// The coroutine the solver's search runs as: it suspends where the search says its slice is used
// up, so a caller without worker threads can spread one search over many frames.
#pragma once

#include <coroutine>
#include <exception>
#include <utility>

#include "board/rules/Solver.h"

class SolveSlices {
public:
    struct promise_type {
        SolveResult result;
        std::exception_ptr error;
        SolveSlices get_return_object() { return SolveSlices(Handle::from_promise(*this)); }
        // Nothing runs until the first Resume, and the result stays readable after the end.
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_value(SolveResult r) { result = std::move(r); }
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    SolveSlices(SolveSlices&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    SolveSlices& operator=(SolveSlices&&) = delete;
    ~SolveSlices() {
        if (_handle) _handle.destroy();
    }

    // Runs the search on to its next suspension or its end; rethrows what the search threw
    // (running out of memory).
    void Resume() {
        if (Done()) return;
        _handle.resume();
        if (_handle.promise().error) std::rethrow_exception(std::exchange(_handle.promise().error, nullptr));
    }
    bool Done() const { return _handle.done(); }
    SolveResult& Result() { return _handle.promise().result; }
    const SolveResult& Result() const { return _handle.promise().result; }

private:
    explicit SolveSlices(Handle handle) : _handle(handle) {}
    Handle _handle;
};
