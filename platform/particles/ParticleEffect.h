// A particle effect: a burst of simple particles at its object's position, simulated every
// frame for a renderer to draw.
//
// Contract:
// - Play starts the effect and every effect nested under it (children, depth first, itself
//   first). Playing an effect that already plays does nothing; Stop it first to restart it.
// - At the start the effect emits its whole burst at once, at its world position: main.count
//   particles, but never more than the current quality level's particleBudget.
// - Particles move in world space: moving the effect later does not move the particles it has
//   already emitted.
// - The effect simulates in Update, on game time, from the frame after Play. Once main.duration
//   seconds have passed it stops by itself and its particles are gone; a particle whose lifetime
//   ends earlier goes earlier.
// - Stop ends the effect and its nested ones at once and removes their particles, so a burst
//   restarted elsewhere never leaves the old one behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace Engine {

struct Particle {
    Vector3 position;
    Vector3 velocity;   // world units per second
    Color color;        // now: the start colour it was emitted with, tinted over its life
    Color startColor;   // the start colour it was emitted with
    float size = 0;     // world units across
    float age = 0;      // seconds since emission
    float lifetime = 0; // seconds it lives in all
};

// The settings that shape an emission.
struct ParticleMainSettings {
    int count = 20;            // particles per burst, before the quality budget
    float lifetime = 0.6f;     // seconds each particle lives
    float speed = 3.0f;        // world units per second, in a random direction
    float size = 0.2f;         // world units across
    Color startColor = Color::White();
    // Multiplies the start colour by the end of each particle's life (reached linearly).
    Color colorOverLifetime{1, 1, 1, 0};
    float gravity = 0.0f;      // world units per second squared along world -y
    float duration = 1.0f;     // seconds from Play until the effect stops by itself
};

class ParticleEffect final : public Component {
public:
    ParticleMainSettings main;
    std::string sprite;        // picture of every particle, for the renderer

    void Play();
    void Stop();
    bool IsPlaying() const { return _playing; }
    // A constant start colour; particles emitted from now on take it.
    void SetStartColor(Color color) { main.startColor = color; }

    // This effect and every effect under it, depth first, itself first, inactive ones included.
    std::vector<ParticleEffect*> NestedEffects() const;

    // The live particles, read-only, in emission order.
    const std::vector<Particle>& Particles() const { return _particles; }

    void Update() override;

private:
    void PlaySelf();
    void StopSelf();
    void Emit();
    float NextRandom();  // in [0, 1)

    bool _playing = false;
    double _elapsed = 0;
    long long _playFrame = -1;
    std::vector<Particle> _particles;
    uint32_t _random = 0;
};

} // namespace Engine
