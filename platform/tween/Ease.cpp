// The easing curves.
#include "platform/tween/Ease.h"

#include <algorithm>

namespace Engine {
namespace {

// The usual overshoot of a "back" curve: about 10 % past the end.
constexpr float BACK_OVERSHOOT = 1.70158f;

} // namespace

// Inputs outside [0, 1] give the end values, so callers need not clamp.
float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: {
        if (t < 0.5f) return 2 * t * t;
        // u falls from 1 to 0 over the second half: t = 0.75 gives u = 0.5 and a result of 0.875.
        float u = -2 * t + 2;
        return 1 - u * u / 2;
    }
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: {
        float u = 1 - t;
        return 1 - u * u * u;
    }
    case Ease::InOutCubic: {
        if (t < 0.5f) return 4 * t * t * t;
        float u = -2 * t + 2;
        return 1 - u * u * u / 2;
    }
    case Ease::OutBack: {
        float u = t - 1;
        // u runs from -1 to 0, so t = 0.5 gives about 1.088, already past the end.
        return 1 + (BACK_OVERSHOOT + 1) * u * u * u + BACK_OVERSHOOT * u * u;
    }
    }
    // Reached only by a value outside the enumerators, which acts as Linear.
    return t;
}

} // namespace Engine
