// Starting and stopping tweens: moves, punches, shakes and fades, advanced at frame step 7.
//
//   Tweens::MoveTo(block.transform(), place, 0.5f).SetEase(Ease::InOutQuad).OnComplete([this] { Settle(); });
//   Tweens::PunchScale(block.transform(), {1.3f, 1.3f, 1.3f}, 0.4f, 10, 1.0f);
//   Tweens::ShakeScale(block.transform(), 0.3f, {0.1f, 0.1f, 0.1f}, 10, 90, true, ShakeRandomness::Full);
//   Tweens::PunchPosition(arrow.transform(), bounce, 0.8f, 0, 1.0f).SetLoops(ENDLESS);
//   Tweens::Fade(loadingGroup, 0.0f, 0.5f).OnComplete([this] { Reveal(); });
//   Tweens::Kill(arrow.transform());
//
// Contract:
// - The tweens live in a registry of the current Runtime, made on first use; it advances them in
//   the Tweens stage of each frame, in the order they were started. See Tween.h for timing.
// - Completion callbacks run inside that stage. A callback may start tweens (they advance from
//   the next frame) and kill any tween, its own included.
// - A tween does not keep its target alive: once the target's object is destroyed the tween
//   ends silently, without its callback.
// - Several tweens may drive the same value; each writes it in turn, the last one started wins.
//   Kill the old ones first when a new one should take over.
// - Punches and shakes move the local value and come back exactly to the value they found at
//   their first advance. Position moves set the world position.
#pragma once

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/OpacityGroup.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"
#include "platform/tween/Vibration.h"

namespace Engine {

struct Tweens {
    // From the current world position to `worldPosition`; eased OutQuad unless set otherwise.
    static Tween MoveTo(Transform& target, Vector3 worldPosition, float duration);

    // The local scale swings by up to `punch` and comes back (see Vibration::PunchOffset).
    static Tween PunchScale(Transform& target, Vector3 punch, float duration, int vibrato = 10,
                            float elasticity = 1.0f);
    // The local scale shakes by up to `strength` per axis and comes back. `randomness` (degrees,
    // 0 to 180) is how far each new direction may turn from the reverse of the previous one.
    static Tween ShakeScale(Transform& target, float duration, Vector3 strength, int vibrato = 10,
                            float randomness = 90.0f, bool fadeOut = true,
                            ShakeRandomness mode = ShakeRandomness::Full);
    // The local position swings by up to `punch` and comes back; `snapping` rounds the written
    // position to whole units. Loop it with SetLoops(ENDLESS) for a bounce.
    static Tween PunchPosition(Transform& target, Vector3 punch, float duration, int vibrato = 10,
                               float elasticity = 1.0f, bool snapping = false);

    // The group's alpha from its current value to `alpha`; eased OutQuad unless set otherwise.
    static Tween Fade(OpacityGroup& target, float alpha, float duration);

    // Stops every running tween of the target where it is, without completion callbacks.
    // Returns how many were stopped.
    static int Kill(const Transform& target);
    static int Kill(const OpacityGroup& target);
    // Running tweens of the target (of all targets with none given).
    static int RunningCount(const Transform& target);
    static int RunningCount(const OpacityGroup& target);
    static int RunningCount();
};

} // namespace Engine
