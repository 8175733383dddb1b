// A boxed value of any type, used where the kit compares something "taken as an object".
//
// Boxing follows the rules of a managed object: an empty reference boxes to the empty (null)
// object, so a null pointer is never "a T"; any other value is copied in with its exact static
// type. The box also remembers whether it holds an empty option of some content type, which is
// what lets the non-generic none recognise a none of any T.
#pragma once

#include <any>
#include <cstddef>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "core/Reference.h"

namespace NuvraGameKit::Core {

template <class T>
class Option;
template <class T>
class None;

namespace Detail {
template <class U>
struct IsOptionOf : std::false_type {};
template <class T>
struct IsOptionOf<Option<T>> : std::true_type {};
template <class U>
struct IsNoneOf : std::false_type {};
template <class T>
struct IsNoneOf<None<T>> : std::true_type {};
} // namespace Detail

class Object {
public:
    // The empty reference.
    Object() = default;
    Object(std::nullptr_t) {}

    template <class U>
        requires(!std::is_same_v<std::remove_cvref_t<U>, Object>)
    Object(U&& value) {
        using Stored = std::remove_cvref_t<U>;
        if constexpr (Detail::IsNoneOf<Stored>::value) {
            _isGenericNone = true;
        } else if constexpr (Detail::IsOptionOf<Stored>::value) {
            _isGenericNone = value.IsNone();
        }
        if (!IsEmptyReference(value)) _value = Stored(std::forward<U>(value));
    }

    bool IsNull() const { return !_value.has_value(); }

    // The boxed value when its type is exactly U, else nullptr.
    template <class U>
    const U* As() const {
        return std::any_cast<U>(&_value);
    }

    template <class U>
    bool Is() const {
        return As<U>() != nullptr;
    }

    // True when the box holds a None<X> (or an Option<X> that is empty) for some X.
    bool IsGenericNone() const { return _isGenericNone; }

    const std::type_info& Type() const { return _value.type(); }

private:
    std::any _value;
    bool _isGenericNone = false;
};

} // namespace NuvraGameKit::Core
