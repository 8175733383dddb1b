// The outcome of a storage operation: a value, or an error text that names the path involved.
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Engine::Storage {

// Success or an error text; nothing is thrown across the storage interface.
class [[nodiscard]] Status {
public:
    static Status Ok() { return Status(); }
    static Status Fail(std::string error) { return Status(std::move(error)); }

    bool IsOk() const { return _error.empty(); }
    explicit operator bool() const { return IsOk(); }
    const std::string& Error() const { return _error; }

private:
    Status() = default;
    explicit Status(std::string error) : _error(std::move(error)) {
        assert(!_error.empty() && "a failed Status needs an error text");
    }
    std::string _error;
};

// A value, or an error text.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : _state(std::in_place_index<0>, std::move(value)) {}
    static Result Fail(std::string error) { return Result(std::in_place_index<1>, std::move(error)); }
    // Every error line of a load that found several problems, one per line.
    static Result Fail(const std::vector<std::string>& errors) {
        std::string text;
        for (const std::string& error : errors) text += (text.empty() ? "" : "\n") + error;
        return Fail(std::move(text));
    }

    bool IsOk() const { return _state.index() == 0; }
    explicit operator bool() const { return IsOk(); }

    const T& Value() const& {
        assert(IsOk() && "Value() read from a failed Result; check IsOk() first");
        return std::get<0>(_state);
    }
    T&& Value() && {
        assert(IsOk() && "Value() read from a failed Result; check IsOk() first");
        return std::get<0>(std::move(_state));
    }
    const std::string& Error() const {
        assert(!IsOk() && "Error() read from a successful Result");
        return std::get<1>(_state);
    }

private:
    template <size_t I, class V>
    Result(std::in_place_index_t<I> index, V&& v) : _state(index, std::forward<V>(v)) {}
    std::variant<T, std::string> _state;
};

} // namespace Engine::Storage
