// Easing curves: map the fraction of a tween's time that has passed to the fraction of its change.
#pragma once

namespace Engine {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,    // the default of position tweens and fades
    InOutQuad,  // accelerates over the first half, decelerates over the second
    InCubic,
    OutCubic,
    InOutCubic,
    OutBack,    // overshoots the end a little, then settles on it
};

// Every curve gives 0 at t = 0 and exactly 1 at t = 1; t is clamped to [0, 1] first.
float Evaluate(Ease ease, float t);

} // namespace Engine
