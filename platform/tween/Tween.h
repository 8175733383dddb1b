// A running tween: the handle game code keeps, and the core every kind of tween builds on.
//
// Contract:
// - A tween starts advancing in the frame after the one that created it, so a tween of duration
//   d created in frame N lands on its end value, exactly, in the first tween stage (frame step 7)
//   whose clock has moved d seconds past frame N.
// - It follows game time (scaled; a time scale of 0 holds it) unless SetUnscaledTime() is asked.
// - OnComplete runs once, in the tween stage, after the last loop has ended. A killed tween, or
//   one whose target was destroyed, stops where it is and never calls it.
// - The settings below may be changed at any time; they apply from the next advance.
#pragma once

#include <functional>
#include <memory>

#include "platform/tween/Ease.h"

namespace Engine {

enum class LoopType {
    Restart,  // every loop runs from the start value to the end value
    Yoyo,     // odd loops run backwards, from the end value to the start value
};

// A loop count of ENDLESS repeats until the tween is killed.
inline constexpr int ENDLESS = -1;

namespace detail {

// What every kind of tween shares; the kinds supply how to read and write their target.
class TweenCore {
public:
    TweenCore(const void* target, float duration, Ease ease) : target(target), duration(duration), ease(ease) {}
    virtual ~TweenCore() = default;
    TweenCore(const TweenCore&) = delete;
    TweenCore& operator=(const TweenCore&) = delete;

    // False once the target has been destroyed.
    virtual bool TargetAlive() const = 0;
    // Takes the start values from the target; called once, at the first advance.
    virtual void Begin() = 0;
    // Writes the value at the fraction `t` of the way (already eased); t may leave [0, 1]
    // slightly for overshooting curves.
    virtual void Apply(float t) = 0;
    // Writes the exact end value (t = 1) and the exact start value (t = 0).
    virtual void ApplyEnd() = 0;
    virtual void ApplyStart() = 0;

    const void* target;      // what Kill(target) matches: a Transform or an OpacityGroup
    float duration;          // seconds per loop
    Ease ease;
    int loops = 1;           // loops in all, or ENDLESS
    LoopType loopType = LoopType::Restart;
    bool unscaledTime = false;
    std::function<void()> onComplete;

    long long createdFrame = 0;
    bool started = false;
    bool finished = false;   // completed, killed or lost its target
    double elapsed = 0;      // seconds into the current loop
    int completedLoops = 0;
};

} // namespace detail

// A handle to a tween; copies refer to the same tween. A default-constructed handle refers to
// none, and every call on it does nothing. The setters return the handle, for chaining:
//   Tweens::MoveTo(block, target, 0.5f).SetEase(Ease::InOutQuad).OnComplete([this] { Settle(); });
class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenCore> core) : _core(std::move(core)) {}

    Tween SetEase(Ease ease) const;
    // `loops` in all (1 = play once), or ENDLESS.
    Tween SetLoops(int loops, LoopType type = LoopType::Restart) const;
    // Follows real time, so a paused game (time scale 0) does not hold it.
    Tween SetUnscaledTime(bool unscaled = true) const;
    // Replaces any callback set before.
    Tween OnComplete(std::function<void()> callback) const;

    // Stops the tween where it is, without calling OnComplete.
    void Kill() const;
    // Still running: not completed, not killed, target alive.
    bool IsActive() const;
    // Loops that have run to their end so far.
    int CompletedLoops() const;

private:
    std::shared_ptr<detail::TweenCore> _core;
};

} // namespace Engine
