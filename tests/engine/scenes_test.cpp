// Scene loading: single-mode reloads, additive async loads, survivors and the notification.
#include <string>

#include "EngineFixture.h"

namespace {

using Engine::GameObject;
using Engine::LoadSceneMode;
using Engine::Ref;

// Loads scenes through a runtime whose scene builder is a lambda installed in SetUp, then checks
// which root objects exist after each frame. The builder counts its calls and gives a scene one
// root named after it, such as "GameScene-root", so Find can tell by name what is loaded. Loads
// take effect as frames advance, so a test requests one, advances the backend and then looks.
struct Marker : Engine::Component {};

class ScenesTest : public EngineTest {
protected:
    void SetUp() override {
        runtime.SetBuildScenes({"scenes/GameScene.scene", "scenes/Level_01.scene", "scenes/Level_02.scene"});
        runtime.SetSceneBuilder([this](Engine::Runtime& r, const Engine::Scene& scene) {
            // Counted before the outcome is known, so a build that returns false counts too.
            ++builds;
            if (scene.name == "Broken") return false;
            GameObject* o = r.CreateObject(scene.name + "-root");
            o->AddComponent<Marker>();
            // The survivor outlives reloads of GameScene, so without the last condition each
            // reload would add another one.
            if (scene.name == "GameScene" && withSurvivor && !survivor) {
                survivor = r.CreateObject("survivor");
                r.DontDestroyOnLoad(survivor.Get());
            }
            return true;
        });
    }

    int builds = 0;
    bool withSurvivor = false;
    // A Ref turns false once its object is destroyed, so it can still be tested after a scene is
    // gone, when a raw pointer would dangle.
    Ref<GameObject> survivor;
};

// Searches root objects only and returns the first match, or nullptr; a child object of that name
// isn't found.
GameObject* Find(Engine::Runtime& r, const std::string& name) {
    for (GameObject* o : r.RootObjects()) {
        if (o->Name() == name) return o;
    }
    return nullptr;
}

TEST_F(ScenesTest, SingleReloadDestroysTheSceneAndKeepsSurvivors) {
    withSurvivor = true;
    runtime.LoadScene("GameScene");
    backend.Advance(1);
    ASSERT_NE(Find(runtime, "GameScene-root"), nullptr);
    Ref<GameObject> firstRoot(Find(runtime, "GameScene-root"));
    ASSERT_TRUE(survivor);

    runtime.LoadScene("GameScene");
    EXPECT_TRUE(firstRoot) << "the reload happens at the end of the frame";
    // This frame ends with the old root destroyed and the new one not yet built, so the survivor
    // is checked while it stands between two scenes.
    backend.Advance(1);
    EXPECT_FALSE(firstRoot);
    EXPECT_TRUE(survivor);
    backend.Advance(1);
    ASSERT_NE(Find(runtime, "GameScene-root"), nullptr) << "the new scene is built on the next frame";
    EXPECT_EQ(builds, 2);
}

TEST_F(ScenesTest, AdditiveLoadCompletesOnALaterFrameAndNotifies) {
    runtime.LoadScene("GameScene");
    backend.Advance(1);
    // The handler is added after GameScene has loaded, so that load doesn't appear in the list.
    std::vector<std::string> loaded;
    // Declared before Add because the handler captures it by reference; the value Add returns is
    // in place by the time a later frame runs the handler.
    int id = 0;
    id = runtime.SceneLoaded().Add([&](const Engine::Scene& s, LoadSceneMode mode) {
        loaded.push_back(s.name + (mode == LoadSceneMode::Additive ? "+" : ""));
        runtime.SceneLoaded().Remove(id);  // removing itself from inside is allowed
    });
    auto op = runtime.LoadSceneAsync("Level_01", LoadSceneMode::Additive);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(Find(runtime, "Level_01-root"), nullptr);
    backend.Advance(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_NE(Find(runtime, "Level_01-root"), nullptr);
    EXPECT_NE(Find(runtime, "GameScene-root"), nullptr) << "additive keeps what is loaded";
    EXPECT_EQ(loaded, (std::vector<std::string>{"Level_01+"}));

    runtime.LoadSceneAsync("Level_02", LoadSceneMode::Additive);
    backend.Advance(1);
    EXPECT_EQ(loaded.size(), 1u) << "the handler removed itself";

    // A single-mode reload unloads the additive level too.
    runtime.LoadScene("GameScene");
    // One frame unloads and the next builds, as in the single-mode reload above.
    backend.Advance(2);
    EXPECT_EQ(Find(runtime, "Level_01-root"), nullptr);
    EXPECT_EQ(runtime.LoadedScenes().size(), 1u);
}

TEST_F(ScenesTest, UnknownSceneIsAnErrorAndLoadsNothing) {
    Engine::LogCapture log;
    runtime.LoadScene("Nowhere");
    // Two frames are enough for a complete reload, so zero builds means that the builder wasn't
    // asked at all.
    backend.Advance(2);
    EXPECT_TRUE(log.ContainsError("Nowhere"));
    EXPECT_EQ(builds, 0);
}

TEST_F(ScenesTest, BuildListComesFromTheSceneFolder) {
    auto paths = Engine::Runtime::ScanBuildScenes(SUSHI_TEST_FIXTURES "/engine");
    EXPECT_EQ(paths, (std::vector<std::string>{"scenes/A.scene", "scenes/Level_01.scene"}));
}

} // namespace
