// The main scene file: every entry checked with the file and the place named, never an abort.
#include "GameFixture.h"
#include "composition/GameSceneBuilder.h"

namespace {

// Feeds faulty main scene texts to ParseMainScene and checks the exact error line each one yields,
// then loads the shipped scene through LoadMainScene. Each row pairs a JSON text with the error
// expected after the file name. Both functions hand back their errors as a list of strings, so an
// empty list means the scene was accepted.
struct MainSceneCase {
    const char* name;
    const char* text;
    const char* error;  // one whole error line after "<file>: "
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MainSceneCase; otherwise a failing row prints as raw bytes.
void PrintTo(const MainSceneCase& c, std::ostream* out) { *out << c.name; }

class BrokenMainScene : public testing::TestWithParam<MainSceneCase> {};

TEST_P(BrokenMainScene, NamesTheFileAndTheField) {
    MainSceneData out;
    std::vector<std::string> errors;
    // The text is parsed directly, so this path only has to match the prefix expected below.
    ASSERT_NO_THROW(errors = ParseMainScene(GetParam().text, "scenes/GameScene.scene", ShippedContentDir(), out));
    std::string all;
    for (const std::string& e : errors) all += e + "\n";
    // The newlines on both sides force a match of a whole line, and the one put before the list
    // lets the first error match too. Further errors do not fail the row.
    EXPECT_NE(("\n" + all).find("\nscenes/GameScene.scene: " + std::string(GetParam().error) + "\n"), std::string::npos)
        << all;
}

// The column in the overflow row depends on the text before the number: 1e400 fills columns 76 to
// 80, and the error names its last digit.
INSTANTIATE_TEST_SUITE_P(
    MainScene, BrokenMainScene,
    testing::Values(
        // A number as the type aborted the game at boot.
        MainSceneCase{"TypeIsANumber", R"({"Particles": [{"Type": 3, "Template": "particles/merge.json", "Amount": 4}]})",
                      "Particles[0].Type: expected a string, got an integer"},
        MainSceneCase{"AmountTooLarge", R"({"Particles": [{"Type": "WIN", "Template": "particles/win.json", "Amount": 1e400}]})",
                      "line 1, column 80: malformed JSON: number overflow parsing '1e400' (in Particles[0].Amount)"},
        MainSceneCase{"TemplateOutsideTheContent",
                      R"({"Particles": [{"Type": "WIN", "Template": "../../etc/passwd", "Amount": 1}]})",
                      "Particles[0].Template: expected the path of a particle file inside the content folder"},
        MainSceneCase{"TemplateAbsolute", R"({"Particles": [{"Type": "WIN", "Template": "/dev/zero", "Amount": 1}]})",
                      "Particles[0].Template: expected the path of a particle file inside the content folder"},
        MainSceneCase{"ChopsticksOffTheTable", R"({"GameEnvironment": {"ChopsticScaleFactor": 3e38}})",
                      "GameEnvironment.ChopsticScaleFactor: must be from 0.01 to 10, got 3e+38"},
        MainSceneCase{"MisspeltEnvironmentField", R"({"GameEnvironment": {"ChopstickCentreOffset": 1}})",
                      "GameEnvironment.ChopstickCentreOffset: unknown field (did you mean ChopstickCenterOffset?)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MainSceneFile, TheShippedFileLoads) {
    MainSceneData out;
    std::vector<std::string> errors = LoadMainScene(ShippedContentDir(), out);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(out.particles.size(), 2u);
}

} // namespace
