// The particle pool: which instance each request plays, restarts that cut a burst short, bursts
// that must not cut each other, stopping by position, and instances that were destroyed.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/engine/Engine.h"
#include "platform/particles/ParticleEffect.h"
#include "presentation/particles/ParticleManager.h"

namespace {

using Engine::Color;
using Engine::ParticleEffect;
using Engine::Vector3;

constexpr int BURST = 5;

// A bare runtime with one particle manager whose templates name their copies in creation order:
// "merge-a", "merge-b", ... Each copy carries a nested "glow" effect.
class ParticlePoolTest : public ::testing::Test {
protected:
    ParticlePoolTest() : backend(runtime) { Engine::Log::SetEcho(false); }
    ~ParticlePoolTest() override { runtime.Shutdown(); }

    Engine::ObjectTemplate Burst(const std::string& prefix) {
        return {prefix, [this, prefix](Engine::Runtime& r) {
                    std::string name = prefix + "-" + static_cast<char>('a' + _created[prefix]++);
                    Engine::GameObject* root = r.CreateObject(name);
                    auto* effect = root->AddComponent<ParticleEffect>();
                    effect->main.count = BURST;
                    effect->main.duration = 10;
                    effect->main.lifetime = 10;
                    auto* glow = r.CreateObject("glow", root)->AddComponent<ParticleEffect>();
                    glow->main.count = 1;
                    glow->main.duration = 10;
                    glow->main.lifetime = 10;
                    _instances[name] = effect;
                    return root;
                }};
    }

    // Builds the manager and runs its first frame, which fills the pool.
    void Make(int mergeAmount, int winAmount = 1) {
        auto* object = runtime.CreateObject("ParticleManager");
        manager = object->AddComponent<ParticleManager>();
        manager->SetParticles({{ParticleType::MERGE, Burst("merge"), mergeAmount},
                               {ParticleType::WIN, Burst("win"), winAmount}});
        manager->OnPlayed.Add([this](ParticleType type, Vector3 at) { played.push_back({type, at}); });
        backend.Advance(1);
    }

    ParticleEffect& Instance(const std::string& name) {
        EXPECT_TRUE(_instances.count(name)) << name;
        return *_instances.at(name);
    }
    int Created(const std::string& prefix) { return _created[prefix]; }
    void DestroyInstance(const std::string& name) {
        runtime.Destroy(&Instance(name).gameObject());
        _instances.erase(name);
    }

    // The one instance of the type standing at `at`, or "" when none or several do.
    std::string At(const std::string& prefix, Vector3 at) {
        std::string found;
        int n = 0;
        for (auto& [name, effect] : _instances) {
            if (name.rfind(prefix + "-", 0) == 0 && effect->transform().Position() == at) found = name, ++n;
        }
        return n == 1 ? found : "";
    }

    // Every particle of the effect and its nested ones was just emitted at `at`.
    static bool FreshBurstAt(const ParticleEffect& effect, Vector3 at) {
        size_t total = 0;
        for (ParticleEffect* e : effect.NestedEffects()) {
            if (!e->IsPlaying()) return false;
            for (const Engine::Particle& p : e->Particles()) {
                if (p.age != 0 || p.position != at) return false;
            }
            total += e->Particles().size();
        }
        return total == BURST + 1;
    }

    Engine::Runtime runtime;
    Engine::HeadlessBackend backend;
    ParticleManager* manager = nullptr;
    std::vector<std::pair<ParticleType, Vector3>> played;

private:
    std::map<std::string, int> _created;
    std::map<std::string, ParticleEffect*> _instances;
};

TEST_F(ParticlePoolTest, RequestsTakeTheInstancesInTurnStartingWithTheSecondCreated) {
    Make(3);
    ASSERT_EQ(Created("merge"), 3);
    const Vector3 at[] = {{1, 1, 1}, {2, 1, 2}, {3, 1, 3}, {4, 1, 4}};
    std::vector<std::string> order;
    for (const Vector3& p : at) {
        manager->PlayParticle(ParticleType::MERGE, p);
        order.push_back(At("merge", p));
        EXPECT_TRUE(FreshBurstAt(Instance(order.back()), p)) << order.back();
        backend.Advance(1);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"merge-b", "merge-c", "merge-a", "merge-b"}));
    // The fourth request took b away from the first position; c and a still play theirs.
    EXPECT_EQ(At("merge", at[0]), "");
    EXPECT_TRUE(Instance("merge-c").IsPlaying());
    EXPECT_TRUE(Instance("merge-a").IsPlaying());
    EXPECT_EQ(Instance("merge-c").Particles().size(), static_cast<size_t>(BURST));
    // The other type's pool was not touched.
    EXPECT_FALSE(Instance("win-a").IsPlaying());
    ASSERT_EQ(played.size(), 4u);
    EXPECT_EQ(played[3].first, ParticleType::MERGE);
    EXPECT_EQ(played[3].second, at[3]);
}

TEST_F(ParticlePoolTest, WithOneInstanceEveryRequestRestartsItAtTheNewPosition) {
    Make(1);
    ASSERT_EQ(Created("merge"), 1);
    manager->PlayParticle(ParticleType::MERGE, {1, 1, 0});
    backend.AdvanceSeconds(0.5);
    ASSERT_GT(Instance("merge-a").Particles().front().age, 0.4f);

    manager->PlayParticle(ParticleType::MERGE, {-2, 1, 5});
    // The previous burst is cut short: no particle of it is left, the new one starts from zero.
    EXPECT_TRUE(FreshBurstAt(Instance("merge-a"), {-2, 1, 5}));
    EXPECT_EQ(played.size(), 2u);
}

TEST_F(ParticlePoolTest, TwoMergesInQuickSuccessionPlayOnDifferentInstances) {
    Make(2);
    manager->PlayParticle(ParticleType::MERGE, {0, 1, 0});
    backend.Advance(1);
    manager->PlayParticle(ParticleType::MERGE, {1, 1, 0});
    std::string first = At("merge", {0, 1, 0});
    std::string second = At("merge", {1, 1, 0});
    ASSERT_NE(first, "");
    ASSERT_NE(second, "");
    EXPECT_NE(first, second);
    // The first burst goes on in full.
    EXPECT_TRUE(Instance(first).IsPlaying());
    EXPECT_EQ(Instance(first).Particles().size(), static_cast<size_t>(BURST));
    EXPECT_GT(Instance(first).Particles().front().age, 0.0f);
    EXPECT_TRUE(FreshBurstAt(Instance(second), {1, 1, 0}));
}

TEST_F(ParticlePoolTest, StopAtPositionStopsOnlyThatTypeWithinTheTolerance) {
    Make(4, 2);
    const Vector3 p{2, 1, 3};
    const Vector3 nearly{2, 1, 3.000002f};  // closer than 1e-5: the same position
    const Vector3 beside{2, 1, 3.0001f};    // 1e-4 away: another position
    const Vector3 other{-1, 1, -1};
    for (Vector3 at : {p, nearly, beside, other}) manager->PlayParticle(ParticleType::MERGE, at);
    manager->PlayParticle(ParticleType::WIN, p);
    backend.Advance(1);
    std::string mergeAtP = At("merge", p), mergeNearly = At("merge", nearly), mergeBeside = At("merge", beside),
                mergeOther = At("merge", other), winAtP = At("win", p);

    manager->StopParticleAtPosition(ParticleType::MERGE, p);
    for (const std::string& stopped : {mergeAtP, mergeNearly}) {
        for (ParticleEffect* e : Instance(stopped).NestedEffects()) {
            EXPECT_FALSE(e->IsPlaying()) << stopped;
            EXPECT_TRUE(e->Particles().empty()) << stopped;
        }
    }
    for (const std::string& left : {mergeBeside, mergeOther, winAtP}) {
        EXPECT_TRUE(Instance(left).IsPlaying()) << left;
        EXPECT_EQ(Instance(left).Particles().size(), static_cast<size_t>(BURST)) << left;
    }

    manager->StopParticleAtPosition(ParticleType::WIN, other);
    EXPECT_TRUE(Instance(winAtP).IsPlaying());
}

TEST_F(ParticlePoolTest, RequestForADestroyedInstanceDoesNothingAndTheRotationGoesOn) {
    Make(2);
    DestroyInstance("merge-b");
    backend.Advance(1);

    manager->PlayParticle(ParticleType::MERGE, {1, 1, 1});  // b's turn
    EXPECT_FALSE(Instance("merge-a").IsPlaying());
    EXPECT_TRUE(played.empty());
    manager->PlayParticle(ParticleType::MERGE, {2, 1, 2}, Color{1, 0, 0, 1});  // a's turn
    EXPECT_TRUE(FreshBurstAt(Instance("merge-a"), {2, 1, 2}));
    manager->PlayParticle(ParticleType::MERGE, {3, 1, 3}, Color{1, 0, 0, 1});  // b's turn again
    EXPECT_EQ(played.size(), 1u);
    EXPECT_EQ(Instance("merge-a").transform().Position(), (Vector3{2, 1, 2}));
}

TEST_F(ParticlePoolTest, ColourFormTintsTheInstanceAndItsNestedEffectsOnly) {
    Make(2);
    const Color red{1, 0, 0, 1};
    manager->PlayParticle(ParticleType::MERGE, {1, 1, 1}, red);
    ParticleEffect& tinted = Instance(At("merge", {1, 1, 1}));
    for (ParticleEffect* e : tinted.NestedEffects()) {
        ASSERT_FALSE(e->Particles().empty());
        for (const Engine::Particle& particle : e->Particles()) EXPECT_EQ(particle.startColor, red);
    }
    manager->PlayParticle(ParticleType::MERGE, {2, 1, 2});
    for (const Engine::Particle& particle : Instance(At("merge", {2, 1, 2})).Particles())
        EXPECT_EQ(particle.startColor, Color::White());
}

} // namespace
