// The "Touch" action map fed by the headless backend's pointer events: times, positions,
// enabling, and presses claimed by a UI layer.
#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/input/InputSystem.h"
#include "platform/input/PlayerControls.h"
#include "platform/tween/Tweens.h"
#include "tests/soak/HeapBytes.h"

namespace {

using Engine::CallbackContext;
using Engine::PlayerControls;
using Engine::PointerEvent;
using Engine::Vector2;

// One record for each started or canceled call on PrimaryContact, kept in the order the calls
// came, so a test can check both the number of calls and their order.
struct Heard {
    std::string what;  // "started" or "canceled"
    // Time of the press the call belongs to. A canceled call keeps the value of its started call,
    // so time minus startTime is how long the press was held.
    double startTime;
    double time;
    // Read from the global pointer, not from the context, so that the tests can tell whether the
    // two agree while the callback runs.
    Vector2 pointer;   // Pointer::position() inside the callback
};

// The listeners are added here but the controls stay disabled, so each test chooses when to enable
// them. The lambdas hold this, and controls is a member of the same object, so they are not called
// on a fixture that is gone.
class InputTest : public EngineTest {
protected:
    InputTest() {
        controls.Touch.PrimaryContact.started.Add([this](const CallbackContext& c) { Note("started", c); });
        controls.Touch.PrimaryContact.canceled.Add([this](const CallbackContext& c) { Note("canceled", c); });
    }
    void Note(const char* what, const CallbackContext& c) {
        heard.push_back({what, c.startTime, c.time, Engine::Pointer::position()});
    }

    PlayerControls controls;
    std::vector<Heard> heard;
};

TEST_F(InputTest, TheMapHasTheTouchActionsAndTheirBindings) {
    auto& map = controls.Touch.Get();
    EXPECT_EQ(map.Name(), "Touch");
    ASSERT_EQ(map.Actions().size(), 2u);
    auto& contact = controls.Touch.PrimaryContact;
    EXPECT_EQ(contact.Name(), "PrimaryContact");
    EXPECT_EQ(contact.Type(), Engine::InputActionType::PassThrough);
    EXPECT_EQ(contact.ExpectedControlType(), "Button");
    EXPECT_EQ(contact.Interactions(), "Press");
    EXPECT_EQ(contact.Bindings(), std::vector<std::string>{"<Touchscreen>/primaryTouch/press"});
    auto& position = controls.Touch.PrimaryPosition;
    EXPECT_EQ(position.Name(), "PrimaryPosition");
    EXPECT_EQ(position.ExpectedControlType(), "Vector2");
    EXPECT_EQ(position.Bindings(), std::vector<std::string>{"<Touchscreen>/primaryTouch/position"});
    EXPECT_EQ(map.FindAction("PrimaryPosition"), &position);
}

TEST_F(InputTest, PressStartsAndReleaseCancelsWithTheirTimesAndPositions) {
    controls.Enable();
    backend.Advance(1);
    // The drag lasts 0.3 s and starts at 0.5 on the clock, not 0.5 s after the frame already run,
    // so the release falls at 0.5 + 0.3 = 0.8.
    backend.Drag({100, 200}, {400, 260}, 0.3, 0.5);
    backend.AdvanceSeconds(1.0);

    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].what, "started");
    EXPECT_DOUBLE_EQ(heard[0].startTime, 0.5);
    EXPECT_DOUBLE_EQ(heard[0].time, 0.5);
    EXPECT_EQ(heard[0].pointer, (Vector2{100, 200}));
    EXPECT_EQ(heard[1].what, "canceled");
    // The release still reports the start of its press, 0.5, while its own time has moved on to
    // 0.8.
    EXPECT_DOUBLE_EQ(heard[1].startTime, 0.5);
    EXPECT_DOUBLE_EQ(heard[1].time, 0.8);
    EXPECT_EQ(heard[1].pointer, (Vector2{400, 260}));
    // The pointer keeps its last place after the release; what changes is that it no longer counts
    // as pressed.
    EXPECT_EQ(Engine::Pointer::position(), (Vector2{400, 260}));
    EXPECT_FALSE(Engine::Pointer::pressed());
}

TEST_F(InputTest, EachCallbackReadsThePointerOfItsOwnEventWithinOneFrame) {
    controls.Enable();
    Vector2 pointerWhenMoved;
    // This runs inside the input step, so it compares the action's value with the global pointer
    // for the very event being delivered, not for the end of the frame.
    controls.Touch.PrimaryPosition.performed.Add([&](const CallbackContext& c) {
        EXPECT_EQ(c.ReadValue<Vector2>(), Engine::Pointer::position());
        pointerWhenMoved = c.ReadValue<Vector2>();
    });
    // Half a step ahead leaves room for the later events: at 60 frames a second the step is about
    // 16.7 ms, so the three land at about 8.3, 9.3 and 10.3 ms into it.
    double t = runtime.unscaledTime + backend.Step() / 2;  // all three land in the next frame
    backend.PointerDown({10, 20}, t);
    backend.PointerMove({30, 40}, t + 0.001);
    backend.PointerUp({50, 60}, t + 0.002);
    backend.Advance(1);

    ASSERT_EQ(heard.size(), 2u);
    // If the pointer were set once a frame, both records would show the last position, {50, 60}.
    EXPECT_EQ(heard[0].pointer, (Vector2{10, 20}));
    EXPECT_EQ(heard[1].pointer, (Vector2{50, 60}));
    EXPECT_DOUBLE_EQ(heard[1].time - heard[1].startTime, 0.002);
    // The last value comes from the release, not from the move to {30, 40}: letting go at a new
    // place also performs the position action.
    EXPECT_EQ(pointerWhenMoved, (Vector2{50, 60}));
}

// Before, a drag scheduled all its moves up front: an hour's drag took 216,000 events at once,
// and a script's drag of 1e6 s took 1.47 GB.
TEST_F(InputTest, ALongDragMovesEveryFrameAndHoldsOnlyItself) {
    controls.Enable();
    int moves = 0;
    controls.Touch.PrimaryPosition.performed.Add([&](const CallbackContext&) { ++moves; });
    backend.Advance(1);
    // Measured after one frame has run, so that memory taken by the first frame is not counted
    // against the drag.
    size_t before = HeapBytes();
    backend.Drag({0, 0}, {3600, 0}, 3600, 0.5);
    // At 60 moves a second an hour's drag is 3600 * 60 = 216,000 moves, which cannot fit in 64 KiB
    // if they are stored ahead.
    EXPECT_LT(HeapBytes() - before, 64u * 1024u) << "the drag's events were made at once";
    backend.AdvanceSeconds(1.5);
    // The clock stands near 1.5 s and the drag began at 0.5, so about one second of it has run,
    // which makes 60 moves. The margin of 2 covers the frames at either end.
    EXPECT_NEAR(moves, 60, 2) << "one move a frame";
    // 3600 units in 3600 s is one unit a second, so after about one second x is near 1.
    EXPECT_NEAR(Engine::Pointer::position().x, 1, 0.1);
    backend.AdvanceSeconds(3600);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].what, "canceled");
    // Start 0.5 plus 3600 s. The exact value shows that the release keeps its planned time and is
    // not rounded to a frame.
    EXPECT_DOUBLE_EQ(heard[1].time, 3600.5);
    EXPECT_EQ(heard[1].pointer, (Vector2{3600, 0}));
}

// One order of enabling, disabling and pressing, with the calls it should lead to.
struct EnableCase {
    const char* name;
    // Gets controls that have their listeners but are still disabled.
    std::function<void(PlayerControls&, Engine::HeadlessBackend&)> script;  // runs around one press
    std::vector<std::string> expected;
};

// Adds WithParamInterface and not TestWithParam, because InputTest already brings in the test base
// class and TestWithParam would bring a second one.
class InputEnableTest : public InputTest, public ::testing::WithParamInterface<EnableCase> {};

TEST_P(InputEnableTest, OnlyAnEnabledMapDelivers) {
    GetParam().script(controls, backend);
    std::vector<std::string> got;
    for (auto& h : heard) got.push_back(h.what);
    EXPECT_EQ(got, GetParam().expected);
}

// Runs two frames so that the press has been delivered before a script goes on to enable or
// disable anything. The point {5, 5} lies in the lower half of the screen, which ClaimTest's layer
// does not claim.
void Press(Engine::HeadlessBackend& b) {
    b.PointerDown({5, 5});
    b.Advance(2);
}
// Like Press, it returns after the event has been handled, so a later Enable cannot catch a
// release that was still waiting.
void Release(Engine::HeadlessBackend& b) {
    b.PointerUp({5, 5});
    b.Advance(2);
}

INSTANTIATE_TEST_SUITE_P(
    States, InputEnableTest,
    ::testing::Values(
        EnableCase{"NeverEnabled", [](auto&, auto& b) { Press(b), Release(b); }, {}},
        EnableCase{"EnabledThenDisabled",
                   [](auto& c, auto& b) {
                       c.Enable();
                       c.Disable();
                       Press(b), Release(b);
                   },
                   {}},
        EnableCase{"DisabledDuringThePress",
                   [](auto& c, auto& b) {
                       // The first press is heard, but its release comes while the map is off and
                       // is neither delivered nor made up for at the next Enable. That leaves one
                       // started, followed by a full pair from the second press.
                       c.Enable();
                       Press(b);
                       c.Disable();
                       Release(b);
                       c.Enable();
                       Press(b), Release(b);
                   },
                   {"started", "started", "canceled"}},
        EnableCase{"EnabledDuringThePress",
                   [](auto& c, auto& b) {
                       // Enabling while the finger is down does not report the press late, and its
                       // release brings no canceled without a started. The one pair expected is
                       // from the second press.
                       Press(b);
                       c.Enable();
                       Release(b);
                       Press(b), Release(b);
                   },
                   {"started", "canceled"}},
        EnableCase{"MapDisabledOnly",
                   [](auto& c, auto& b) {
                       // Goes through the map itself and not through the controls that hold it;
                       // the result must be the same as in EnabledThenDisabled.
                       c.Touch.Enable();
                       c.Touch.Disable();
                       Press(b), Release(b);
                   },
                   {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, ARemovedListenerHearsNothingMore) {
    controls.Enable();
    int calls = 0;
    // Add returns the id that Remove needs later.
    int id = controls.Touch.PrimaryContact.started.Add([&](const CallbackContext&) { ++calls; });
    Press(backend), Release(backend);
    controls.Touch.PrimaryContact.started.Remove(id);
    Press(backend), Release(backend);
    EXPECT_EQ(calls, 1);
    // The fixture's own listeners stay, so two presses still give 2 * 2 = 4 records; removing one
    // listener must not disturb its neighbours.
    EXPECT_EQ(heard.size(), 4u);
}

TEST_F(InputTest, AListenerMayDisableTheMapMidPress) {
    controls.Enable();
    // Changes the enabled state from inside the delivery of an event, so the input system must
    // cope with a map being switched off while it is calling that map's listeners.
    controls.Touch.PrimaryContact.started.Add([&](const CallbackContext&) { controls.Disable(); });
    Press(backend), Release(backend);
    // The release finds the map disabled, so no canceled follows.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].what, "started");
}

TEST_F(InputTest, MapsGoingAwayUnregister) {
    auto other = std::make_unique<PlayerControls>();
    other->Enable();
    int otherCalls = 0;
    other->Touch.PrimaryContact.started.Add([&](const CallbackContext&) { ++otherCalls; });
    controls.Enable();
    Press(backend), Release(backend);
    // Destroyed while still enabled. Its map has to leave the input system here, or the next press
    // would call into freed memory.
    other.reset();
    Press(backend), Release(backend);
    // One call from the press before the reset and none from the press after it.
    EXPECT_EQ(otherCalls, 1);
    EXPECT_EQ(heard.size(), 4u);
    EXPECT_EQ(Engine::InputSystem::Current()->EnabledMapCount(), 1u);
}

// Uses its own runtime and not the InputTest fixture, which would create the controls before the
// first frame.
TEST(InputStartTest, ControlsFirstEnabledFromAnotherFrameHookWork) {
    Engine::Log::SetEcho(false);
    Engine::Runtime runtime;
    Engine::HeadlessBackend backend(runtime);
    // Declared after the runtime and the backend, so it is destroyed before them.
    std::unique_ptr<PlayerControls> controls;
    int started = 0;
    Engine::Tweens::MoveTo(runtime.CreateObject("o")->transform(), {1, 0, 0}, 0.1f).OnComplete([&] {
        controls = std::make_unique<PlayerControls>();  // the input system is made inside the tween stage
        controls->Touch.PrimaryContact.started.Add([&](const CallbackContext&) { ++started; });
        controls->Enable();
    });
    backend.AdvanceSeconds(0.2);
    // Shows that the tween of 0.1 s did finish within the 0.2 s, so the press below really meets
    // enabled controls.
    ASSERT_TRUE(controls);
    backend.PointerDown({1, 1});
    backend.Advance(1);
    EXPECT_EQ(started, 1);
}

// A UI layer that owns presses in the top half of a 1080 x 2400 screen.
class ClaimTest : public InputTest {
protected:
    ClaimTest() {
        controls.Enable();
        // Registered at priority 0 with callbacks for down, move and up. The answer to down
        // decides who owns the whole press; the other two return nothing.
        claimer = Engine::InputSystem::Current()->AddClaimer(
            0, {[this](const PointerEvent& e) {
                    ui.push_back("down");
                    // Screen y grows upwards and 2400 / 2 = 1200, so a press at y 2000 is claimed
                    // and one at y 300 is left to the actions.
                    return e.position.y > 1200;
                },
                [this](const PointerEvent&) { ui.push_back("move"); },
                [this](const PointerEvent&) { ui.push_back("up"); }});
    }
    // Also records a down that was declined, because the layer is asked before it can refuse.
    std::vector<std::string> ui;
    int claimer = 0;
};

TEST_F(ClaimTest, AClaimedPressAndItsReleaseGoToTheUiOnly) {
    backend.Drag({500, 2000}, {500, 100}, 0.2);  // starts on the UI, ends over the board
    backend.AdvanceSeconds(0.5);
    EXPECT_TRUE(heard.empty());
    // One down, at least one move and one up; the number of moves depends on the frames run.
    ASSERT_GE(ui.size(), 3u);
    EXPECT_EQ(ui.front(), "down");
    EXPECT_EQ(ui.back(), "up");

    ui.clear();
    backend.Drag({500, 300}, {500, 2000}, 0.2);  // starts on the board
    backend.AdvanceSeconds(0.5);
    // The layer was asked and said no, so it hears neither the moves nor the release, even though
    // the drag ends at y 2000 in its own half.
    EXPECT_EQ(ui, std::vector<std::string>{"down"});
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].pointer, (Vector2{500, 2000}));
}

TEST_F(ClaimTest, HigherPriorityIsAskedFirstAndARemovedClaimerTakesItsPressAlong) {
    std::vector<std::string> order;
    auto system = Engine::InputSystem::Current();
    // Priority 10 is asked before the fixture's layer at 0, and it claims whatever it is asked
    // about.
    int popup = system->AddClaimer(10, {[&](const PointerEvent&) {
                                           order.push_back("popup");
                                           return true;
                                       },
                                       nullptr, nullptr});
    backend.PointerDown({500, 300});
    backend.Advance(1);
    EXPECT_EQ(order, std::vector<std::string>{"popup"});
    // The popup's yes ends the asking, so the lower layer does not even hear of the press.
    EXPECT_TRUE(ui.empty());

    system->RemoveClaimer(popup);  // mid-press: the release is swallowed, not given to the actions
    Release(backend);
    EXPECT_TRUE(heard.empty());

    // The swallowed press leaves nothing behind: the next one is offered to the layer, which
    // declines y 5, and then reaches the actions as a pair.
    Press(backend), Release(backend);
    EXPECT_EQ(ui, std::vector<std::string>{"down"});
    EXPECT_EQ(heard.size(), 2u);
    system->RemoveClaimer(claimer);
}

} // namespace
