// The particle pool and its rotation.
#include "presentation/particles/ParticleManager.h"
#include <algorithm>

// Start reduces the scene's entries to one per type and builds the pool from them; before that,
// play and stop requests do nothing. A play request rotates its type's list, takes the instance
// now in front, moves it, starts it and raises OnPlayed. Stopping looks instances up by position,
// so it relies on where Play last put them.
ParticlePool::ParticlePool(Engine::GameObject& parent,
                           const std::vector<std::pair<ParticleType, ParticleData>>& particles) {
    for (const auto& [type, data] : particles) {
        auto& instances = _particles[type];
        // An amount below one could serve no request; such an entry keeps one instance.
        int amount = std::max(1, data.Amount);
        for (int i = 0; i < amount; ++i) {
            Engine::GameObject* copy = Engine::Instantiate(data.ParticleTemplate, {0, 0, 0}, {0, 0, 0}, &parent.transform());
            // A failed copy, or one without the component, is kept as an empty reference. When its
            // turn comes, the request plays nothing.
            instances.emplace_back(copy ? copy->GetComponent<Engine::ParticleEffect>() : nullptr);
        }
    }
}

void ParticlePool::ShiftUp(ParticleType type) {
    auto it = _particles.find(type);
    if (it == _particles.end() || it->second.empty()) return;
    auto& a = it->second;
    // Saved before the loop overwrites slot 0. A, B, C becomes B, C, A; a single instance stays
    // where it is.
    Engine::Ref<Engine::ParticleEffect> first = a[0];
    for (size_t i = 0; i + 1 < a.size(); ++i) a[i] = a[i + 1];
    a.back() = first;
}

Engine::ParticleEffect* ParticlePool::GetAvailabeParticle(ParticleType type) {
    auto it = _particles.find(type);
    if (it == _particles.end() || it->second.empty()) return nullptr;
    // Rotating before reading means the last one served moves to the back on the next request.
    // From A, B, C the requests get B, C, A, then B again, so an instance is reused only after the
    // others have had their turn.
    ShiftUp(type);
    return it->second[0].Get();
}

void ParticlePool::StopParticlesAtPosition(const std::vector<Engine::Ref<Engine::ParticleEffect>>& particles,
                                           Engine::Vector3 position) {
    for (const auto& ref : particles) {
        Engine::ParticleEffect* p = ref.Get();
        // The distance is compared squared, so the limit is about 0.00001 units: pass the same
        // position the burst was played at. More than one instance can match, and each match is
        // stopped.
        if (p && (p->transform().Position() - position).SqrMagnitude() < 9.9999994e-11f) p->Stop();
    }
}

void ParticlePool::StopParticle(ParticleType type, Engine::Vector3 position) {
    if (auto it = _particles.find(type); it != _particles.end()) StopParticlesAtPosition(it->second, position);
}

const std::vector<Engine::Ref<Engine::ParticleEffect>>* ParticlePool::Instances(ParticleType type) const {
    auto it = _particles.find(type);
    // The pointer leads into the pool's own map, so it must not outlive the pool.
    return it == _particles.end() ? nullptr : &it->second;
}

void ParticleManager::Start() {
    // Later entries of a type already listed are ignored; the first one sets the pool.
    std::vector<std::pair<ParticleType, ParticleData>> byType;
    for (const ParticleData& d : _particles) {
        bool seen = std::any_of(byType.begin(), byType.end(), [&](const auto& e) { return e.first == d.Type; });
        if (!seen) byType.emplace_back(d.Type, d);
    }
    _particlePool.emplace(gameObject(), byType);
}

void ParticleManager::Play(Engine::ParticleEffect* effect, ParticleType type, Engine::Vector3 position) {
    // With more requests than instances, the next one may still be playing; it is stopped first so
    // that it restarts at the new position.
    if (effect->IsPlaying()) effect->Stop();
    effect->transform().SetPosition(position);
    effect->Play();
    OnPlayed.Invoke(type, position);
}

void ParticleManager::PlayParticle(ParticleType type, Engine::Vector3 position) {
    if (!_particlePool) return;
    Engine::ParticleEffect* effect = _particlePool->GetAvailabeParticle(type);
    if (!effect) return;  // destroyed, or a type without an entry
    Play(effect, type, position);
}

void ParticleManager::PlayParticle(ParticleType type, Engine::Vector3 position, Engine::Color color) {
    if (!_particlePool) return;
    Engine::ParticleEffect* effect = _particlePool->GetAvailabeParticle(type);
    if (!effect) return;
    // The nested list starts with the effect itself, which so takes the colour twice.
    effect->SetStartColor(color);
    for (Engine::ParticleEffect* nested : effect->NestedEffects()) nested->SetStartColor(color);
    Play(effect, type, position);
}

void ParticleManager::StopParticleAtPosition(ParticleType type, Engine::Vector3 position) {
    if (_particlePool) _particlePool->StopParticle(type, position);
}
