// Punches and shakes of a transform.
#include "platform/tween/TweenKinds.h"

#include <cmath>

namespace Engine::detail {

// The Linear ease hands the plain time fraction to PunchOffset.
VibrationTween::VibrationTween(Transform& target, TransformChannel channel, Vector3 punch, float duration,
                               int vibrato, float elasticity, bool snapping)
    : TransformTween(target, duration, Ease::Linear),
      _channel(channel),
      _isShake(false),
      _punch(punch),
      _vibrato(vibrato),
      _elasticity(elasticity),
      _snapping(snapping) {}

// Snapping is not offered for shakes, so _snapping keeps its default of false.
VibrationTween::VibrationTween(Transform& target, TransformChannel channel, float duration, Vector3 strength,
                               int vibrato, float randomness, bool fadeOut, ShakeRandomness mode, uint32_t seed)
    : TransformTween(target, duration, Ease::Linear),
      _channel(channel),
      _isShake(true),
      _vibrato(vibrato),
      _strength(strength),
      _randomness(randomness),
      _fadeOut(fadeOut),
      _mode(mode),
      _seed(seed) {}

// Runs at the first advance. The shake path is built once here from the duration at that moment;
// later advances only sample it.
void VibrationTween::Begin() {
    _start = Read();
    if (_isShake) _path = Vibration::ShakePath(_strength, duration, _vibrato, _randomness, _fadeOut, _mode, _seed);
}

void VibrationTween::Apply(float t) {
    Vector3 offset = _isShake ? Vibration::ShakeOffset(_path, t) : Vibration::PunchOffset(_punch, t, _vibrato, _elasticity);
    // The offset is added to the stored start value, not to the current one, so offsets do not
    // pile up from frame to frame.
    Write(_start + offset);
}

Vector3 VibrationTween::Read() const {
    return _channel == TransformChannel::LocalScale ? Target().LocalScale() : Target().LocalPosition();
}

void VibrationTween::Write(Vector3 value) {
    // Rounds the final value, not the offset: a start of 0.4 plus 0.3 gives 0.7 and is written as
    // 1.
    if (_snapping) value = {std::round(value.x), std::round(value.y), std::round(value.z)};
    if (_channel == TransformChannel::LocalScale) {
        Target().SetLocalScale(value);
    } else {
        Target().SetLocalPosition(value);
    }
}

} // namespace Engine::detail
