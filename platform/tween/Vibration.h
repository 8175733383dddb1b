// The motion curves of punches and shakes: offsets from the start value over a tween's time.
//
// Both end at exactly zero offset at t = 1, so a punched or shaken value returns to where it
// started. Shakes are random but reproducible: the same seed gives the same path.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Math.h"

namespace Engine {

// How the directions of a shake are drawn.
enum class ShakeRandomness {
    Full,      // any direction within `randomness` degrees of the reverse of the previous one
    Harmonic,  // back and forth along one direction, turned by at most half of `randomness`
};

namespace Vibration {

// The offset of a punch at the fraction t of its time. The value swings towards `punch` and
// back `vibrato` times, dying away linearly; with vibrato 0 it makes one bump out and back at
// full strength. Swings to the far side of the start are scaled by `elasticity` (0 to 1).
Vector3 PunchOffset(Vector3 punch, float t, int vibrato, float elasticity);

// The corner points of a shake path: one per 1/vibrato seconds (at least two segments), the
// first and the last at zero offset. Each inner point lies up to `strength` away on each axis,
// shrinking towards the end when `fadeOut`.
std::vector<Vector3> ShakePath(Vector3 strength, float duration, int vibrato, float randomness, bool fadeOut,
                               ShakeRandomness mode, uint32_t seed);

// The offset on `path` at the fraction t, moving in straight lines between its corners.
Vector3 ShakeOffset(const std::vector<Vector3>& path, float t);

} // namespace Vibration
} // namespace Engine
