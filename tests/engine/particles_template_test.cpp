// Particle effect descriptions: reading, error lines, and building effects from templates.
#include <filesystem>
#include <fstream>
#include <string>

#include "EngineFixture.h"
#include "platform/particles/ParticleTemplate.h"

namespace {

using Engine::ParticleEffect;

// Three levels deep: MergeBurst holds Glow, and Glow holds Core. The start colour has no alpha,
// and the nested effects leave out most fields, so that defaults have to fill the gaps.
const char* const MERGE = R"({
  "Name": "MergeBurst", "Sprite": "Sparkle", "Count": 24, "Lifetime": 0.5, "Speed": 3.5, "Size": 0.25,
  "StartColor": [1, 0.5, 0.25], "ColorOverLifetime": [1, 1, 1, 0.5], "Gravity": 4, "Duration": 0.75,
  "Children": [{"Name": "Glow", "Count": 1, "Speed": 0, "Size": 1.5, "Children": [{"Name": "Core"}]}]
})";

TEST(ParticleDescriptionTest, ReadsEveryFieldAndKeepsDefaultsForTheRest) {
    // The second argument is just the name that error lines begin with; the JSON is already parsed
    // and no file is opened.
    auto read = Engine::ParseParticleEffect(nlohmann::json::parse(MERGE), "merge.json");
    ASSERT_TRUE(read) << read.Error();
    // Refers into read, so read must stay alive for as long as d is used.
    const auto& d = read.Value();
    EXPECT_EQ(d.name, "MergeBurst");
    EXPECT_EQ(d.sprite, "Sparkle");
    EXPECT_EQ(d.main.count, 24);
    EXPECT_FLOAT_EQ(d.main.lifetime, 0.5f);
    EXPECT_FLOAT_EQ(d.main.speed, 3.5f);
    EXPECT_FLOAT_EQ(d.main.size, 0.25f);
    // Three numbers are given, and the fourth, alpha, becomes 1.
    EXPECT_EQ(d.main.startColor, (Engine::Color{1, 0.5f, 0.25f, 1}));
    EXPECT_EQ(d.main.colorOverLifetime, (Engine::Color{1, 1, 1, 0.5f}));
    EXPECT_FLOAT_EQ(d.main.gravity, 4.0f);
    EXPECT_FLOAT_EQ(d.main.duration, 0.75f);
    ASSERT_EQ(d.children.size(), 1u);
    EXPECT_EQ(d.children[0].main.count, 1);
    // A nested effect falls back on the default settings and does not inherit the parent's 0.5.
    EXPECT_FLOAT_EQ(d.children[0].main.lifetime, Engine::ParticleMainSettings{}.lifetime);
    ASSERT_EQ(d.children[0].children.size(), 1u);
    EXPECT_EQ(d.children[0].children[0].name, "Core");
}

// A faulty description and one complete line that its error text must contain.
struct BadCase {
    const char* name;
    const char* json;
    const char* error;  // one of the error lines, whole
};

class ParticleDescriptionErrorTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(ParticleDescriptionErrorTest, NamesTheFileAndTheField) {
    auto read = Engine::ParseParticleEffect(nlohmann::json::parse(GetParam().json), "fx/merge.json");
    ASSERT_FALSE(read);
    // Line breaks are put around both texts so that the match covers a whole line, even the first
    // or last one. Without them "got -3" would also be found in "got -30". Further error lines are
    // allowed.
    EXPECT_NE(("\n" + read.Error() + "\n").find("\n" + std::string(GetParam().error) + "\n"), std::string::npos)
        << read.Error();
}

// A line holds the file, then the path to the field, then the complaint. Indexes count from 0, so
// Children[1].Duration is in the second child and StartColor[1] is the second number. The limits
// shown include their ends for Count, 0 and 10000, while Lifetime must be above 0 and may reach
// 60.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParticleDescriptionErrorTest,
    ::testing::Values(
        BadCase{"NotAnObject", "[1]", "fx/merge.json: expected an object, got an array"},
        BadCase{"CountType", R"({"Count": "many"})", "fx/merge.json: Count: expected an integer, got a string"},
        BadCase{"NegativeCount", R"({"Count": -3})", "fx/merge.json: Count: must be at least 0, got -3"},
        BadCase{"ZeroLifetime", R"({"Lifetime": 0})", "fx/merge.json: Lifetime: must be above 0, got 0"},
        BadCase{"ColourPart", R"({"StartColor": [1, 2, 0]})",
                "fx/merge.json: StartColor[1]: must be a number from 0 to 1, got 2"},
        BadCase{"ColourShape", R"({"StartColor": [1, 0]})",
                "fx/merge.json: StartColor: expected a colour [r, g, b] or [r, g, b, a], got an array of 2"},
        BadCase{"Misspelt", R"({"Cuont": 3})", "fx/merge.json: Cuont: unknown field (did you mean Count?)"},
        BadCase{"NestedField", R"({"Children": [{}, {"Duration": -1}]})",
                "fx/merge.json: Children[1].Duration: must be above 0, got -1"},
        BadCase{"NestedNotObject", R"({"Children": [3]})",
                "fx/merge.json: Children[0]: expected an object, got an integer"},
        BadCase{"ChildrenType", R"({"Children": {}})", "fx/merge.json: Children: expected an array, got an object"},
        // A burst no frame can draw, and one that never ends.
        BadCase{"CountOfABillion", R"({"Count": 1000000000})", "fx/merge.json: Count: must be at most 10000, got 1000000000"},
        BadCase{"LifetimeOfADay", R"({"Lifetime": 86400})", "fx/merge.json: Lifetime: must be at most 60, got 86400"}),
    [](const auto& info) { return std::string(info.param.name); });

// Effects nested 20,000 deep overflowed the reader's stack.
TEST(ParticleDescriptionTest, NestingBeyondAnyRealFileIsRefused) {
    std::string text;
    // Each round opens an object and an array and closes neither, so the text is also cut short.
    // The depth limit is passed long before its end, and that is the error expected.
    for (int i = 0; i < 20000; ++i) text += R"({"Children": [)";
    // Takes the raw text, so the depth is limited during parsing itself and not once a tree has
    // been built.
    auto read = Engine::ParseParticleEffectText(text, "fx/deep.json");
    ASSERT_FALSE(read);
    EXPECT_NE(read.Error().find("fx/deep.json: malformed JSON: nested deeper than 64 levels"), std::string::npos)
        << read.Error().substr(0, 200);
}

TEST(ParticleDescriptionTest, LoadingNamesAMissingOrMalformedFile) {
    std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "particles_template_test";
    // Does not fail if the folder is already there, for example after a run that stopped at an
    // ASSERT before the clean-up.
    std::filesystem::create_directories(dir);
    auto missing = Engine::LoadParticleEffect(dir / "absent.json");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.Error().find("absent.json"), std::string::npos) << missing.Error();

    // The unnamed stream is closed at the end of the statement, so the text is on disk before the
    // file is loaded.
    std::ofstream(dir / "broken.json") << "{\"Count\": 3,\n";
    auto broken = Engine::LoadParticleEffect(dir / "broken.json");
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.Error().find("broken.json: line 2"), std::string::npos) << broken.Error();

    std::ofstream(dir / "merge.json") << MERGE;
    auto good = Engine::LoadParticleEffect(dir / "merge.json");
    // The same folder with a valid file loads, which shows that the failures above came from the
    // files and not from the path.
    EXPECT_TRUE(good) << good.Error();
    std::filesystem::remove_all(dir);
}

TEST_F(EngineTest, ATemplateBuildsTheEffectTreeWhereItIsInstantiated) {
    auto read = Engine::ParseParticleEffect(nlohmann::json::parse(MERGE), "merge.json");
    ASSERT_TRUE(read);
    // One template serves for many copies; two are made from it below.
    Engine::ObjectTemplate tmpl = Engine::ParticleEffectTemplate(read.Value());
    EXPECT_EQ(tmpl.name, "MergeBurst");
    Engine::GameObject* pool = runtime.CreateObject("pool");

    Engine::GameObject* a = Engine::Instantiate(tmpl, {}, {}, &pool->transform());
    Engine::GameObject* b = Engine::Instantiate(tmpl, {1, 2, 3}, {}, &pool->transform());
    ASSERT_TRUE(a && b);
    // The nested effects hang under their own parents, so the pool has two direct children and not
    // six.
    EXPECT_EQ(pool->transform().ChildCount(), 2);
    EXPECT_EQ(b->transform().Position(), (Engine::Vector3{1, 2, 3}));

    auto* effect = b->GetComponent<ParticleEffect>();
    ASSERT_NE(effect, nullptr);
    auto nested = effect->NestedEffects();
    // The root counts as well: MergeBurst, Glow and Core, in depth-first order.
    ASSERT_EQ(nested.size(), 3u);
    EXPECT_EQ(nested[1]->gameObject().Name(), "Glow");
    EXPECT_EQ(nested[2]->gameObject().Name(), "Core");
    EXPECT_EQ(effect->sprite, "Sparkle");
    EXPECT_EQ(effect->main.count, 24);
    EXPECT_EQ(nested[1]->main.count, 1);

    effect->Play();
    EXPECT_EQ(effect->Particles().size(), 24u);
    // The burst starts where this copy was placed, not at the pool's origin.
    EXPECT_EQ(effect->Particles().front().position, (Engine::Vector3{1, 2, 3}));
    EXPECT_FALSE(a->GetComponent<ParticleEffect>()->IsPlaying());  // copies are independent
}

} // namespace
