// The per-runtime registry of tweens and the operations that start and stop them.
#include "platform/tween/Tweens.h"

#include <cassert>
#include <exception>
#include <memory>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/tween/TweenKinds.h"

namespace Engine {
namespace {

// Frame steps add up with rounding and durations arrive as floats (0.1f is a little over 0.1);
// a loop that is within a microsecond of its end has ended.
constexpr double TIME_EPSILON = 1e-6;

// Holds the running tweens of one runtime and moves them on once per frame. Add() stamps a tween
// with the current frame, and Advance() steps each one, first calling Begin(), then Apply() with
// the eased fraction, and finally Complete(). Stopping a tween only sets its finished flag; the
// entry leaves the list at the end of the next Advance().
class TweenRegistry {
public:
    explicit TweenRegistry(Runtime& runtime) : _runtime(runtime) {}

    Tween Add(std::shared_ptr<detail::TweenCore> core) {
        // Step() compares this with the current frame to hold the tween back until the next one.
        core->createdFrame = _runtime.frameCount;
        _tweens.push_back(core);
        return Tween(std::move(core));
    }

    // Shakes take their seeds in turn, so a run of the game shakes the same way every time.
    uint32_t NextShakeSeed() { return _shakeSeed = _shakeSeed * 1664525u + 1013904223u; }

    // Only marks the tweens and does not erase them, so a completion callback may call it while
    // Advance() is walking the list. Returns how many it stopped; those already finished are not
    // counted.
    int Kill(const void* target) {
        int killed = 0;
        for (auto& t : _tweens) {
            if (t->target != target || t->finished) continue;
            t->finished = true;
            t->onComplete = nullptr;
            ++killed;
        }
        return killed;
    }

    int RunningCount(const void* target) const {
        int count = 0;
        for (auto& t : _tweens) {
            // A null target counts the tweens of every target. Tweens whose target is gone are
            // left out even before Step() has marked them finished.
            if (!t->finished && t->TargetAlive() && (target == nullptr || t->target == target)) ++count;
        }
        return count;
    }

    // Frame step 7. Tweens started during the walk are appended and wait for the next frame.
    void Advance() {
        // Fixed before the walk, so tweens added by callbacks are not stepped in this pass.
        size_t count = _tweens.size();
        for (size_t i = 0; i < count; ++i) {
            std::shared_ptr<detail::TweenCore> t = _tweens[i];  // the list may grow meanwhile
            Step(*t);
        }
        // Erasing waits until the walk is over, because it shifts the indexes the loop relies on.
        std::erase_if(_tweens, [](const auto& t) { return t->finished; });
    }

private:
    void Step(detail::TweenCore& t) {
        if (t.finished) return;
        // Must come before Begin() and Apply(), which reach through the reference to the target.
        if (!t.TargetAlive()) {
            t.finished = true;
            t.onComplete = nullptr;
            return;
        }
        if (t.createdFrame == _runtime.frameCount) return;
        if (!t.started) {
            // The start value is read now and not at creation, so changes made to the target in
            // between are taken into account.
            t.started = true;
            t.Begin();
        }
        // Without this check the loop below would never end: with no duration, elapsed always
        // reaches the end and there is no last loop.
        if (t.duration <= 0 && t.loops == ENDLESS) {
            Log::Error("Tweens: an endless tween needs a positive duration; it was stopped");
            t.finished = true;
            t.onComplete = nullptr;
            return;
        }
        t.elapsed += t.unscaledTime ? _runtime.unscaledDeltaTime : _runtime.deltaTime;
        double duration = t.duration > 0 ? t.duration : 0;
        // One long frame can finish several loops. With a duration of 0.5, four loops and 1.2
        // seconds elapsed, two loops are counted and 0.2 stays, a fraction of 0.4 into the third.
        while (t.elapsed >= duration - TIME_EPSILON) {
            ++t.completedLoops;
            if (t.loops != ENDLESS && t.completedLoops >= t.loops) {
                Complete(t);
                return;
            }
            // Carries the surplus time into the next loop. The epsilon lets a loop end slightly
            // early, which would otherwise leave a tiny negative time.
            t.elapsed = std::max(0.0, t.elapsed - duration);
        }
        // Completed loops count from 0, so the second, fourth and so on run backwards.
        bool backwards = t.loopType == LoopType::Yoyo && t.completedLoops % 2 == 1;
        // The duration is above zero here: a zero-length tween has either been stopped or
        // completed all its loops above.
        float fraction = static_cast<float>(t.elapsed / duration);
        t.Apply(Evaluate(t.ease, backwards ? 1 - fraction : fraction));
    }

    void Complete(detail::TweenCore& t) {
        // With Yoyo, two loops finish back at the start value and three at the end value. The
        // exact value is written, since the last step rarely falls right on the end.
        bool endsBackwards = t.loopType == LoopType::Yoyo && t.completedLoops % 2 == 0;
        if (endsBackwards) {
            t.ApplyStart();
        } else {
            t.ApplyEnd();
        }
        // Set before the callback runs, so inside it IsActive() is false and Kill() on the same
        // target does not count this tween.
        t.finished = true;
        // Moved to a local, so the callback and what it captured are released when this function
        // returns, even if a handle keeps the core alive.
        std::function<void()> callback = std::move(t.onComplete);
        t.onComplete = nullptr;
        if (!callback) return;
        // An exception from game code is logged here, so the remaining tweens still advance in
        // this frame.
        try {
            callback();
        } catch (const std::exception& e) {
            Log::Error(std::string("Exception in a tween's completion callback: ") + e.what());
        } catch (...) {
            Log::Error("Unknown exception in a tween's completion callback");
        }
    }

    Runtime& _runtime;
    std::vector<std::shared_ptr<detail::TweenCore>> _tweens;
    // A fixed starting value; each shake moves it on by one step.
    uint32_t _shakeSeed = 0x5EED;
};

// The registry of the current runtime. The runtime owns it through the frame hook that advances
// it, so it goes away with the runtime; a later runtime gets a fresh one.
TweenRegistry& Registry() {
    Runtime* runtime = Runtime::Current();
    assert(runtime && "tweens need a Runtime; create one before starting or killing tweens");
    // Asks the runtime for its registry on each call and keeps no static pointer, which could
    // outlive the runtime.
    return *runtime->Service<TweenRegistry>(FrameStage::Tweens, &TweenRegistry::Advance);
}

} // namespace

// Starts with OutQuad; SetEase() on the returned handle can still change it before the first
// advance.
Tween Tweens::MoveTo(Transform& target, Vector3 worldPosition, float duration) {
    return Registry().Add(std::make_shared<detail::MoveTween>(target, worldPosition, duration, Ease::OutQuad));
}

Tween Tweens::PunchScale(Transform& target, Vector3 punch, float duration, int vibrato, float elasticity) {
    return Registry().Add(std::make_shared<detail::VibrationTween>(target, detail::TransformChannel::LocalScale, punch,
                                                                   duration, vibrato, elasticity, false));
}

Tween Tweens::ShakeScale(Transform& target, float duration, Vector3 strength, int vibrato, float randomness,
                         bool fadeOut, ShakeRandomness mode) {
    // One registry both supplies the seed and takes the tween. A seed is used up for each shake,
    // so the order in which shakes are started decides how each one looks.
    TweenRegistry& registry = Registry();
    return registry.Add(std::make_shared<detail::VibrationTween>(target, detail::TransformChannel::LocalScale, duration,
                                                                 strength, vibrato, randomness, fadeOut, mode,
                                                                 registry.NextShakeSeed()));
}

Tween Tweens::PunchPosition(Transform& target, Vector3 punch, float duration, int vibrato, float elasticity,
                            bool snapping) {
    return Registry().Add(std::make_shared<detail::VibrationTween>(target, detail::TransformChannel::LocalPosition,
                                                                   punch, duration, vibrato, elasticity, snapping));
}

Tween Tweens::Fade(OpacityGroup& target, float alpha, float duration) {
    return Registry().Add(std::make_shared<detail::FadeTween>(target, alpha, duration, Ease::OutQuad));
}

// Tweens are matched by the address of the object they were started on, so killing a Transform's
// tweens leaves a fade of an OpacityGroup running.
int Tweens::Kill(const Transform& target) { return Registry().Kill(&target); }
int Tweens::Kill(const OpacityGroup& target) { return Registry().Kill(&target); }
int Tweens::RunningCount(const Transform& target) { return Registry().RunningCount(&target); }
int Tweens::RunningCount(const OpacityGroup& target) { return Registry().RunningCount(&target); }
int Tweens::RunningCount() { return Registry().RunningCount(nullptr); }

} // namespace Engine
