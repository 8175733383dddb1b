// Copies of vectors and colours with one component replaced, shifted or mapped.
//
// VectorExt and ColorExt stay named namespaces (not inline): their one-letter operations read
// best qualified, as in `VectorExt::Y(position, 0.5f)` or `ColorExt::A(tint, 0.3f)`. A left-out
// value argument is 0.
#pragma once

#include <concepts>
#include <functional>

#include "platform/engine/Math.h"

namespace NuvraGameKit::Extensions {

namespace VectorExt {

// The vector comes in by value, so the caller's own vector is unchanged. Leaving out the number
// clears the component: Y({1, 2, 3}) gives {1, 0, 3}.
inline Engine::Vector3 X(Engine::Vector3 vector, float x = 0) { return {x, vector.y, vector.z}; }
inline Engine::Vector3 Y(Engine::Vector3 vector, float y = 0) { return {vector.x, y, vector.z}; }
inline Engine::Vector3 Z(Engine::Vector3 vector, float z = 0) { return {vector.x, vector.y, z}; }

// The constraint keeps plain numbers out of this overload. Without it, X(v, 2) would match F = int
// exactly, win over the float form, which needs a conversion, and fail to compile at std::invoke.
template <class F>
    requires std::invocable<F&, float>
Engine::Vector3 X(Engine::Vector3 vector, F&& mapper) {
    return {static_cast<float>(std::invoke(mapper, vector.x)), vector.y, vector.z};
}
template <class F>
    requires std::invocable<F&, float>
Engine::Vector3 Y(Engine::Vector3 vector, F&& mapper) {
    // The cast lets a mapper return double or int, which the braces could otherwise reject as
    // narrowing. Mapping Y of {1, 2, 3} with v * 2.0 gives {1, 4, 3}.
    return {vector.x, static_cast<float>(std::invoke(mapper, vector.y)), vector.z};
}
template <class F>
    requires std::invocable<F&, float>
Engine::Vector3 Z(Engine::Vector3 vector, F&& mapper) {
    return {vector.x, vector.y, static_cast<float>(std::invoke(mapper, vector.z))};
}

// Unlike X, Y and Z, a left-out number changes nothing here, since it adds 0: AddY({1, 2, 3})
// stays {1, 2, 3}, and AddY({1, 2, 3}, 0.5f) gives {1, 2.5, 3}.
inline Engine::Vector3 AddX(Engine::Vector3 vector, float x = 0) { return {vector.x + x, vector.y, vector.z}; }
inline Engine::Vector3 AddY(Engine::Vector3 vector, float y = 0) { return {vector.x, vector.y + y, vector.z}; }
inline Engine::Vector3 AddZ(Engine::Vector3 vector, float z = 0) { return {vector.x, vector.y, vector.z + z}; }

inline Engine::Vector2 X(Engine::Vector2 vector, float x = 0) { return {x, vector.y}; }
inline Engine::Vector2 Y(Engine::Vector2 vector, float y = 0) { return {vector.x, y}; }
inline Engine::Vector2 AddX(Engine::Vector2 vector, float x = 0) { return {vector.x + x, vector.y}; }
inline Engine::Vector2 AddY(Engine::Vector2 vector, float y = 0) { return {vector.x, vector.y + y}; }

} // namespace VectorExt

namespace ColorExt {

inline Engine::Color R(Engine::Color color, float r = 0) { return {r, color.g, color.b, color.a}; }
inline Engine::Color G(Engine::Color color, float g = 0) { return {color.r, g, color.b, color.a}; }
inline Engine::Color B(Engine::Color color, float b = 0) { return {color.r, color.g, b, color.a}; }
// Leaving out the number sets alpha to 0 and does not keep the colour's own. Values are passed on
// without clamping here.
inline Engine::Color A(Engine::Color color, float a = 0) { return {color.r, color.g, color.b, a}; }

} // namespace ColorExt

} // namespace NuvraGameKit::Extensions
