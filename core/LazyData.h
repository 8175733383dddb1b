// The outcome of an asynchronous load: loading, failed with an error, done with data, or done
// without data.
#pragma once

#include <exception>
#include <utility>

#include "core/Reference.h"
#include "platform/engine/Task.h"

namespace NuvraGameKit::Core {

// An immutable value made by one of four factories. Value() is OrEmpty<T>: T itself when T can
// be empty (a shared_ptr, a pointer), else std::optional<T>, so "no data" is always expressible.
template <class T>
class LazyData {
public:
    using ValueType = OrEmpty<T>;

    static LazyData Loading() { return LazyData(true, nullptr, ValueType{}); }
    static LazyData Error(std::exception_ptr exception) { return LazyData(false, std::move(exception), ValueType{}); }
    static LazyData Data(ValueType data) { return LazyData(false, nullptr, std::move(data)); }
    static LazyData Empty() { return LazyData(false, nullptr, ValueType{}); }

    bool IsLoading() const { return _isLoading; }
    const std::exception_ptr& Exception() const { return _exception; }
    const ValueType& Value() const { return _value; }
    bool isEmpty() const { return !_isLoading && !_exception && IsEmptyReference(_value); }

    // Completes at once with Value() when the load is over; otherwise checks again once per
    // frame. A LazyData never changes, so for a value made by Loading() the task stays pending
    // for good, polling once a frame, until the runtime shuts down and reclaims its frame. The
    // task works on its own copy, so it never refers to a LazyData that has gone away.
    Engine::Task<ValueType> AwaitDataOrNull() const { return AwaitData(*this); }

private:
    LazyData(bool isLoading, std::exception_ptr exception, ValueType value)
        : _isLoading(isLoading), _exception(std::move(exception)), _value(std::move(value)) {}

    static Engine::Task<ValueType> AwaitData(LazyData data) {
        while (data.IsLoading()) co_await Engine::Yield();
        co_return data.Value();
    }

    bool _isLoading;
    std::exception_ptr _exception;
    ValueType _value;
};

} // namespace NuvraGameKit::Core
