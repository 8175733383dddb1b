// The table around the boards in the real game: laid out from the main camera's view the first
// time play begins, and left alone afterwards.
#include "GameFixture.h"
#include "game/GameEnvironment.h"
#include "presentation/ui/NoticeBar.h"

namespace {

constexpr float CENTER_OFFSET = 0.5f;
constexpr float SCALE_FACTOR = 0.55f;

// What the camera saw at the moment the first WAITING_INPUT went out, read by a subscriber that
// comes after the environment's.
struct View {
    float visibleWidth = 0;
    float visibleDepth = 0;
    Engine::Vector3 backgroundOnScreen;
};

class EnvironmentTest : public GameTest {
protected:
    void BootWithEnvironment() {
        Boot();
        ASSERT_TRUE(backend.AdvanceUntil([&] { return driver.Manager() != nullptr; }, 1));
        Engine::GameObject* root = AddGameEnvironment(runtime, CENTER_OFFSET, SCALE_FACTOR);
        environment = root->GetComponent<GameEnvironment>();
        background = root->transform().GetChild(0)->gameObject().GetComponent<Engine::SpriteRenderer>();
        chopsticks = root->transform().GetChild(1)->gameObject().GetComponent<Engine::SpriteRenderer>();
        ASSERT_NE(background, nullptr);
        ASSERT_NE(chopsticks, nullptr);
        driver.Frame();  // the environment's first frame
        observer = Game().State().Subscribe([this](GameState s) {
            if (s != GameState::WAITING_INPUT) return;
            if (++waitingInputs > 1) return;
            Engine::Camera* camera = Engine::Camera::Main();
            ASSERT_NE(camera, nullptr);
            firstView.visibleWidth = 2 * camera->orthographicSize * camera->Aspect();
            firstView.visibleDepth = 2 * camera->orthographicSize;
            firstView.backgroundOnScreen = camera->WorldToScreenPoint(background->transform().Position());
        });
    }
    ~EnvironmentTest() override {
        if (observer) observer->Dispose();
    }

    GameEnvironment* environment = nullptr;
    Engine::SpriteRenderer* background = nullptr;
    Engine::SpriteRenderer* chopsticks = nullptr;
    std::shared_ptr<NuvraGameKit::Core::Observer<GameState>> observer;
    int waitingInputs = 0;
    View firstView;
};

TEST_F(EnvironmentTest, LaysOutTheTableOnTheFirstWaitingInputOnly) {
    // An odd screen size: the centre is taken at whole pixels (540, 1200).
    backend.SetScreen(1081, 2401);
    BootWithEnvironment();

    driver.AdvanceSeconds(1.0);
    ASSERT_TRUE(driver.InState(GameState::LOADING));
    EXPECT_FALSE(environment->IsInitialized());
    EXPECT_EQ(background->size, (Engine::Vector2{1, 1})) << "nothing is laid out while loading";

    UntilPlay();
    ASSERT_EQ(waitingInputs, 1);
    EXPECT_TRUE(environment->IsInitialized());

    // The background lies on the board plane under the screen's centre pixel and covers the
    // visible area with a tenth to spare.
    const Engine::Vector3 bg = background->transform().Position();
    EXPECT_EQ(bg.y, 0.0f);
    EXPECT_NEAR(firstView.backgroundOnScreen.x, 540.0f, 0.05f);
    EXPECT_NEAR(firstView.backgroundOnScreen.y, 1200.0f, 0.05f);
    EXPECT_NEAR(background->size.x, firstView.visibleWidth * 1.1f, 1e-3f);
    EXPECT_NEAR(background->size.y, firstView.visibleDepth * 1.1f, 1e-3f);

    // The chopsticks sit half a unit below the centre, scaled to the visible width.
    const Engine::Vector3 sticks = chopsticks->transform().Position();
    EXPECT_NEAR(sticks.x, bg.x, 1e-4f);
    EXPECT_EQ(sticks.y, 0.0f);
    EXPECT_NEAR(sticks.z, bg.z - CENTER_OFFSET, 1e-4f);
    const float scale = firstView.visibleWidth * SCALE_FACTOR;
    const Engine::Vector3 s = chopsticks->transform().LocalScale();
    EXPECT_NEAR(s.x, scale, 1e-4f);
    EXPECT_NEAR(s.y, scale, 1e-4f);
    EXPECT_NEAR(s.z, scale, 1e-4f);

    // Later WAITING_INPUT states (after every swipe) leave the table as it is now.
    background->transform().SetPosition({-7, 0, -7});
    background->size = {2, 3};
    chopsticks->transform().SetLocalScale({1, 1, 1});
    driver.Swipe(2, 0, SwipeDirection::UP);
    ASSERT_TRUE(backend.AdvanceUntil([&] { return waitingInputs >= 2; }, 5));
    EXPECT_EQ(background->transform().Position(), (Engine::Vector3{-7, 0, -7}));
    EXPECT_EQ(background->size, (Engine::Vector2{2, 3}));
    EXPECT_EQ(chopsticks->transform().LocalScale(), (Engine::Vector3{1, 1, 1}));
}

// The camera sees the table plane from `low` to `high` (x, z).
void VisibleArea(Engine::Vector2& low, Engine::Vector2& high) {
    Engine::Camera* camera = Engine::Camera::Main();
    Engine::Vector3 a = camera->ScreenToWorldPoint({0, 0, 0});
    Engine::Vector3 b = camera->ScreenToWorldPoint(
        {static_cast<float>(Engine::Screen::width()), static_cast<float>(Engine::Screen::height()), 0});
    low = {std::min(a.x, b.x), std::min(a.z, b.z)};
    high = {std::max(a.x, b.x), std::max(a.z, b.z)};
}

// A notice near the bottom makes the camera frame the boards anew: the table grows to cover the
// new view, so no edge of it shows.
TEST_F(EnvironmentTest, TheTableCoversTheViewWhenTheBoardsAreFramedAnew) {
    BootWithEnvironment();
    UntilPlay();
    driver.AdvanceSeconds(1.5);
    Engine::Vector2 firstLow, firstHigh;
    VisibleArea(firstLow, firstHigh);

    NoticeBar::Post("Progress could not be saved");
    for (int frame = 0; frame < 90; ++frame) {  // every frame of the camera's glide
        driver.Frame();
        Engine::Vector2 low, high;
        VisibleArea(low, high);
        Engine::Vector3 at = background->transform().Position();
        Engine::Vector2 half = background->size * 0.5f;
        EXPECT_LE(at.x - half.x, low.x + 1e-3f) << "frame " << frame;
        EXPECT_LE(at.z - half.y, low.y + 1e-3f) << "frame " << frame;
        EXPECT_GE(at.x + half.x, high.x - 1e-3f) << "frame " << frame;
        EXPECT_GE(at.z + half.y, high.y - 1e-3f) << "frame " << frame;
    }
    Engine::Vector2 low, high;
    VisibleArea(low, high);
    EXPECT_FALSE(low == firstLow && high == firstHigh) << "the notice framed the boards anew";
}

} // namespace
