// Screen-layer UI: anchoring to the safe area, hit testing by layer order and groups, and
// clicks routed from real pointer events.
#include <gtest/gtest.h>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/engine/Log.h"
#include "platform/engine/UI.h"
#include "platform/engine/UIEvents.h"

namespace Engine {
namespace {

// `backend` is built on `rt`, so `rt` has to be declared first: members are constructed in this
// order and destroyed in reverse.
struct UiScene : ::testing::Test {
    Runtime rt;
    HeadlessBackend backend{rt};

    void SetUp() override {
        // The pointer tests rely on this size: its centre, (540, 1200), is where they press.
        backend.SetScreen(1080, 2400);
        rt.CreateObject("EventSystem")->AddComponent<EventSystem>();
    }

    // Makes a root object with its own canvas; where layers overlap, the one of higher `order` is
    // asked first for a hit.
    GameObject* Layer(const std::string& name, int order) {
        GameObject* o = rt.CreateObject(name);
        o->AddComponent<Canvas>()->sortingOrder = order;
        return o;
    }
    // A button covering the middle of the screen, counting its clicks.
    Button* AddButton(GameObject* layer, const std::string& name, int* clicks) {
        GameObject* o = rt.CreateObject(name, layer);
        // On the fixture's screen this covers x from 340 to 740 and y from 1100 to 1300.
        o->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {400, 200});
        o->AddComponent<Image>();
        auto* b = o->AddComponent<Button>();
        // The listener holds the bare pointer, so the counter has to outlive every press that can
        // reach the button; a local of the test does, as long as nothing is pressed after the
        // test's body.
        b->onClick.Add([clicks] { ++*clicks; });
        return b;
    }
};

TEST_F(UiScene, AnchorsFollowTheSafeAreaWhenTheScreenChanges) {
    GameObject* layer = Layer("Hud", 0);
    GameObject* safe = rt.CreateObject("Safe", layer);
    auto* safeRect = safe->AddComponent<RectTransform>();
    GameObject* bar = rt.CreateObject("Toolbar", safe);
    // Placed once, under the safe rectangle; the loop below never touches the bar again, so each
    // new position has to come through its parent's anchors.
    bar->AddComponent<RectTransform>()->TopBand(200);

    struct Case {
        int w, h;
        Rect safeArea;
    };
    // Rectangles are x, y, width and height, with y growing upwards from the bottom edge. In the
    // first case 100 pixels are lost below and 2400 - 100 - 2220 = 80 on top.
    const Case cases[] = {
        {1080, 2400, {0, 100, 1080, 2220}},   // a notch on top, a bar below
        {1440, 3120, {40, 0, 1360, 3000}},    // a larger phone with side insets
        {2400, 1080, {120, 0, 2160, 1080}},   // turned on its side
    };
    for (const Case& c : cases) {
        rt.SetScreen(c.w, c.h);
        rt.safeArea = c.safeArea;
        // The anchors are fractions of the screen, so they have to be worked out again whenever
        // the screen or its safe area changes.
        SafeAreaAnchors(rt.safeArea, rt.screenWidth, rt.screenHeight, safeRect->anchorMin, safeRect->anchorMax);
        Rect r = ScreenRectOf(*bar);
        EXPECT_NEAR(r.x, c.safeArea.x, 0.01f) << c.w << "x" << c.h;
        EXPECT_NEAR(r.width, c.safeArea.width, 0.01f);
        // The bar's upper edge meets the top of the safe area, not of the screen: 100 + 2220 =
        // 2320 in the first case.
        EXPECT_NEAR(r.y + r.height, c.safeArea.y + c.safeArea.height, 0.01f);
        EXPECT_NEAR(r.height, 200, 0.01f);
    }
}

TEST_F(UiScene, SafeAreaAnchorsOfAPhoneWithBars) {
    Vector2 lo, hi;
    SafeAreaAnchors({0, 100, 1080, 2220}, 1080, 2400, lo, hi);
    // The lower edge is 100 / 2400, and the upper one below is (100 + 2220) / 2400.
    EXPECT_FLOAT_EQ(lo.y, 0.041666668f);
    EXPECT_FLOAT_EQ(hi.y, 0.96666664f);
    EXPECT_FLOAT_EQ(hi.x, 1.0f);
}

TEST_F(UiScene, ReferenceResolutionScalesUnitsToTheScreen) {
    GameObject* layer = Layer("Hud", 0);
    auto* canvas = layer->GetComponent<Canvas>();
    canvas->referenceResolution = {540, 1200};
    // With 0 the scale comes from the width: 1080 / 540 = 2, so the box of 100 x 50 units takes
    // 200 x 100 pixels.
    canvas->matchWidthOrHeight = 0;
    GameObject* box = rt.CreateObject("Box", layer);
    box->AddComponent<RectTransform>()->Place({0, 0}, {100, 50}, {0, 0}, {0, 0});
    Rect r = ScreenRectOf(*box);
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 2.0f);
    EXPECT_FLOAT_EQ(r.width, 200);
    EXPECT_FLOAT_EQ(r.height, 100);
}

// Two layers, each with a button over the screen's centre; what does a press there hit?
enum class Upper { Shown, Transparent, GroupNotInteractable, GroupNoRaycasts, ButtonNotInteractable, Inactive, LowerOrder };

// `expected` is the name of the object whose button is hit, and also decides which click counter
// has to move.
struct HitCase {
    const char* name;
    Upper upper;
    const char* expected;
};

// The parameter comes from WithParamInterface because UiScene is already a ::testing::Test;
// TestWithParam would bring in a second one.
class HitTest : public UiScene, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HitTest, TopmostPressableButtonWins) {
    int lowerClicks = 0, upperClicks = 0;
    GameObject* lower = Layer("Lower", 1);
    AddButton(lower, "LowerButton", &lowerClicks);
    GameObject* upper = Layer("Upper", 5);
    // The group sits on the layer, not on the button, so its cases also check that its settings
    // reach the objects below it.
    auto* group = upper->AddComponent<CanvasGroup>();
    Button* top = AddButton(upper, "UpperButton", &upperClicks);
    // Each case changes one thing from the plain "Shown" setup, so a different hit can only come
    // from that change.
    switch (GetParam().upper) {
    case Upper::Shown: break;
    case Upper::Transparent: group->alpha = 0; break;
    case Upper::GroupNotInteractable: group->interactable = false; break;
    case Upper::GroupNoRaycasts: group->blocksRaycasts = false; break;
    case Upper::ButtonNotInteractable: top->interactable = false; break;
    case Upper::Inactive: upper->SetActive(false); break;
    // Order 0 is under the lower layer's 1 although this layer was made later: the order decides,
    // not the time of creation.
    case Upper::LowerOrder: upper->GetComponent<Canvas>()->sortingOrder = 0; break;
    }
    UIHit hit = EventSystem::HitTest(rt, {540, 1200});
    ASSERT_NE(hit.button, nullptr);
    EXPECT_EQ(hit.button->Name(), GetParam().expected);
    // A point near the corner is outside both buttons, and a layer with nothing drawn there does
    // not claim it.
    EXPECT_FALSE(EventSystem::HitTest(rt, {20, 20}).claimed);

    // A real press and release there clicks that button once, and only it.
    backend.PointerDown({540, 1200});
    // The release is 5 pixels off in each direction but still on the button, so it counts as a
    // click.
    backend.PointerUp({545, 1195});
    backend.Advance(3);
    bool upperExpected = std::string(GetParam().expected) == "UpperButton";
    EXPECT_EQ(upperClicks, upperExpected ? 1 : 0);
    // Both counters are checked, so a press that went through the upper button to the one beneath
    // would fail here.
    EXPECT_EQ(lowerClicks, upperExpected ? 0 : 1);
}

// A button that cannot be pressed does not block the one under it: in every case but the first the
// press goes on to the lower layer.
INSTANTIATE_TEST_SUITE_P(Layers, HitTest,
                         ::testing::Values(HitCase{"Shown", Upper::Shown, "UpperButton"},
                                           HitCase{"Transparent", Upper::Transparent, "LowerButton"},
                                           HitCase{"GroupNotInteractable", Upper::GroupNotInteractable, "LowerButton"},
                                           HitCase{"GroupNoRaycasts", Upper::GroupNoRaycasts, "LowerButton"},
                                           HitCase{"ButtonNotInteractable", Upper::ButtonNotInteractable, "LowerButton"},
                                           HitCase{"Inactive", Upper::Inactive, "LowerButton"},
                                           HitCase{"LowerOrder", Upper::LowerOrder, "LowerButton"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiScene, ReleaseAwayFromTheButtonDoesNotClick) {
    int clicks = 0;
    AddButton(Layer("Hud", 0), "Play", &clicks);
    // The button ends at y = 1100, so the release at 300 is 800 pixels below it.
    backend.Drag({540, 1200}, {540, 300}, 0.2);
    backend.AdvanceSeconds(0.4);
    EXPECT_EQ(clicks, 0);
    // Letting go elsewhere also ends the pressed state, even though no click came of it.
    EXPECT_FALSE(FindButton("Play")->IsPressed());
}

TEST_F(UiScene, AShieldingPanelClaimsThePressWithoutAButton) {
    GameObject* layer = Layer("Popup", 3);
    GameObject* panel = rt.CreateObject("Panel", layer);
    panel->AddComponent<Image>()->raycastTarget = true;
    // The panel has no button and is given no size, yet it takes a press far from the centre. To
    // learn whether the UI took a press, look at `claimed`; a null `button` does not mean it was
    // free.
    UIHit hit = EventSystem::HitTest(rt, {100, 100});
    EXPECT_TRUE(hit.claimed);
    EXPECT_EQ(hit.button, nullptr);
}

TEST_F(UiScene, ButtonsAreFoundAndPressedByNameOnShownLayersOnly) {
    int clicks = 0;
    GameObject* done = Layer("LevelCompleted", 0);
    Button* next = AddButton(done, "NextLevelButton", &clicks);
    // The button's own name is what it is looked up by below; a button without one, like "Play"
    // above, is found by its object's name.
    next->name = "next";
    next->onClick.Add([&clicks] { clicks += 10; });  // listeners run in the order added

    EXPECT_EQ(FindButton("next"), next);
    ASSERT_TRUE(ButtonCentre("next").has_value());
    EXPECT_NEAR(ButtonCentre("next")->x, 540, 0.01f);
    EXPECT_TRUE(ClickButton("next"));
    // One click runs both listeners: 1 + 10.
    EXPECT_EQ(clicks, 11);

    done->SetActive(false);
    LogCapture log;
    EXPECT_EQ(FindButton("next"), nullptr);
    EXPECT_FALSE(ClickButton("next"));
    // The two failed calls log one error between them.
    EXPECT_EQ(log.Errors().size(), 1u);

    done->SetActive(true);
    // Being shown is not enough: a button that is not interactable refuses the click, and the
    // count stays at 11.
    next->interactable = false;
    EXPECT_FALSE(ClickButton("next"));
    EXPECT_EQ(clicks, 11);
}

TEST_F(UiScene, LargestSortingOrderFoldsFromZero) {
    struct Case {
        std::vector<int> orders;
        int expected;
    };
    // Starting from 0 means that no layers, or only negative orders, give 0, so a result of 0 does
    // not prove that a layer has that order.
    const Case cases[] = {{{}, 0}, {{-5, -2}, 0}, {{3, 7}, 7}, {{7, 3, 7}, 7}};
    for (const Case& c : cases) {
        std::vector<GameObject*> made;
        for (int o : c.orders) made.push_back(Layer("L", o));
        EXPECT_EQ(LargestSortingOrder(rt), c.expected);
        // The runtime lasts for the whole test, so the layers of one case are switched off before
        // the next makes its own.
        for (GameObject* o : made) o->SetActive(false);
    }
}

} // namespace
} // namespace Engine
