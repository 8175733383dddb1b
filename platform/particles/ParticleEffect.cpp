// Playing, stopping and simulating a particle effect.
#include "platform/particles/ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Runtime.h"

namespace Engine {
namespace {

// Frame steps add up with rounding; within a microsecond of its duration an effect has ended.
constexpr double TIME_EPSILON = 1e-6;
constexpr float PI = 3.14159265358979323846f;

// Every effect gets its own sequence; the same run of the game draws the same bursts.
uint32_t NextSeed() {
    // The state starts from the same constant in each run. Setting the low bit keeps a seed from
    // being 0, which NextRandom reads as "not seeded yet" and which its shifts could never leave.
    static uint32_t s_seed = 0x2545F491u;
    s_seed = s_seed * 1664525u + 1013904223u;
    return s_seed | 1u;
}

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

Color Lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

} // namespace

std::vector<ParticleEffect*> ParticleEffect::NestedEffects() const {
    return gameObject().GetComponentsInChildren<ParticleEffect>(true);
}

void ParticleEffect::Play() {
    for (ParticleEffect* effect : NestedEffects()) effect->PlaySelf();
}

void ParticleEffect::Stop() {
    for (ParticleEffect* effect : NestedEffects()) effect->StopSelf();
}

void ParticleEffect::PlaySelf() {
    if (_playing) return;
    _playing = true;
    _elapsed = 0;
    // Update skips this frame, so the burst is first drawn where it was emitted and takes its
    // first step a frame later.
    _playFrame = runtime().frameCount;
    Emit();
}

void ParticleEffect::StopSelf() {
    _playing = false;
    _particles.clear();
}

float ParticleEffect::NextRandom() {
    if (_random == 0) _random = NextSeed();
    _random ^= _random << 13;
    _random ^= _random >> 17;
    _random ^= _random << 5;
    // Only the top 24 bits are used because a float holds them exactly: the largest result is
    // 16777215/16777216, still below 1.
    return static_cast<float>(_random >> 8) / static_cast<float>(1u << 24);
}

void ParticleEffect::Emit() {
    // Negative values become 0 before the cast to size_t. A count of 24 with a budget of 10 emits
    // 10.
    int count = std::min(std::max(main.count, 0), std::max(runtime().CurrentQuality().particleBudget, 0));
    Vector3 origin = transform().Position();
    _particles.clear();
    _particles.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // A direction uniform on the sphere.
        float z = NextRandom() * 2 - 1;
        float angle = NextRandom() * 2 * PI;
        // Radius of the sphere's slice at height z: z = 0.6 gives 0.8. The max keeps rounding from
        // putting a negative number under the root.
        float r = std::sqrt(std::max(0.0f, 1 - z * z));
        Vector3 direction{r * std::cos(angle), z, r * std::sin(angle)};
        _particles.push_back(
            {origin, direction * main.speed, main.startColor, main.startColor, main.size, 0, main.lifetime});
    }
}

void ParticleEffect::Update() {
    if (!_playing || runtime().frameCount == _playFrame) return;
    float dt = static_cast<float>(runtime().deltaTime);
    _elapsed += runtime().deltaTime;
    if (_elapsed >= main.duration - TIME_EPSILON) {
        StopSelf();
        return;
    }
    Vector3 pull{0, -main.gravity * dt, 0};
    for (Particle& p : _particles) {
        p.age += dt;
        // Velocity changes before position, so gravity already acts in this step: gravity 4 and dt
        // 0.5 take a resting particle to -2 and move it down by 1.
        p.velocity += pull;
        p.position += p.velocity * dt;
    }
    // Expired particles go before the tint, so the division below sees an age under the lifetime
    // and never a lifetime of 0.
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });
    for (Particle& p : _particles) {
        // Starts from startColor, not the current color, so the tint doesn't compound from frame
        // to frame.
        p.color = Multiply(p.startColor, Lerp(Color::White(), main.colorOverLifetime, p.age / p.lifetime));
    }
}

} // namespace Engine
