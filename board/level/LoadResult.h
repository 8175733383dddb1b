// The outcome of loading a data file: the value, or one error naming the file and the place.
#pragma once

#include <optional>
#include <string>
#include <utility>

template <class T>
struct LoadResult {
    std::optional<T> Value;
    std::string Error;  // empty when Value is set

    static LoadResult Ok(T value) { return {std::move(value), {}}; }
    static LoadResult Fail(std::string error) { return {std::nullopt, std::move(error)}; }
    explicit operator bool() const { return Value.has_value(); }
};
