// Singleton components on the headless runtime: duplicates, scene reloads, stale slots and
// AwaitInstance.
#include "core/SingletonComponent.h"

#include <string>
#include <vector>

#include "HeadlessFixture.h"

using NuvraGameKit::Core::SceneSingletonComponent;
using NuvraGameKit::Core::SingletonComponent;

namespace {

// The hooks run on components that the runtime creates, so they report through globals. These
// outlive a single test, which is why SetUp sets them back to zero.
int g_globalAwakes = 0;
int g_sceneAwakes = 0;
int g_siblingStarts = 0;

class GlobalService : public SingletonComponent<GlobalService> {
protected:
    // Counts the copies that were accepted as the instance. A rejected duplicate does not get this
    // call, so set-up work placed here happens once per accepted instance.
    void SingletonAwake() override { ++g_globalAwakes; }
};

// The counterpart bound to its scene: it goes away on a reload and the next copy takes its place,
// where GlobalService stays and the next copy is dropped.
class SceneRegistry : public SceneSingletonComponent<SceneRegistry> {
protected:
    void SingletonAwake() override { ++g_sceneAwakes; }
};

// Sits on the same object as a singleton; must not start when that object is a duplicate.
struct Sibling : Engine::Component {
    void Start() override { ++g_siblingStarts; }
};

class SingletonTest : public HeadlessTest {
protected:
    void SetUp() override {
        g_globalAwakes = g_sceneAwakes = g_siblingStarts = 0;
        runtime.SetBuildScenes({"scenes/GameScene.scene"});
        // The builder runs on each scene load and reads servicesPerScene at that moment, so a test
        // must change the number before it loads. The lists are appended to, never cleared: with
        // one service per scene, index 0 is the first load's object and index 1 the reload's.
        runtime.SetSceneBuilder([this](Engine::Runtime& r, const Engine::Scene&) {
            for (int i = 0; i < servicesPerScene; ++i) {
                Engine::GameObject* o = r.CreateObject("service-" + std::to_string(i));
                o->AddComponent<GlobalService>();
                o->AddComponent<Sibling>();
                // Kept as a Ref, which turns false once its object is destroyed. A raw pointer
                // could not be tested for that.
                services.emplace_back(o);
            }
            Engine::GameObject* registry = r.CreateObject("registry");
            registries.emplace_back(registry->AddComponent<SceneRegistry>());
            return true;
        });
    }

    // Runs one frame after the load, so that callers find the scene's objects built and the
    // instances registered.
    void LoadMainScene() {
        runtime.LoadScene("GameScene");
        backend.Advance(1);
    }

    int servicesPerScene = 1;
    std::vector<Engine::Ref<Engine::GameObject>> services;
    std::vector<Engine::Ref<SceneRegistry>> registries;
};

TEST_F(SingletonTest, DuplicateInTheSameSceneDestroysItsWholeObjectWithoutItsHook) {
    servicesPerScene = 2;
    LoadMainScene();
    ASSERT_EQ(services.size(), 2u);
    // A further frame lets the duplicate's destruction finish before the handles are read.
    backend.Advance(1);

    EXPECT_TRUE(services[0]);
    EXPECT_FALSE(services[1]) << "the second object is destroyed, not just its component";
    ASSERT_NE(GlobalService::Instance(), nullptr);
    // The first object created keeps the slot; a later one never replaces it.
    EXPECT_EQ(&GlobalService::Instance()->gameObject(), services[0].Get());
    EXPECT_EQ(g_globalAwakes, 1) << "the duplicate's SingletonAwake never ran";
    EXPECT_EQ(g_siblingStarts, 1) << "nothing on the duplicate object started";
}

TEST_F(SingletonTest, GlobalInstanceSurvivesASingleReloadAndTheNewCopyGoes) {
    LoadMainScene();
    // These raw pointers are kept for comparing addresses. After the reload firstRegistry's object
    // is gone, so it must not be dereferenced.
    GlobalService* first = GlobalService::Instance();
    SceneRegistry* firstRegistry = SceneRegistry::Instance();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(firstRegistry, registries[0].Get());

    runtime.LoadScene("GameScene");
    // Two frames cover both the switch of scenes and the removal of the extra service.
    backend.Advance(2);

    ASSERT_EQ(services.size(), 2u);
    EXPECT_EQ(GlobalService::Instance(), first);
    EXPECT_TRUE(services[0]);
    EXPECT_FALSE(services[1]) << "the reloaded scene's copy is destroyed with its object";
    EXPECT_EQ(g_globalAwakes, 1);

    ASSERT_EQ(registries.size(), 2u);
    EXPECT_FALSE(registries[0]) << "the scene singleton went with its scene";
    EXPECT_EQ(SceneRegistry::Instance(), registries[1].Get()) << "the new scene's copy re-registered";
    // One awake for each of the two registries, against a single one for the service across both
    // loads.
    EXPECT_EQ(g_sceneAwakes, 2);
}

TEST_F(SingletonTest, DestroyedInstanceReadsAsAbsentUntilTheNextOneIsCreated) {
    Engine::GameObject* a = runtime.CreateObject("a");
    a->AddComponent<SceneRegistry>();
    ASSERT_NE(SceneRegistry::Instance(), nullptr);
    runtime.Destroy(a);
    // The destruction is given a frame to finish; from then on Instance() returns null rather than
    // a dangling pointer.
    backend.Advance(1);
    EXPECT_EQ(SceneRegistry::Instance(), nullptr);

    Engine::GameObject* b = runtime.CreateObject("b");
    auto* next = b->AddComponent<SceneRegistry>();
    // No frame is run in between, so a component registers itself during AddComponent.
    EXPECT_EQ(SceneRegistry::Instance(), next);
    EXPECT_EQ(g_sceneAwakes, 2);
}

TEST_F(SingletonTest, AwaitInstanceCompletesAtOnceWhenThereIsOne) {
    auto* existing = runtime.CreateObject("s")->AddComponent<SceneRegistry>();
    auto task = SceneRegistry::AwaitInstance();
    // Nothing has advanced since the call, so the task must have finished inside AwaitInstance.
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result(), existing);
}

// Creates the instance from one stage of a frame, to place the registration before or after the
// frame's task resumption.
struct Creator : Engine::Component {
    // inUpdate picks the stage and armed fires once. Both are plain fields that the test sets from
    // outside between frames.
    bool inUpdate = true;
    bool armed = false;
    void Update() override {
        if (inUpdate) Create();
    }
    void LateUpdate() override {
        if (!inUpdate) Create();
    }
    void Create() {
        if (!armed) return;
        // Cleared before the object is made, so that later frames don't add a duplicate registry.
        armed = false;
        runtime().CreateObject("late")->AddComponent<SceneRegistry>();
    }
};

struct AwaitCase {
    const char* name;
    bool registerInUpdate;
    int framesAfterRegistration;  // frames run after the registering one before completion
};

// HeadlessTest already derives from testing::Test. WithParamInterface adds just the parameter,
// where TestWithParam would bring in a second Test base.
class AwaitInstanceTest : public HeadlessTest, public testing::WithParamInterface<AwaitCase> {};

TEST_P(AwaitInstanceTest, CompletesAtMostOneFrameAfterRegistration) {
    auto* creator = runtime.CreateObject("creator")->AddComponent<Creator>();
    creator->inUpdate = GetParam().registerInUpdate;
    auto task = SceneRegistry::AwaitInstance();
    // The creator exists but is not armed, so these frames show that the wait doesn't give up or
    // complete with a null.
    backend.Advance(3);
    EXPECT_FALSE(task.IsCompleted()) << "no instance, no completion";

    creator->armed = true;
    backend.Advance(1);
    ASSERT_NE(SceneRegistry::Instance(), nullptr);
    // An instance made in Update is seen by the tasks resumed later in that frame, so the wait is
    // over already. One made in LateUpdate comes after that point, so the same check expects false
    // here and the next frame completes the wait.
    EXPECT_EQ(task.IsCompleted(), GetParam().framesAfterRegistration == 0);
    backend.Advance(1);
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result(), SceneRegistry::Instance());
}

INSTANTIATE_TEST_SUITE_P(Singletons, AwaitInstanceTest,
                         testing::Values(AwaitCase{"registered_before_tasks_resume", true, 0},
                                         AwaitCase{"registered_after_tasks_resume", false, 1}),
                         [](const testing::TestParamInfo<AwaitCase>& info) { return std::string(info.param.name); });

} // namespace
