// Error handling for tasks: drop a fire-and-forget task's error, or turn a failure into an
// empty result.
#pragma once

#include <utility>

#include "core/Reference.h"
#include "platform/engine/Task.h"

namespace NuvraGameKit::Extensions {

struct TaskExtensions {
    // Waits for task in the background and returns at once. A later failure of any kind is
    // observed and dropped, so nothing is logged or reported for it.
    template <class T>
    static void Catch(Engine::Task<T> task) {
        (void)Swallow(std::move(task));
    }

    // Completes with task's result, or with an empty value when task fails with any error.
    // Never fails itself. The result type is OrEmpty<T> (T, or std::optional<T> for a plain T).
    template <class T>
    static Engine::Task<Core::OrEmpty<T>> CatchToNull(Engine::Task<T> task) {
        try {
            co_return Core::OrEmpty<T>(co_await task);
        } catch (...) {
        }
        co_return Core::OrEmpty<T>{};
    }

private:
    template <class T>
    static Engine::Task<> Swallow(Engine::Task<T> task) {
        try {
            co_await task;
        } catch (...) {
        }
    }
};

} // namespace NuvraGameKit::Extensions
