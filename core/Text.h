// The text of any value, as the kit's options print their content.
#pragma once

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "core/Reference.h"

namespace NuvraGameKit::Core {

// An empty reference reads "<null>", a boolean "True" or "False", text as itself, an object
// with a ToString() member through it, a non-empty pointer as the text of what it points to, an
// enumeration as its number, anything streamable as it streams, and anything else as its type.
template <class T>
std::string ToText(const T& value) {
    if constexpr (IsReferenceType<T>) {
        if (IsEmptyReference(value)) return "<null>";
    }
    if constexpr (std::is_same_v<T, bool>) {
        return value ? "True" : "False";
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(value));
    } else if constexpr (requires { value.ToString(); }) {
        return std::string(value.ToString());
    } else if constexpr (std::is_pointer_v<T> && !std::is_void_v<std::remove_pointer_t<T>> &&
                         !std::is_function_v<std::remove_pointer_t<T>>) {
        return ToText(*value);
    } else if constexpr (requires {
                             *value;
                             requires !std::is_void_v<typename T::element_type>;
                         }) {
        return ToText(*value);
    } else if constexpr (requires { typename T::value_type; value.has_value(); *value; }) {
        return ToText(*value);
    } else if constexpr (std::is_enum_v<T>) {
        return std::to_string(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (requires(std::ostream& os) { os << value; }) {
        std::ostringstream out;
        out << value;
        return out.str();
    } else {
        return typeid(T).name();
    }
}

} // namespace NuvraGameKit::Core
