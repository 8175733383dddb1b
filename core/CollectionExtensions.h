// Functional operations over fixed-size arrays (std::array) and growable lists (std::vector).
//
// Each function takes the collection as its first argument. ArrayExtensions and ListExtensions
// are inline namespaces, so `Extensions::Filter(merges, f)` and
// `Extensions::ListExtensions::Filter(merges, f)` both work; overloads pick arrays or lists.
//
// Contract: "an empty value" is T{} (an empty reference, zero, a default record). The callables
// are called in index order and must not change the collection being walked; an exception from
// one passes through and the remaining elements are not visited. An absent collection is a null
// pointer and is accepted only by IsNullOrEmpty and IsNotNullAndNotEmpty.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace NuvraGameKit::Extensions {

namespace Detail {

template <class T, class C, class F>
std::vector<T> Filter(const C& collection, F& lambda) {
    std::vector<T> kept;
    for (const auto& element : collection) {
        if (std::invoke(lambda, element)) kept.push_back(element);
    }
    return kept;
}

template <class T, class C>
T First(const C& collection) {
    return collection.empty() ? T{} : T(collection[0]);
}

template <class T, class C, class F>
T First(const C& collection, F& ifLambda) {
    for (const auto& element : collection) {
        if (std::invoke(ifLambda, element)) return element;
    }
    return T{};
}

template <class T, class C, class D>
T FirstOrElse(const C& collection, D& defaultLambda) {
    return collection.empty() ? T(std::invoke(defaultLambda)) : T(collection[0]);
}

template <class T, class C, class F, class D>
T FirstOrElse(const C& collection, F& ifLambda, D& defaultLambda) {
    for (const auto& element : collection) {
        if (std::invoke(ifLambda, element)) return element;
    }
    return std::invoke(defaultLambda);
}

template <class C>
bool InRange(const C& collection, int32_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < collection.size();
}

} // namespace Detail

inline namespace ArrayExtensions {

template <class T, std::size_t N, class F>
void ForEach(const std::array<T, N>& array, F&& lambda) {
    for (const auto& element : array) std::invoke(lambda, element);
}

// The kept elements in order. A std::array cannot change its length, so the result is the
// runtime-sized array of C++, a std::vector; it is empty, never absent, when nothing is kept.
template <class T, std::size_t N, class F>
std::vector<T> Filter(const std::array<T, N>& array, F&& lambda) {
    return Detail::Filter<T>(array, lambda);
}

template <class T, std::size_t N, class F>
    requires std::is_convertible_v<std::invoke_result_t<F&, const T&>, T>
std::array<T, N> Map(const std::array<T, N>& array, F&& lambda) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<T, N>{T(std::invoke(lambda, array[I]))...};
    }(std::make_index_sequence<N>{});
}

// Maps each element to another element type; nothing is flattened.
template <class T, std::size_t N, class F>
auto FlatMap(const std::array<T, N>& array, F&& lambda) {
    using T2 = std::remove_cvref_t<std::invoke_result_t<F&, const T&>>;
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<T2, N>{T2(std::invoke(lambda, array[I]))...};
    }(std::make_index_sequence<N>{});
}

template <class T, std::size_t N>
std::vector<T> ToList(const std::array<T, N>& array) {
    return std::vector<T>(array.begin(), array.end());
}

template <class T, std::size_t N>
T First(const std::array<T, N>& array) {
    return Detail::First<T>(array);
}
template <class T, std::size_t N, class F>
T First(const std::array<T, N>& array, F&& ifLambda) {
    return Detail::First<T>(array, ifLambda);
}
template <class T, std::size_t N, class D>
T FirstOrElse(const std::array<T, N>& array, D&& defaultLambda) {
    return Detail::FirstOrElse<T>(array, defaultLambda);
}
template <class T, std::size_t N, class F, class D>
T FirstOrElse(const std::array<T, N>& array, F&& ifLambda, D&& defaultLambda) {
    return Detail::FirstOrElse<T>(array, ifLambda, defaultLambda);
}

template <class T, std::size_t N>
bool IsEmpty(const std::array<T, N>&) {
    return N == 0;
}
template <class T, std::size_t N>
bool IsNotEmpty(const std::array<T, N>&) {
    return N != 0;
}
template <class T, std::size_t N>
bool IsNullOrEmpty(const std::array<T, N>* array) {
    return array == nullptr || N == 0;
}
template <class T, std::size_t N>
bool IsNotNullAndNotEmpty(const std::array<T, N>* array) {
    return !IsNullOrEmpty(array);
}

template <class T, std::size_t N>
T Get(const std::array<T, N>& array, int32_t index) {
    return Detail::InRange(array, index) ? array[static_cast<std::size_t>(index)] : T{};
}
template <class T, std::size_t N, class D>
T GetOrElse(const std::array<T, N>& array, int32_t index, D&& defaultLambda) {
    return Detail::InRange(array, index) ? array[static_cast<std::size_t>(index)] : T(std::invoke(defaultLambda));
}

} // namespace ArrayExtensions

inline namespace ListExtensions {

// The kept elements, copied, in order; an empty list, never absent, when nothing is kept.
template <class T, class A, class F>
std::vector<T> Filter(const std::vector<T, A>& list, F&& lambda) {
    return Detail::Filter<T>(list, lambda);
}

template <class T, class A, class F>
    requires std::is_convertible_v<std::invoke_result_t<F&, const T&>, T>
std::vector<T> Map(const std::vector<T, A>& list, F&& lambda) {
    std::vector<T> mapped;
    mapped.reserve(list.size());
    for (const auto& element : list) mapped.push_back(std::invoke(lambda, element));
    return mapped;
}

// Maps each element to another element type; nothing is flattened.
template <class T, class A, class F>
auto FlatMap(const std::vector<T, A>& list, F&& lambda) {
    using T2 = std::remove_cvref_t<std::invoke_result_t<F&, const T&>>;
    std::vector<T2> mapped;
    mapped.reserve(list.size());
    for (const auto& element : list) mapped.push_back(std::invoke(lambda, element));
    return mapped;
}

template <class T, class A>
T First(const std::vector<T, A>& list) {
    return Detail::First<T>(list);
}
template <class T, class A, class F>
T First(const std::vector<T, A>& list, F&& ifLambda) {
    return Detail::First<T>(list, ifLambda);
}
template <class T, class A, class D>
T FirstOrElse(const std::vector<T, A>& list, D&& defaultLambda) {
    return Detail::FirstOrElse<T>(list, defaultLambda);
}
template <class T, class A, class F, class D>
T FirstOrElse(const std::vector<T, A>& list, F&& ifLambda, D&& defaultLambda) {
    return Detail::FirstOrElse<T>(list, ifLambda, defaultLambda);
}

template <class T, class A>
bool IsEmpty(const std::vector<T, A>& list) {
    return list.empty();
}
template <class T, class A>
bool IsNotEmpty(const std::vector<T, A>& list) {
    return !list.empty();
}
template <class T, class A>
bool IsNullOrEmpty(const std::vector<T, A>* list) {
    return list == nullptr || list->empty();
}
template <class T, class A>
bool IsNullOrEmpty(const std::shared_ptr<std::vector<T, A>>& list) {
    return IsNullOrEmpty(list.get());
}
template <class T, class A>
bool IsNotNullAndNotEmpty(const std::vector<T, A>* list) {
    return !IsNullOrEmpty(list);
}
template <class T, class A>
bool IsNotNullAndNotEmpty(const std::shared_ptr<std::vector<T, A>>& list) {
    return !IsNullOrEmpty(list.get());
}

template <class T, class A>
T Get(const std::vector<T, A>& list, int32_t index) {
    return Detail::InRange(list, index) ? T(list[static_cast<std::size_t>(index)]) : T{};
}
template <class T, class A, class D>
T GetOrElse(const std::vector<T, A>& list, int32_t index, D&& defaultLambda) {
    return Detail::InRange(list, index) ? T(list[static_cast<std::size_t>(index)]) : T(std::invoke(defaultLambda));
}

} // namespace ListExtensions

} // namespace NuvraGameKit::Extensions
