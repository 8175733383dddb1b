// The kinds of tween: how each reads its target at the start and writes it as time passes.
// Internal to the tween library; game code starts them through Tweens.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/OpacityGroup.h"
#include "platform/tween/Tween.h"
#include "platform/tween/Vibration.h"

namespace Engine::detail {

// A tween of a transform; the object's liveness decides whether the tween goes on.
class TransformTween : public TweenCore {
public:
    TransformTween(Transform& target, float duration, Ease ease)
        : TweenCore(&target, duration, ease), _object(&target.gameObject()) {}
    bool TargetAlive() const override { return static_cast<bool>(_object); }

protected:
    Transform& Target() const { return _object->transform(); }

private:
    Ref<GameObject> _object;
};

// From where the transform stands to a world position.
class MoveTween final : public TransformTween {
public:
    MoveTween(Transform& target, Vector3 end, float duration, Ease ease)
        : TransformTween(target, duration, ease), _end(end) {}
    void Begin() override { _start = Target().Position(); }
    void Apply(float t) override { Target().SetPosition(Vector3::Lerp(_start, _end, t)); }
    void ApplyEnd() override { Target().SetPosition(_end); }
    void ApplyStart() override { Target().SetPosition(_start); }

private:
    Vector3 _start{};
    Vector3 _end;
};

// Which value of a transform a punch or shake moves.
enum class TransformChannel { LocalPosition, LocalScale };

// A punch or a shake of one channel, away from its start value and back to it.
class VibrationTween final : public TransformTween {
public:
    // A punch.
    VibrationTween(Transform& target, TransformChannel channel, Vector3 punch, float duration, int vibrato,
                   float elasticity, bool snapping);
    // A shake.
    VibrationTween(Transform& target, TransformChannel channel, float duration, Vector3 strength, int vibrato,
                   float randomness, bool fadeOut, ShakeRandomness mode, uint32_t seed);

    void Begin() override;
    void Apply(float t) override;
    void ApplyEnd() override { Write(_start); }
    void ApplyStart() override { Write(_start); }

private:
    Vector3 Read() const;
    void Write(Vector3 value);

    TransformChannel _channel;
    bool _isShake;
    Vector3 _punch{};
    int _vibrato = 0;
    float _elasticity = 1;
    bool _snapping = false;
    Vector3 _strength{};
    float _randomness = 0;
    bool _fadeOut = true;
    ShakeRandomness _mode = ShakeRandomness::Full;
    uint32_t _seed = 0;
    std::vector<Vector3> _path;
    Vector3 _start{};
};

// The alpha of an opacity group, from its value at the start to a target.
class FadeTween final : public TweenCore {
public:
    FadeTween(OpacityGroup& target, float end, float duration, Ease ease)
        : TweenCore(&target, duration, ease), _group(&target), _end(end) {}
    bool TargetAlive() const override { return static_cast<bool>(_group); }
    void Begin() override { _start = _group->alpha; }
    void Apply(float t) override { _group->alpha = _start + (_end - _start) * t; }
    void ApplyEnd() override { _group->alpha = _end; }
    void ApplyStart() override { _group->alpha = _start; }

private:
    Ref<OpacityGroup> _group;
    float _start = 0;
    float _end;
};

} // namespace Engine::detail
