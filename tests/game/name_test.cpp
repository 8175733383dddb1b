// The game goes by one name: the loading screen, the window, the help text and the README.
#include <fstream>

#include "GameFixture.h"
#include "app/game/Options.h"
#include "game/GameName.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "platform/engine/UI.h"

namespace {

// Compares GAME_NAME with the texts on screen after two frames, the default window title, the
// usage text and the README heading, and rejects two other names as complete on-screen texts.
TEST_F(GameTest, OneNameEverywhere) {
    const std::string name(GAME_NAME);
    Boot();
    driver.Frame();
    driver.Frame();
    std::vector<std::string> shown;
    for (Engine::Text* t : runtime.FindObjectsOfType<Engine::Text>()) shown.push_back(t->text);
    EXPECT_NE(std::find(shown.begin(), shown.end(), name), shown.end()) << "the loading screen shows the name";
    EXPECT_EQ(Engine::SdlOptions{}.title, name);
    EXPECT_NE(GameUsage("sushi").find(name), std::string::npos);
    // The README must lie beside the content folder; if it cannot be opened, title stays empty and
    // the comparison fails.
    std::ifstream readme(fs::path(SUSHI_CONTENT_DIR).parent_path() / "README.md");
    std::string title;
    std::getline(readme, title);
    EXPECT_EQ(title, "# " + name);
    for (const char* other : {"Sushi Counter", "Sushi puzzle"}) {
        EXPECT_EQ(std::find(shown.begin(), shown.end(), other), shown.end()) << other;
    }
}

} // namespace
