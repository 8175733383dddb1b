// Short particle bursts at a world position, from a pool built once when the main scene starts:
// each request takes the next instance of its type in turn, cutting it short if it still plays.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/particles/ParticleEffect.h"

enum class ParticleType : int32_t { MERGE = 0, WIN = 1 };

struct ParticleData {
    ParticleType Type = ParticleType::MERGE;
    Engine::ObjectTemplate ParticleTemplate;
    int32_t Amount = 1;
};

class ParticlePool {
public:
    // Insertion order of the types is kept; instances are children of `parent`.
    ParticlePool(Engine::GameObject& parent, const std::vector<std::pair<ParticleType, ParticleData>>& particles);

    // Rotates the type's instances and returns the new first one; null for a type the pool lacks.
    Engine::ParticleEffect* GetAvailabeParticle(ParticleType particleType);
    void StopParticle(ParticleType particleType, Engine::Vector3 position);
    static void StopParticlesAtPosition(const std::vector<Engine::Ref<Engine::ParticleEffect>>& particles,
                                        Engine::Vector3 position);
    void ShiftUp(ParticleType particleType);

    const std::vector<Engine::Ref<Engine::ParticleEffect>>* Instances(ParticleType type) const;

private:
    std::map<ParticleType, std::vector<Engine::Ref<Engine::ParticleEffect>>> _particles;
};

class ParticleManager : public Engine::Component {
public:
    // Scene content: one entry per type.
    void SetParticles(std::vector<ParticleData> particles) { _particles = std::move(particles); }

    void PlayParticle(ParticleType particleType, Engine::Vector3 particlePos);
    void PlayParticle(ParticleType particleType, Engine::Vector3 particlePos, Engine::Color color);
    void StopParticleAtPosition(ParticleType particleType, Engine::Vector3 particlePos);

    // Raised after every burst that played, for the playtest trace.
    Engine::Event<ParticleType, Engine::Vector3> OnPlayed;

    void Start() override;
    const ParticlePool* Pool() const { return _particlePool ? &*_particlePool : nullptr; }

private:
    void Play(Engine::ParticleEffect* effect, ParticleType type, Engine::Vector3 position);

    std::optional<ParticlePool> _particlePool;
    std::vector<ParticleData> _particles;
};
