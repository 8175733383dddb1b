// Punch and shake curves.
#include "platform/tween/Vibration.h"

#include <algorithm>
#include <cmath>

namespace Engine::Vibration {
namespace {

constexpr float PI = 3.14159265358979323846f;

// A small private generator, so shakes neither use nor disturb the game's random sequence.
class ShakeRandom {
public:
    explicit ShakeRandom(uint32_t seed) : _state(seed ? seed : 0x9E3779B9u) {}
    float Value() {  // in [0, 1)
        _state ^= _state << 13;
        _state ^= _state >> 17;
        _state ^= _state << 5;
        return static_cast<float>(_state >> 8) / static_cast<float>(1u << 24);
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Value(); }

private:
    uint32_t _state;
};

Vector3 Cross(Vector3 a, Vector3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

Vector3 Normalized(Vector3 v) {
    float m = v.Magnitude();
    return m > 1e-6f ? v / m : Vector3{1, 0, 0};
}

Vector3 RandomDirection(ShakeRandom& rng) {
    // Uniform on the sphere: z uniform in [-1, 1], angle uniform around it.
    float z = rng.Range(-1, 1);
    float a = rng.Range(0, 2 * PI);
    float r = std::sqrt(std::max(0.0f, 1 - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

// `dir` turned by a random angle of at most maxDegrees about a random axis across it.
Vector3 Turn(Vector3 dir, float maxDegrees, ShakeRandom& rng) {
    if (maxDegrees <= 0) return dir;
    Vector3 axis = Cross(dir, RandomDirection(rng));
    if (axis.SqrMagnitude() < 1e-8f) return dir;
    axis = Normalized(axis);
    float angle = rng.Range(0, maxDegrees) * DEG_TO_RAD;
    // Rodrigues' rotation; the axis is perpendicular to dir, so the last term drops out.
    return Normalized(dir * std::cos(angle) + Cross(axis, dir) * std::sin(angle));
}

} // namespace

Vector3 PunchOffset(Vector3 punch, float t, int vibrato, float elasticity) {
    t = std::clamp(t, 0.0f, 1.0f);
    if (t >= 1) return {};
    float swing = vibrato <= 0 ? std::sin(PI * t) : std::sin(2 * PI * static_cast<float>(vibrato) * t) * (1 - t);
    if (swing < 0) swing *= std::clamp(elasticity, 0.0f, 1.0f);
    return punch * swing;
}

std::vector<Vector3> ShakePath(Vector3 strength, float duration, int vibrato, float randomness, bool fadeOut,
                               ShakeRandomness mode, uint32_t seed) {
    int segments = std::max(2, static_cast<int>(std::lround(static_cast<double>(vibrato) * duration)));
    ShakeRandom rng(seed);
    std::vector<Vector3> path;
    path.reserve(static_cast<size_t>(segments) + 1);
    path.push_back({});
    Vector3 dir = RandomDirection(rng);
    Vector3 axis = dir;
    for (int k = 1; k < segments; ++k) {
        if (mode == ShakeRandomness::Full) {
            dir = k == 1 ? dir : Turn(-dir, randomness, rng);
        } else {
            axis = -axis;
            dir = Turn(axis, randomness / 2, rng);
        }
        float amplitude = fadeOut ? 1 - static_cast<float>(k) / static_cast<float>(segments) : 1.0f;
        path.push_back(Vector3::Scale(strength, dir) * amplitude);
    }
    path.push_back({});
    return path;
}

Vector3 ShakeOffset(const std::vector<Vector3>& path, float t) {
    if (path.size() < 2) return {};
    t = std::clamp(t, 0.0f, 1.0f);
    if (t >= 1) return path.back();
    float position = t * static_cast<float>(path.size() - 1);
    size_t k = std::min(static_cast<size_t>(position), path.size() - 2);
    return Vector3::Lerp(path[k], path[k + 1], position - static_cast<float>(k));
}

} // namespace Engine::Vibration
