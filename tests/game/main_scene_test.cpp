// The main scene file's particle templates are read from inside the content folder only.
#include <gtest/gtest.h>

#include "composition/GameSceneBuilder.h"
#include "tests/support/TempFolder.h"

namespace {

// Writes a main scene file into a temporary content folder, with a particle template path that
// does not name a file inside it, and loads it with LoadMainScene. Each path must give exactly one
// error, which starts with the scene file's full path and names both the field and the reason.
struct EscapeCase {
    const char* label;
    const char* path;
};
void PrintTo(const EscapeCase& c, std::ostream* out) { *out << c.label; }

class MainSceneTemplatePath : public testing::TestWithParam<EscapeCase> {};

TEST_P(MainSceneTemplatePath, OutsideTheContentFolderIsAnErrorNamingTheField) {
    TempFolder content("content");
    const std::string path = GetParam().path;
    // The path is pasted into the JSON unescaped, so a new case must not contain quotes or
    // backslashes.
    WriteText(content.Path() / "scenes" / "GameScene.scene",
              R"({"Particles":[{"Type":"WIN","Template":")" + path + R"(","Amount":1}]})");
    MainSceneData scene;
    std::vector<std::string> errors = LoadMainScene(content.Path(), scene);
    // Fatal on purpose, because the lines below read errors[0].
    ASSERT_EQ(errors.size(), 1u);
    const std::string file = (content.Path() / "scenes" / "GameScene.scene").string();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(errors[0].rfind(file + ": ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("Particles[0].Template"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("inside the content folder"), std::string::npos) << errors[0];
}

// UpInTheMiddle enters particles, returns to the content folder and then climbs one above it,
// which a check of the path's beginning alone would miss.
INSTANTIATE_TEST_SUITE_P(Paths, MainSceneTemplatePath,
                         testing::Values(EscapeCase{"Absolute", "/etc/hostname"},
                                         EscapeCase{"UpAndOut", "../../etc/hostname"},
                                         EscapeCase{"UpInTheMiddle", "particles/../../outside.json"},
                                         EscapeCase{"Empty", ""}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
