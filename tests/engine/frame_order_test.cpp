// The hooks of a component run in the documented frame order.
#include <string>
#include <vector>

#include "EngineFixture.h"

namespace {

using Engine::GameObject;

// Shared sink for Note, which free functions and hook lambdas can reach without a fixture pointer.
// It is set only between SetUp and TearDown, and while it is null notes are dropped.
std::vector<std::string>* g_record = nullptr;

void Note(const std::string& s) {
    if (g_record) g_record->push_back(s);
}

class Recorder : public Engine::Component {
public:
    std::string id = "r";
    void Awake() override { Note(id + ".Awake"); }
    void OnEnable() override { Note(id + ".OnEnable"); }
    void Start() override {
        Note(id + ".Start");
        StartCoroutine(Loop());
    }
    void Update() override { Note(id + ".Update"); }
    void LateUpdate() override { Note(id + ".LateUpdate"); }
    void OnDisable() override { Note(id + ".OnDisable"); }
    void OnDestroy() override { Note(id + ".OnDestroy"); }
    void OnApplicationPause(bool paused) override { Note(id + (paused ? ".Pause" : ".Resume")); }

    // Each pass leaves one mark after the NextFrame wait and one after the end-of-frame wait, so
    // the record shows where in the frame both kinds of wait resume.
    Engine::Routine Loop() {
        while (true) {
            co_await Engine::NextFrame();
            Note(id + ".Routine");
            co_await Engine::WaitForEndOfFrame();
            Note(id + ".EndOfFrame");
        }
    }
};

class FrameOrderTest : public EngineTest {
protected:
    void SetUp() override { g_record = &record; }
    // The record is destroyed before the runtime, which belongs to the base class, so a hook
    // running during that teardown must not find a pointer to it.
    void TearDown() override { g_record = nullptr; }
    std::vector<std::string> record;
};

TEST_F(FrameOrderTest, HooksFollowTheFrameOrder) {
    runtime.AddFrameHook(Engine::FrameStage::Input, [] { Note("input"); });
    runtime.AddFrameHook(Engine::FrameStage::Tweens, [] { Note("tweens"); });
    runtime.AddFrameHook(Engine::FrameStage::Render, [] { Note("render"); });

    GameObject* o = runtime.CreateObject("o");
    o->AddComponent<Recorder>();
    EXPECT_EQ(record, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    record.clear();

    backend.Advance(1);
    // Start ran in this frame, but its coroutine is still in its first NextFrame wait, so
    // "r.Routine" appears only from the second frame on.
    EXPECT_EQ(record, (std::vector<std::string>{"input", "r.Start", "r.Update", "tweens", "r.LateUpdate", "render"}));
    record.clear();

    backend.Advance(1);
    EXPECT_EQ(record, (std::vector<std::string>{"input", "r.Update", "r.Routine", "tweens", "r.LateUpdate",
                                                "render", "r.EndOfFrame"}));
    record.clear();

    runtime.SendApplicationPause(true);
    // Destroy only marks the object here: it still gets a full frame of updates and coroutine
    // steps, and OnDisable and OnDestroy come after "r.EndOfFrame".
    runtime.Destroy(o);
    EXPECT_EQ(record, (std::vector<std::string>{"r.Pause"})) << "destroy waits for the end of the frame";
    record.clear();
    backend.Advance(1);
    EXPECT_EQ(record, (std::vector<std::string>{"input", "r.Update", "r.Routine", "tweens", "r.LateUpdate",
                                                "render", "r.EndOfFrame", "r.OnDisable", "r.OnDestroy"}));
}

TEST_F(FrameOrderTest, ComponentsBuiltTogetherWakeAfterTheWholeTree) {
    runtime.BeginBuild();
    GameObject* parent = runtime.CreateObject("parent");
    // The id is set after AddComponent returns. Outside a build Awake would already have run by
    // then and noted "r.Awake" instead of "p.Awake".
    parent->AddComponent<Recorder>()->id = "p";
    GameObject* child = runtime.CreateObject("child", parent);
    child->AddComponent<Recorder>()->id = "c";
    EXPECT_TRUE(record.empty());
    runtime.EndBuild();
    EXPECT_EQ(record, (std::vector<std::string>{"p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable"}));
}

TEST_F(FrameOrderTest, InactiveObjectWakesWhenFirstActivated) {
    runtime.BeginBuild();
    GameObject* o = runtime.CreateObject("o");
    // Deactivated before the build ends, so EndBuild and the following frame wake nothing; Awake
    // is put off, not lost.
    o->SetActive(false);
    o->AddComponent<Recorder>();
    runtime.EndBuild();
    backend.Advance(1);
    EXPECT_TRUE(record.empty());
    o->SetActive(true);
    EXPECT_EQ(record, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    record.clear();
    o->SetActive(false);
    EXPECT_EQ(record, (std::vector<std::string>{"r.OnDisable"}));
}

} // namespace
