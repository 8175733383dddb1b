// Drives the real game on the headless backend the way a player would: frames, waits, swipes
// at board points, raw drags. The headless playtest and the game's tests share it.
#pragma once

#include <optional>
#include <stdexcept>
#include <utility>
#include <string>

#include "board/SwipeDirection.h"
#include "game/GameManager.h"
#include "game/GameState.h"
#include "platform/backend/headless/HeadlessBackend.h"

// Thrown when a wait runs out (status 1) or a command can't be carried out (status 2).
struct PlaytestStop : std::runtime_error {
    PlaytestStop(int status, const std::string& message) : std::runtime_error(message), status(status) {}
    int status;
};

class PlaytestDriver {
public:
    static constexpr double UNTIL_TIMEOUT = 30.0;
    static constexpr double SWIPE_SECONDS = 0.1;
    static constexpr double TAP_TIMEOUT = 5.0;

    PlaytestDriver(Engine::Runtime& runtime, Engine::HeadlessBackend& backend, double maxSeconds = 1e9)
        : _runtime(runtime), _backend(backend), _maxSeconds(maxSeconds) {}

    void Frame();
    void AdvanceSeconds(double seconds);
    // Runs frames until the game state is `state`; throws after UNTIL_TIMEOUT seconds.
    void Until(GameState state, const std::string& what);
    // Waits until the board takes input, then presses at the board point (x, 0, z), moves one
    // cell's length toward `direction` over SWIPE_SECONDS and releases.
    void Swipe(float x, float z, SwipeDirection direction);
    void Drag(Engine::Vector2 from, Engine::Vector2 to, double seconds);
    // Drag between two world points, converted to pixels by the main camera as Swipe converts
    // them; throws (status 2) when there is no camera.
    void DragWorld(Engine::Vector3 from, Engine::Vector3 to, double seconds);
    // Waits until the named button is shown, takes input and lies uncovered, then presses and
    // releases it as a finger would; throws (status 2) naming the reason when that does not
    // happen within TAP_TIMEOUT seconds.
    void Tap(const std::string& buttonName);
    // Presses a key for one frame.
    void Key(const std::string& name);
    // Acts on the full-screen ad that is showing ("close", "click", "reward"); throws (status 2)
    // when none is showing or it can't. "wait" advances until one shows (status 1 after 30 s).
    void Ad(const std::string& action);
    // The network's answer to the next load of a format: "fill", "nofill" (with `code`), "failshow".
    static void AdNext(const std::string& format, const std::string& answer, int code);
    // Renders the current frame to a PNG; throws (status 2) when it can't.
    void Shot(const std::string& file);

    // The pieces of those commands that take no frames, shared with a run stepped by a page's
    // frame loop. The screen points of a swipe (throws, status 2, without a main camera):
    static std::pair<Engine::Vector2, Engine::Vector2> SwipePoints(float x, float z, SwipeDirection direction);
    // The named button's centre when it can be pressed now; otherwise nullopt and `why` says
    // what stops it (not shown, taking no input, covered).
    static std::optional<Engine::Vector2> PressablePoint(const Engine::Runtime& runtime, const std::string& buttonName,
                                                         std::string& why);
    // "close", "click" or "reward" on the showing ad, or "click banner"; "close" also brings the
    // player back from a banner's landing page. Throws (status 2) when it can't.
    static void ActOnAd(const std::string& action);
    // The device loses (false) or regains its network, as a script says.
    static void SetNetwork(bool on);

    // The game manager of the main scene now loaded, or none.
    GameManager* Manager() const;
    bool InState(GameState state) const;

    // The screen points of a drag between two world points (throws, status 2, naming `what`,
    // without a main camera).
    static std::pair<Engine::Vector2, Engine::Vector2> WorldPoints(Engine::Vector3 from, Engine::Vector3 to,
                                                                   const char* what);

private:

    Engine::Runtime& _runtime;
    Engine::HeadlessBackend& _backend;
    double _maxSeconds;
};
