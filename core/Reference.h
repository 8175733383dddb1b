// Which value types count as references, and whether a given reference is empty.
//
// The kit's options and object extensions treat some C++ types the way a managed language
// treats references: they can be "empty" (null), and an empty one is never "a T" when compared
// as an object. Raw pointers, std::nullptr_t, the standard smart pointers, std::function and
// std::optional are references here; every other type is a plain value and is never empty.
// Other handle types (the engine's Ref<T>) join by specialising ReferenceTraits.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include "platform/engine/Object.h"

namespace NuvraGameKit::Core {

template <class T>
struct ReferenceTraits {
    static constexpr bool IsReference =
        std::is_pointer_v<T> || std::is_null_pointer_v<T> || std::is_member_pointer_v<T>;
    static bool IsEmpty(const T& value) {
        if constexpr (IsReference) {
            return value == nullptr;
        } else {
            (void)value;
            return false;
        }
    }
};

template <class U>
struct ReferenceTraits<std::shared_ptr<U>> {
    static constexpr bool IsReference = true;
    static bool IsEmpty(const std::shared_ptr<U>& value) { return value == nullptr; }
};

template <class U, class D>
struct ReferenceTraits<std::unique_ptr<U, D>> {
    static constexpr bool IsReference = true;
    static bool IsEmpty(const std::unique_ptr<U, D>& value) { return value == nullptr; }
};

// A weak pointer whose target has gone reads as empty, like a destroyed engine object.
template <class U>
struct ReferenceTraits<std::weak_ptr<U>> {
    static constexpr bool IsReference = true;
    static bool IsEmpty(const std::weak_ptr<U>& value) { return value.expired(); }
};

template <class S>
struct ReferenceTraits<std::function<S>> {
    static constexpr bool IsReference = true;
    static bool IsEmpty(const std::function<S>& value) { return !value; }
};

template <class U>
struct ReferenceTraits<std::optional<U>> {
    static constexpr bool IsReference = true;
    static bool IsEmpty(const std::optional<U>& value) { return !value.has_value(); }
};

// An engine reference reads as empty once its target has been destroyed.
template <class U>
struct ReferenceTraits<Engine::Ref<U>> {
    static constexpr bool IsReference = true;
    static bool IsEmpty(const Engine::Ref<U>& value) { return value.Get() == nullptr; }
};

template <class T>
inline constexpr bool IsReferenceType = ReferenceTraits<std::remove_cvref_t<T>>::IsReference;

template <class T>
bool IsEmptyReference(const T& value) {
    return ReferenceTraits<std::remove_cvref_t<T>>::IsEmpty(value);
}

// T itself when it can be empty, else std::optional<T>: the type of "a T or an empty value"
// for the kit's asynchronous results (an empty shared_ptr, or an empty optional<int>).
template <class T>
using OrEmpty = std::conditional_t<IsReferenceType<T>, T, std::optional<T>>;

} // namespace NuvraGameKit::Core
