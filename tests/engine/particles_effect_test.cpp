// Particle effects on the frame loop: bursts, restarts, nesting, duration and quality budget.
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/particles/ParticleEffect.h"
#include "platform/particles/ParticleTemplate.h"

namespace {

using Engine::Color;
using Engine::ParticleEffect;
using Engine::Vector3;

class ParticleEffectTest : public EngineTest {
protected:
    // Returns an effect that is not yet playing. The settings are written out so that the expected
    // numbers below do not hang on the defaults: 12 particles that live 1 s and fly at 2 units a
    // second.
    ParticleEffect* MakeEffect(const char* name = "burst", Engine::GameObject* parent = nullptr) {
        auto* effect = runtime.CreateObject(name, parent)->AddComponent<ParticleEffect>();
        effect->main.count = 12;
        effect->main.lifetime = 1.0f;
        effect->main.duration = 1.0f;
        effect->main.speed = 2.0f;
        return effect;
    }
    // Gives 0 when there are no particles, so an upper bound on it says nothing about an empty
    // effect.
    static float FarthestFrom(const ParticleEffect& e, Vector3 point) {
        float far = 0;
        for (auto& p : e.Particles()) far = std::max(far, (p.position - point).Magnitude());
        return far;
    }
};

TEST_F(ParticleEffectTest, PlayEmitsTheBurstAtItsPositionAndTheParticlesFlyAndFade) {
    ParticleEffect* effect = MakeEffect();
    backend.Advance(1);  // Start
    const Vector3 at{2, 1, -3};
    // Has to come before Play, because the burst takes its position at that moment.
    effect->transform().SetPosition(at);
    effect->Play();
    EXPECT_TRUE(effect->IsPlaying());
    // The particles exist as soon as Play returns, with no frame in between.
    ASSERT_EQ(effect->Particles().size(), 12u);
    for (auto& p : effect->Particles()) {
        EXPECT_EQ(p.position, at);
        EXPECT_NEAR(p.velocity.Magnitude(), 2.0f, 1e-4f);
        EXPECT_EQ(p.color, Color::White());
    }

    backend.AdvanceSeconds(0.5);
    // One frame of flight is 2 / 60, about 0.033 units, so the margin of 0.02 would show a burst
    // that is a whole frame early or late.
    EXPECT_NEAR(FarthestFrom(*effect, at), 1.0f, 0.02f);  // 2 units per second for half a second
    // Half of the 1 s lifetime has passed, so alpha has dropped from 1 to 0.5.
    for (auto& p : effect->Particles()) EXPECT_NEAR(p.color.a, 0.5f, 0.02f);

    effect->transform().SetPosition({50, 0, 50});  // already emitted particles stay in the world
    backend.Advance(1);
    // One more frame brings the particles to about 1.03 units. Had they followed the effect to
    // {50, 0, 50}, they would be dozens of units away.
    EXPECT_LT(FarthestFrom(*effect, at), 1.1f);
}

TEST_F(ParticleEffectTest, StopThenPlayElsewhereCutsThePreviousBurst) {
    ParticleEffect* effect = MakeEffect();
    backend.Advance(1);
    effect->Play();
    backend.AdvanceSeconds(0.3);
    effect->Play();  // already playing: nothing changes
    // A restart would have put the age back to 0; instead it is still the 0.3 s that have passed.
    EXPECT_GT(effect->Particles().front().age, 0.25f);

    effect->Stop();
    EXPECT_FALSE(effect->IsPlaying());
    // Stop removes the particles at once and does not let them fly out, so none of the old burst
    // shows up at the next place.
    EXPECT_TRUE(effect->Particles().empty());
    const Vector3 next{-4, 0, 4};
    effect->transform().SetPosition(next);
    effect->Play();
    ASSERT_EQ(effect->Particles().size(), 12u);
    for (auto& p : effect->Particles()) {
        EXPECT_EQ(p.position, next);
        EXPECT_EQ(p.age, 0.0f);
    }
}

TEST_F(ParticleEffectTest, StopsByItselfAfterItsDurationAndShortLivedParticlesGoFirst) {
    ParticleEffect* effect = MakeEffect();
    // At 60 frames a second the effect runs for 30 frames and its particles for 15, so the effect
    // outlives them.
    effect->main.duration = 0.5f;
    effect->main.lifetime = 0.25f;
    backend.Advance(1);
    effect->Play();
    backend.Advance(14);
    // 14 / 60 is about 0.233 s, one frame short of the lifetime.
    EXPECT_EQ(effect->Particles().size(), 12u);
    backend.Advance(1);  // 0.25 s: the particles' lives are over, the effect's is not
    EXPECT_TRUE(effect->Particles().empty());
    EXPECT_TRUE(effect->IsPlaying());
    backend.Advance(14);
    // 29 frames have run, about 0.483 s. The effect still counts as playing although it has no
    // particles left.
    EXPECT_TRUE(effect->IsPlaying());
    backend.Advance(1);  // 0.5 s
    EXPECT_FALSE(effect->IsPlaying());
}

TEST_F(ParticleEffectTest, PausedGameTimeHoldsTheEffect) {
    ParticleEffect* effect = MakeEffect();
    backend.Advance(1);
    effect->Play();
    runtime.timeScale = 0;
    // Frames go on for twice the effect's duration, but with a time scale of 0 they carry no game
    // time, so nothing ages.
    backend.AdvanceSeconds(2.0);
    EXPECT_TRUE(effect->IsPlaying());
    EXPECT_EQ(effect->Particles().front().age, 0.0f);
}

TEST_F(ParticleEffectTest, NestedEffectsPlayStopAndTakeTheirOwnColours) {
    ParticleEffect* root = MakeEffect("root");
    ParticleEffect* spark = MakeEffect("spark", &root->gameObject());
    ParticleEffect* ember = MakeEffect("ember", &spark->gameObject());
    ParticleEffect* glow = MakeEffect("glow", &root->gameObject());
    // An inactive object in the tree must still be listed, started and stopped with the rest.
    glow->gameObject().SetActive(false);
    backend.Advance(1);

    std::vector<ParticleEffect*> nested = root->NestedEffects();
    // The effect itself comes first, then its tree depth first: ember, the child of spark, stands
    // before glow, the sibling of spark.
    EXPECT_EQ(nested, (std::vector<ParticleEffect*>{root, spark, ember, glow}));

    const Color red{1, 0, 0, 1};
    // Set on each effect in turn and before Play, since the start colour is taken when the
    // particles are emitted.
    for (ParticleEffect* e : nested) e->SetStartColor(red);
    root->Play();
    for (ParticleEffect* e : nested) {
        SCOPED_TRACE(e->gameObject().Name());
        EXPECT_TRUE(e->IsPlaying());
        ASSERT_FALSE(e->Particles().empty());
        EXPECT_EQ(e->Particles().front().color, red);
    }
    spark->SetStartColor(Color::White());  // a later colour does not repaint the burst in flight
    backend.Advance(1);
    // Green is 0 in red and 1 in white, so this one channel tells the two colours apart.
    EXPECT_EQ(spark->Particles().front().color.g, 0.0f);

    root->Stop();
    for (ParticleEffect* e : nested) EXPECT_FALSE(e->IsPlaying());
}

// A quality level, the count asked for and the number that should appear, which is the smaller of
// the count and the level's budget.
struct BudgetCase {
    int qualityLevel;
    int count;
    size_t emitted;
};

// ParticleEffectTest already has the test base class, so just the parameter interface is added.
class ParticleBudgetTest : public ParticleEffectTest, public ::testing::WithParamInterface<BudgetCase> {};

TEST_P(ParticleBudgetTest, TheQualityBudgetCapsTheBurst) {
    runtime.SetQualityLevel(GetParam().qualityLevel);
    ParticleEffect* effect = MakeEffect();
    effect->main.count = GetParam().count;
    // Played without running a frame first, so a burst does not need the component's Start to have
    // happened.
    effect->Play();
    EXPECT_EQ(effect->Particles().size(), GetParam().emitted);
}

// The default levels: Low 16, Medium 32, High 64 particles a burst.
INSTANTIATE_TEST_SUITE_P(Levels, ParticleBudgetTest,
                         ::testing::Values(BudgetCase{2, 40, 40}, BudgetCase{1, 40, 32}, BudgetCase{0, 40, 16},
                                           BudgetCase{0, 10, 10}, BudgetCase{2, 100, 64}, BudgetCase{2, 0, 0}));

} // namespace
