// The kit's optional value: an Option of T is either a Some holding a T or a None holding
// nothing, read with Map, MapOptional and Reduce instead of tests for emptiness.
//
// Representation
// - Option<T> is a small value that refers to an immutable content through a shared_ptr<const T>
//   (empty for a None): copies share the one content, as shared immutable option objects would.
//   Some<T> and None<T> are final classes derived from it that add no state, only their typed
//   members, so a Some or a None passes wherever an Option is expected.
// - A Some may hold an empty reference (T a pointer, shared_ptr, ...): Option<T*>(nullptr) and
//   Map to nullptr give a Some, not a None. Only NoneIfNull turns an empty reference into None.
// - The non-generic none is NoneType, and its only instance is NoneType::Value (C++ cannot have a
//   class and a class template both named None in one namespace). It converts to an empty option
//   of any T: `Option<bool> state = NoneType::Value;`. A default-constructed Option is a none too.
// - "Taken as an object" comparisons go through Object (core/Object.h), a box that holds a value
//   with its exact type and holds nothing for an empty reference. A C++ option is a value and is
//   never absent; the typed Equals overloads that take a pointer stand in for an absent operand.
// - The conversions between T and Some are explicit (`Some(5)`, `static_cast<int>(some)`), so
//   that `some == 5` and `some == otherSome` each have one meaning; T to Option is implicit.
//
// Equality, all results as the kit defines them:
//   Some(x) == y                      x and y equal by T's ==, and y not an empty reference
//   None<T>() == y                    false for every y (so != is true for every y)
//   Some(x).Equals(Object(Some(x)))   false: a Some equals a bare T, not another Some
//   Some(x) == Some(y), .Equals(...)  typed: the contents compared by T's ==
//   None<T>.Equals(Object(o))         o is a None<T>, an empty Option<T>, or NoneType::Value
//   NoneType::Value.Equals(Object(o)) o is NoneType::Value or a none of any content type
//   None<int>().Equals(None<std::string>())   false
#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "core/Object.h"
#include "core/Reference.h"
#include "core/Text.h"

namespace NuvraGameKit::Core {

template <class T>
class Option;
template <class T>
class Some;
template <class T>
class None;

// The non-generic none. Every copy is indistinguishable from NoneType::Value.
class NoneType final {
public:
    static const NoneType Value;

    std::string ToString() const { return "None"; }
    std::size_t GetHashCode() const { return 0; }
    bool Equals(const NoneType&) const { return true; }
    bool Equals(const Object& obj) const { return obj.Is<NoneType>() || obj.IsGenericNone(); }
    friend bool operator==(const NoneType&, const NoneType&) { return true; }

private:
    constexpr NoneType() = default;
};

inline constexpr NoneType NoneType::Value{};

namespace Detail {
struct OptionAccess;

template <class U>
struct OptionContent {};
template <class T>
    requires std::derived_from<T, Option<typename T::ContentType>>
struct OptionContent<T> {
    using Type = typename T::ContentType;
};

// TNew is T itself, or a pointer or shared_ptr to a class derived from what T points to.
template <class TNew, class T>
struct IsSubtypeOf : std::is_same<TNew, T> {};
template <class D, class B>
struct IsSubtypeOf<D*, B*> : std::bool_constant<std::is_same_v<D, B> || std::derived_from<D, B>> {};
template <class D, class B>
struct IsSubtypeOf<std::shared_ptr<D>, std::shared_ptr<B>>
    : std::bool_constant<std::is_same_v<D, B> || std::derived_from<D, B>> {};

template <class TNew, class T>
TNew ViewAs(const T& content) {
    if constexpr (std::is_same_v<TNew, T>) {
        return content;
    } else if constexpr (std::is_pointer_v<T>) {
        static_assert(std::is_polymorphic_v<std::remove_pointer_t<T>>,
                      "OfType can only narrow pointers to polymorphic classes");
        return dynamic_cast<TNew>(content);
    } else {
        static_assert(std::is_polymorphic_v<typename T::element_type>,
                      "OfType can only narrow pointers to polymorphic classes");
        return std::dynamic_pointer_cast<typename TNew::element_type>(content);
    }
}
} // namespace Detail

template <class T>
class Option {
public:
    using ContentType = T;

    // A None.
    Option() noexcept = default;
    Option(NoneType) noexcept {}
    // A Some, also for an empty reference.
    Option(const T& value) : _content(std::make_shared<const T>(value)) {}
    Option(T&& value) : _content(std::make_shared<const T>(std::move(value))) {}
    template <class U>
        requires(std::is_convertible_v<U &&, T> && !std::is_same_v<std::remove_cvref_t<U>, T> &&
                 !std::is_same_v<std::remove_cvref_t<U>, NoneType> &&
                 !std::is_base_of_v<Option, std::remove_cvref_t<U>>)
    Option(U&& value) : _content(std::make_shared<const T>(std::forward<U>(value))) {}

    bool IsNone() const { return _content == nullptr; }

    // A Some of map(content) (even when that is an empty reference), or a None of the result type
    // without calling map.
    template <class F>
    auto Map(F&& map) const -> Option<std::remove_cvref_t<std::invoke_result_t<F&, const T&>>> {
        using TResult = std::remove_cvref_t<std::invoke_result_t<F&, const T&>>;
        if (IsNone()) return Option<TResult>();
        return Option<TResult>(std::in_place, std::invoke(map, *_content));
    }

    // The option that map(content) returns, or a None of its content type without calling map.
    template <class F>
    auto MapOptional(F&& map) const
        -> Option<typename Detail::OptionContent<std::remove_cvref_t<std::invoke_result_t<F&, const T&>>>::Type> {
        using TResult =
            typename Detail::OptionContent<std::remove_cvref_t<std::invoke_result_t<F&, const T&>>>::Type;
        if (IsNone()) return Option<TResult>();
        return std::invoke(map, *_content);
    }

    T Reduce(const T& whenNone) const { return IsNone() ? whenNone : *_content; }

    // whenNone is called only on a None.
    template <class F>
        requires(std::invocable<F&> && std::is_convertible_v<std::invoke_result_t<F&>, T>)
    T Reduce(F&& whenNone) const {
        if (IsNone()) return std::invoke(whenNone);
        return *_content;
    }

    // Narrows to TNew: a None unless TNew is T or a pointer/shared_ptr to a class derived from
    // T's; a Some holding an empty reference when the content is not actually a TNew.
    template <class TNew>
    Option<TNew> OfType() const {
        if constexpr (!Detail::IsSubtypeOf<TNew, T>::value) {
            return Option<TNew>();
        } else {
            if (IsNone()) return Option<TNew>();
            return Option<TNew>(std::in_place, Detail::ViewAs<TNew>(*_content));
        }
    }

    // "Some(<content>)" or "None".
    std::string ToString() const { return IsNone() ? "None" : "Some(" + ContentToString() + ")"; }

    // The content's hash, or 0 for a None and for an empty reference.
    std::size_t GetHashCode() const {
        if (IsNone() || IsEmptyReference(*_content)) return 0;
        return std::hash<T>{}(*_content);
    }

    // Equality with any object; see the table at the top of this file.
    bool Equals(const Object& obj) const {
        if (IsNone()) {
            if (obj.Is<NoneType>()) return true;
            if (obj.Is<None<T>>()) return true;
            const auto* option = obj.As<Option<T>>();
            return option != nullptr && option->IsNone();
        }
        const T* other = obj.As<T>();
        return other != nullptr && *other == *_content;
    }

    friend bool operator==(const Option& option, const T& value) { return option.Equals(Object(value)); }

protected:
    template <class>
    friend class Option;
    friend struct Detail::OptionAccess;

    template <class... Args>
    explicit Option(std::in_place_t, Args&&... args) : _content(std::make_shared<const T>(std::forward<Args>(args)...)) {}

    std::string ContentToString() const { return ToText(*_content); }

    std::shared_ptr<const T> _content;
};

template <class T>
class Some final : public Option<T> {
public:
    explicit Some(T value) : Option<T>(std::in_place, std::move(value)) {}

    const T& Content() const { return *this->_content; }
    explicit operator T() const { return Content(); }

    using Option<T>::Equals;
    // Typed equality: the contents compared by T's == (two empty references are equal).
    bool Equals(const Some& other) const { return Content() == other.Content(); }
    bool Equals(const Some* other) const { return other != nullptr && Equals(*other); }

    friend bool operator==(const Some& a, const Some& b) { return a.Equals(b); }
};

template <class T>
Some(T) -> Some<T>;

template <class T>
class None final : public Option<T> {
public:
    None() noexcept = default;

    using Option<T>::Equals;
    bool Equals(const None&) const { return true; }
    bool Equals(const None* other) const { return other != nullptr; }
    bool Equals(const NoneType&) const { return true; }

    friend bool operator==(const None&, const None&) { return true; }
};

namespace Detail {
// Read access to an option's content for the kit's own helpers.
struct OptionAccess {
    // The content, or nullptr for a None.
    template <class T>
    static const T* Content(const Option<T>& option) {
        return option._content.get();
    }
};
} // namespace Detail

} // namespace NuvraGameKit::Core
