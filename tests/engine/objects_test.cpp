// Deferred destruction, references, transforms, tags and templates.
#include "EngineFixture.h"

namespace {

using Engine::GameObject;
using Engine::Ref;
using Engine::Vector3;

// Counts OnDestroy calls, inside itself and in a counter that the test owns.
class Probe : public Engine::Component {
public:
    int destroyed = 0;
    // The probe's own count goes away with it, so a test that looks after the destruction reads
    // this one. The target must live until the component is destroyed; null means nobody is
    // counting, as in the template test.
    int* destroyCounter = nullptr;
    void OnDestroy() override {
        ++destroyed;
        if (destroyCounter) ++*destroyCounter;
    }
};

TEST_F(EngineTest, DestroyedObjectAnswersUntilTheEndOfTheFrame) {
    GameObject* parent = runtime.CreateObject("parent");
    GameObject* child = runtime.CreateObject("child", parent);
    int destroys = 0;
    auto* probe = child->AddComponent<Probe>();
    probe->destroyCounter = &destroys;
    parent->AddComponent<Probe>()->destroyCounter = &destroys;
    child->transform().SetLocalPosition({2, 0, 3});
    // The references are taken before Destroy, so the test can watch them turn false.
    Ref<GameObject> parentRef(parent);
    Ref<Probe> probeRef(probe);

    runtime.Destroy(parent);
    runtime.Destroy(parent);  // twice is harmless
    EXPECT_TRUE(parentRef);
    // Until the frame ends a component can still reach its object and its transform. The parent
    // sits at the origin, so the world position equals the local one.
    EXPECT_EQ(probeRef->transform().Position(), (Vector3{2, 0, 3}));
    EXPECT_EQ(destroys, 0);

    // The end of this frame is where the destruction takes place.
    backend.Advance(1);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(probeRef) << "a child's components go with its parent";
    // Two components share the counter, one on the child and one on the parent. The second Destroy
    // call adds nothing, or the count would be higher.
    EXPECT_EQ(destroys, 2) << "OnDestroy once per component";
    EXPECT_EQ(runtime.ObjectCount(), 0u);
}

TEST_F(EngineTest, WorldTransformsComposeThroughParents) {
    GameObject* board = runtime.CreateObject("board");
    board->transform().SetLocalPosition({10, 0, 5});
    GameObject* block = runtime.CreateObject("block", board);
    block->transform().SetLocalPosition({1, 0, 2});
    GameObject* cell = runtime.CreateObject("cell", block);
    cell->transform().SetLocalPosition({1, 0, 0});
    // x is 10 + 1 + 1 = 12 and z is 5 + 2 + 0 = 7.
    EXPECT_EQ(cell->transform().Position(), (Vector3{12, 0, 7}));

    block->transform().SetPosition({0, 0, 0});
    // SetPosition takes a world position and solves for the local one: 0 - 10 = -10 and 0 - 5 = -5
    // under the board.
    EXPECT_EQ(block->transform().LocalPosition(), (Vector3{-10, 0, -5}));
    // The cell's local offset {1, 0, 0} is untouched, so it moves along with the block.
    EXPECT_EQ(cell->transform().Position(), (Vector3{1, 0, 0}));

    // Re-parenting keeps the world position.
    cell->transform().SetParent(nullptr);
    EXPECT_EQ(cell->transform().LocalPosition(), (Vector3{1, 0, 0}));

    GameObject* turned = runtime.CreateObject("turned");
    // A quarter turn about y carries +z to +x, so the arm's local {0, 0, 1} ends at {1, 0, 0} in
    // the world. The comparison is loose because the sine and cosine are rounded.
    turned->transform().SetLocalEulerAngles({0, 90, 0});
    GameObject* arm = runtime.CreateObject("arm", turned);
    arm->transform().SetLocalPosition({0, 0, 1});
    Vector3 p = arm->transform().Position();
    EXPECT_NEAR(p.x, 1, 1e-5);
    EXPECT_NEAR(p.z, 0, 1e-5);
}

TEST_F(EngineTest, FindWithTagSkipsInactiveAndDestroyed) {
    GameObject* a = runtime.CreateObject("a");
    a->SetTag("Grid");
    GameObject* b = runtime.CreateObject("b");
    b->SetTag("Grid");
    EXPECT_EQ(runtime.FindWithTag("Grid"), a);
    a->SetActive(false);
    EXPECT_EQ(runtime.FindWithTag("Grid"), b);
    // No frame runs after this, so the object still exists; the search has to leave it out from
    // the moment Destroy is called.
    runtime.Destroy(b);
    EXPECT_EQ(runtime.FindWithTag("Grid"), nullptr) << "an object being destroyed is not found";
}

TEST_F(EngineTest, InstantiateBuildsUnderParentAtPosition) {
    // The build function returns the root of what it made. Instantiate then places that root and
    // hangs it under the parent.
    Engine::ObjectTemplate tmpl{"pair", [](Engine::Runtime& r) {
                                    GameObject* root = r.CreateObject("pair");
                                    GameObject* second = r.CreateObject("second", root);
                                    second->transform().SetLocalPosition({1, 0, 0});
                                    second->AddComponent<Probe>();
                                    return root;
                                }};
    GameObject* parent = runtime.CreateObject("blocks");
    parent->transform().SetLocalPosition({0, 0, 10});
    GameObject* copy = Engine::Instantiate(tmpl, {3, 0, 4}, {}, &parent->transform());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform().Parent(), &parent->transform());
    // The given position is in world space: under a parent at z 10 the copy still stands at z 4,
    // not at 14.
    EXPECT_EQ(copy->transform().Position(), (Vector3{3, 0, 4}));
    EXPECT_EQ(copy->GetComponentsInChildren<Probe>().size(), 1u);
    // The child keeps its offset from the root: 3 + 1 = 4 in x.
    EXPECT_EQ(copy->transform().GetChild(0)->Position(), (Vector3{4, 0, 4}));

    Engine::LogCapture log;
    // A template without a build function yields null and one logged error, so callers must be
    // ready for null.
    EXPECT_EQ(Engine::Instantiate(Engine::ObjectTemplate{}, {}, {}, nullptr), nullptr);
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(EngineTest, HookExceptionIsLoggedAndTheFrameGoesOn) {
    struct Thrower : Engine::Component {
        void Update() override { throw std::runtime_error("boom"); }
    };
    struct Counter : Engine::Component {
        int updates = 0;
        void Update() override { ++updates; }
    };
    Engine::LogCapture log;
    runtime.CreateObject("t")->AddComponent<Thrower>();
    auto* counter = runtime.CreateObject("c")->AddComponent<Counter>();
    backend.Advance(2);
    // The thrower fails in both frames, yet the counter is updated in each, so one failing
    // component does not stop the others.
    EXPECT_EQ(counter->updates, 2);
    EXPECT_TRUE(log.ContainsError("boom"));
}

TEST_F(EngineTest, CameraConvertsBetweenScreenAndBoardPlane) {
    // Width over height gives an aspect of 0.5, which the corner check below relies on.
    runtime.SetScreen(1000, 2000);
    GameObject* camObject = runtime.CreateObject("camera");
    camObject->SetTag("MainCamera");
    auto* cam = camObject->AddComponent<Engine::Camera>();
    // Half the height of the view in world units, so the view is 20 high and 20 * 0.5 = 10 wide.
    cam->orthographicSize = 10;
    camObject->transform().SetPosition({2, 20, 3});
    // Turned to look straight down, so the depth of 20 passed below is the camera's height and the
    // points land on the plane y = 0.
    camObject->transform().SetLocalEulerAngles({90, 0, 0});
    ASSERT_EQ(Engine::Camera::Main(), cam);

    Vector3 centre = cam->ScreenToWorldPoint({500, 1000, 20});
    EXPECT_NEAR(centre.x, 2, 1e-4);
    EXPECT_NEAR(centre.y, 0, 1e-4);
    EXPECT_NEAR(centre.z, 3, 1e-4);
    Vector3 topRight = cam->ScreenToWorldPoint({1000, 2000, 20});
    EXPECT_NEAR(topRight.x, 2 + 5, 1e-4) << "half width = size * aspect";
    EXPECT_NEAR(topRight.z, 3 + 10, 1e-4) << "screen up is world +z";
    Vector3 back = cam->WorldToScreenPoint({7, 0, 13});
    // 2000 pixels cover 20 units, or 100 pixels a unit, so 1e-2 pixels is as strict as the 1e-4
    // units used above.
    EXPECT_NEAR(back.x, 1000, 1e-2);
    EXPECT_NEAR(back.y, 2000, 1e-2);
}

// A transform's matrix is its translation times its rotation times its scale, exactly as the
// three multiplied: a position, a turn about each axis and all three, scales that mirror.
TEST(Matrix, TranslationRotationScaleIsTheProductOfItsParts) {
    struct Case {
        Vector3 position, euler, scale;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},        {{3.5f, -2, 7}, {0, 0, 0}, {2, 0.5f, 1}},
        {{1, 2, 3}, {90, 0, 0}, {1, 1, 1}},       {{-4, 0.25f, 9}, {0, 30, 0}, {-1, 2, 3}},
        {{0, 5, -5}, {0, 0, -45}, {0.3f, -0.7f, 1}}, {{10, 20, 30}, {12, -80, 135}, {1.5f, 2.5f, -3.5f}},
    };
    for (const Case& c : cases) {
        // Only the translation or the diagonal is written, so this relies on a new matrix being
        // the identity. The first index is the column and the second the row.
        Engine::Matrix4 t, sc;
        t.m[3][0] = c.position.x, t.m[3][1] = c.position.y, t.m[3][2] = c.position.z;
        sc.m[0][0] = c.scale.x, sc.m[1][1] = c.scale.y, sc.m[2][2] = c.scale.z;
        // The rotation comes from TRS itself, so the loop checks how the parts are combined, and
        // the quarter turn after it checks the direction of the turn.
        Engine::Matrix4 rotation = Engine::Matrix4::TRS({0, 0, 0}, c.euler, {1, 1, 1});
        // Read from right to left: a point is scaled, then turned, then moved.
        Engine::Matrix4 expected = t * rotation * sc;
        Engine::Matrix4 got = Engine::Matrix4::TRS(c.position, c.euler, c.scale);
        for (int col = 0; col < 4; ++col) {
            for (int row = 0; row < 4; ++row)
                EXPECT_EQ(got.m[col][row], expected.m[col][row]) << "column " << col << ", row " << row << ", turned "
                                                                  << c.euler.x << "/" << c.euler.y << "/" << c.euler.z;
        }
    }
    // A turn moves the x axis: a quarter turn about z takes it to y.
    Engine::Vector3 x = Engine::Matrix4::TRS({0, 0, 0}, {0, 0, 90}, {1, 1, 1}).MultiplyVector({1, 0, 0});
    EXPECT_NEAR(x.x, 0, 1e-6);
    EXPECT_NEAR(x.y, 1, 1e-6);
}

} // namespace
