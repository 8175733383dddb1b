// Player-like input for headless runs.
#include "app/game/PlaytestDriver.h"

#include <sstream>

#include "board/rules/SwipeRules.h"
#include "platform/ads_sdk/AdsSdk.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ScrollView.h"
#include "platform/engine/UIEvents.h"
#include "platform/network/Reachability.h"
#include "platform/storage/EchoText.h"

namespace {

// A stream drops trailing zeros, so 30.0 reads "30 s" where std::to_string would give "30.000000".
std::string FormatSeconds(double seconds) {
    std::ostringstream out;
    out << seconds << " s";
    return out.str();
}

} // namespace

// The waits in this class step through here, so the --max-seconds limit can end any of them. The
// limit counts the runtime's time, while the waits' own deadlines count unscaledTime. It is tested
// before the step, so no frame starts once the limit is reached.
void PlaytestDriver::Frame() {
    if (_runtime.time >= _maxSeconds)
        throw PlaytestStop(1, "stopped after " + std::to_string(_maxSeconds) + " s of game time (--max-seconds)");
    _backend.Advance(1);
}

void PlaytestDriver::AdvanceSeconds(double seconds) {
    // The small allowance absorbs rounding in the summed frame times. With a step of 0.02, a wait
    // of 0.1 takes five frames; a sum landing a hair under 0.1 would otherwise cost a sixth. Zero
    // seconds runs no frame.
    double end = _runtime.unscaledTime + seconds - 1e-9;
    while (_runtime.unscaledTime < end) Frame();
}

GameManager* PlaytestDriver::Manager() const {
    auto all = _runtime.FindObjectsOfType<GameManager>();
    return all.empty() ? nullptr : all.front();
}

// With no game manager this is false, so Until keeps stepping while a scene without one is loaded.
bool PlaytestDriver::InState(GameState s) const {
    GameManager* gm = Manager();
    return gm && gm->State().Value() == s;
}

void PlaytestDriver::Until(GameState s, const std::string& what) {
    // The state is tested before the deadline: being in it already costs no frame, and reaching it
    // on the last frame still counts.
    double end = _runtime.unscaledTime + UNTIL_TIMEOUT;
    while (!InState(s)) {
        if (_runtime.unscaledTime >= end) throw PlaytestStop(1, what + " timed out after " + FormatSeconds(UNTIL_TIMEOUT));
        Frame();
    }
}

std::pair<Engine::Vector2, Engine::Vector2> PlaytestDriver::WorldPoints(Engine::Vector3 from, Engine::Vector3 to,
                                                                       const char* what) {
    Engine::Camera* cam = Engine::Camera::Main();
    if (!cam) throw PlaytestStop(2, std::string(what) + ": there is no main camera");
    Engine::Vector3 a = cam->WorldToScreenPoint(from);
    Engine::Vector3 b = cam->WorldToScreenPoint(to);
    return {{a.x, a.y}, {b.x, b.y}};
}

std::pair<Engine::Vector2, Engine::Vector2> PlaytestDriver::SwipePoints(float x, float z, SwipeDirection direction) {
    Engine::Vector3 world{x, 0, z};
    // The step's x and z are added to the world point as they are, so one cell is one world unit.
    // A step of (1, 0) from (2, 0, 3) ends at (3, 0, 3).
    BoardPoint cell = StepOf(direction);
    Engine::Vector3 step{cell.x, 0, cell.z};
    return WorldPoints(world, world + step, "swipe");
}

void PlaytestDriver::Swipe(float x, float z, SwipeDirection direction) {
    Until(GameState::WAITING_INPUT, "swipe (waiting for the board to take input)");
    // The points are worked out after the wait, so they come from the camera as it stands when the
    // drag starts, not as it stood some frames earlier.
    auto [a, b] = SwipePoints(x, z, direction);
    Drag(a, b, SWIPE_SECONDS);
}

void PlaytestDriver::DragWorld(Engine::Vector3 from, Engine::Vector3 to, double seconds) {
    auto [a, b] = WorldPoints(from, to, "dragw");
    Drag(a, b, seconds);
}

// The backend is given the whole gesture first, then frames are run to play it out. A 0.1 s drag
// at a step of 0.02 runs for 0.14 s.
void PlaytestDriver::Drag(Engine::Vector2 from, Engine::Vector2 to, double seconds) {
    _backend.Drag(from, to, seconds);
    // Until the release has been delivered.
    AdvanceSeconds(seconds + 2 * _backend.Step());
}

std::optional<Engine::Vector2> PlaytestDriver::PressablePoint(const Engine::Runtime& runtime, const std::string& buttonName,
                                                              std::string& why) {
    // A button can be pressed once it is shown, takes input and nothing covers its centre (the
    // loading cover fades out over the first moments of play).
    Engine::Button* button = Engine::FindButton(buttonName);
    if (!button) {
        // A list's row out of view is switched off: its owner scrolls it in.
        Engine::ScrollView::RevealAsked.Invoke(buttonName);
        // Looked up again because a list answering the call above may just have switched the row
        // on. If none did, the button is still null and the first reason below applies.
        button = Engine::FindButton(buttonName);
    }
    // Taken after the reveal, so a row that was scrolled in is measured where it now lies.
    std::optional<Engine::Vector2> centre = Engine::ButtonCentre(buttonName);
    if (!button || !centre)
        why = "no shown button is named " + Engine::Storage::Quoted(buttonName, '\'');
    else if (!button->CanBePressed())
        why = "the button " + Engine::Storage::Quoted(buttonName, '\'') + " is shown but takes no input";
    else if (Engine::EventSystem::HitTest(runtime, *centre).button != button)
        why = "the button " + Engine::Storage::Quoted(buttonName, '\'') + " is covered by another layer";
    else
        return centre;
    return std::nullopt;
}

void PlaytestDriver::Tap(const std::string& buttonName) {
    double end = _runtime.unscaledTime + TAP_TIMEOUT;
    while (true) {
        // Reset on each try, so a timeout reports what blocked the last one. A button that starts
        // out covered is simply tried again a frame later.
        std::string why;
        if (std::optional<Engine::Vector2> centre = PressablePoint(_runtime, buttonName, why)) {
            // Start and end are the same point, held for two steps, so this is a press and release
            // without movement.
            Drag(*centre, *centre, 2 * _backend.Step());
            return;
        }
        if (_runtime.unscaledTime >= end)
            throw PlaytestStop(2, "tap " + buttonName + ": could not press it within " + FormatSeconds(TAP_TIMEOUT) +
                                      ": " + why);
        Frame();
    }
}

void PlaytestDriver::Shot(const std::string& file) {
    if (!_backend.Screenshot(_runtime, file)) throw PlaytestStop(2, "shot: could not write " + Engine::Storage::Quoted(file, '\''));
}

void PlaytestDriver::Key(const std::string& name) {
    _runtime.QueueKeyEvent({name, false});
    // The event is only queued above; this frame lets the game receive it before the next command.
    Frame();
}

void PlaytestDriver::Ad(const std::string& action) {
    auto sdk = Engine::Ads::Sdk::Shared();
    if (action == "wait") {
        // This branch only waits and returns without touching the ad. The other actions go to
        // ActOnAd and then run one frame, so the game can react before the next command.
        double end = _runtime.unscaledTime + UNTIL_TIMEOUT;
        while (!sdk->Showing()) {
            if (_runtime.unscaledTime >= end) throw PlaytestStop(1, "ad wait timed out after 30 s");
            Frame();
        }
        return;
    }
    ActOnAd(action);
    Frame();
}

void PlaytestDriver::ActOnAd(const std::string& action) {
    auto sdk = Engine::Ads::Sdk::Shared();
    if (action == "click banner") {
        if (!sdk->ClickBanner())
            throw PlaytestStop(2, sdk->LandingPage() ? "ad click banner: the banner's landing page is open already"
                                                     : "ad click banner: no banner is shown");
        return;
    }
    // The order matters for "close": a showing full-screen ad is closed first, and the return from
    // a landing page is tried only when no such ad is showing.
    bool done = action == "close" ? sdk->CloseShowing() || (!sdk->Showing() && sdk->ReturnFromLandingPage())
                : action == "click" ? sdk->ClickShowing()
                                    : sdk->RewardNow();
    if (!done) {
        throw PlaytestStop(2, "ad " + action + ": " +
                                  (sdk->Showing() ? std::string("the showing ad has no reward to give now")
                                                  : std::string("no full-screen ad is showing")));
    }
}

void PlaytestDriver::SetNetwork(bool on) {
    // Both values are set as overrides, so "on" reports a local network instead of handing the
    // answer back to the device.
    Engine::Network::Reachability::SetOverride(on ? Engine::Network::NetworkReachability::ReachableViaLocalAreaNetwork
                                                  : Engine::Network::NetworkReachability::NotReachable,
                                               "script");
}

void PlaytestDriver::AdNext(const std::string& format, const std::string& answer, int code) {
    auto parsed = Engine::Ads::ParseFormat(format);
    if (!parsed) throw PlaytestStop(2, "ad next: unknown format " + Engine::Storage::Quoted(format, '\''));
    // "fill" has no branch below and leaves the answer as constructed. The code is used by
    // "nofill" alone, where 3 gets the message "No fill." and other codes the general one.
    Engine::Ads::Answer a;
    if (answer == "nofill") {
        a.What = Engine::Ads::Answer::Kind::NoFill;
        Engine::Ads::LoadError error;
        error.Code = code;
        error.Message = code == 3 ? "No fill." : "Scripted load failure.";
        error.Response.ResponseId = "playtest";
        a.Error = error;
    } else if (answer == "failshow") {
        a.What = Engine::Ads::Answer::Kind::FailShow;
    }
    Engine::Ads::Sdk::Shared()->SetNextAnswer(*parsed, a);
}
