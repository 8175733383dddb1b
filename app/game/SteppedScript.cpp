// A playtest script stepped by an outside frame loop.
#include "app/game/SteppedScript.h"

#include <memory>
#include <sstream>

#include "app/game/PlaytestDriver.h"
#include "game/GameManager.h"
#include "platform/ads_sdk/AdsSdk.h"
#include "platform/storage/EchoText.h"

// Nothing runs until the first BeforeFrame. The runtime and the pointer schedule are held by
// reference and must outlive this object, and pending waits capture `this`, so it must not be
// moved while a script runs.
SteppedScript::SteppedScript(Engine::Runtime& runtime, Engine::PointerSchedule& pointers, double step,
                             std::vector<ScriptCommand> commands, std::function<bool(const std::string&)> shot)
    : _runtime(runtime), _pointers(pointers), _step(step), _commands(std::move(commands)), _shot(std::move(shot)) {}

// Without a GameManager the answer is false, not an error, so `until` and `swipe` simply go on
// waiting while a scene is still loading.
bool SteppedScript::InState(GameState s) const {
    auto all = _runtime.FindObjectsOfType<GameManager>();
    return !all.empty() && all.front()->State().Value() == s;
}

void SteppedScript::WaitFor(std::function<bool()> ready, std::function<void()> then, double timeout, int status,
                            std::function<std::string()> onTimeout) {
    // The relative timeout becomes a point in unscaled time, counted from when the wait is set; 0
    // stays 0 and means no limit.
    _waits.push_back({std::move(ready), std::move(then), timeout > 0 ? _runtime.unscaledTime + timeout : 0, status,
                      std::move(onTimeout)});
}

void SteppedScript::WaitSeconds(double seconds) {
    // The slack absorbs rounding in a clock built up from steps: ten steps of 0.1 add up to
    // 0.9999999999999999, and without it `wait 1` would take an eleventh frame.
    double end = _runtime.unscaledTime + seconds - 1e-9;
    WaitFor([this, end] { return _runtime.unscaledTime >= end; });
}

void SteppedScript::WaitFrames(long long frames) {
    long long end = _runtime.frameCount + frames;
    WaitFor([this, end] { return _runtime.frameCount >= end; });
}

void SteppedScript::Drag(Engine::Vector2 from, Engine::Vector2 to, double seconds) {
    // The press is scheduled one step ahead, hence the two extra steps below. With a step of 0.02
    // and a drag of 0.1 s, the drag spans 0.02 to 0.12 from now and the wait ends at 0.14.
    _pointers.Drag(from, to, _runtime.unscaledTime + _step, seconds, _step);
    // Until the release has been delivered.
    WaitSeconds(seconds + 2 * _step);
}

// A pending wait is settled before the next command is read. Commands that set no wait are all
// carried out in the same call, so `pause` directly followed by `resume` has no frame between the
// two.
bool SteppedScript::BeforeFrame() {
    if (_status >= 0) return false;
    try {
        while (true) {
            if (!_waits.empty()) {
                Wait& w = _waits.back();
                // The condition is tested before the deadline, so one that comes true on the very
                // frame the time runs out still counts.
                if (!w.ready()) {
                    if (w.deadline > 0 && _runtime.unscaledTime >= w.deadline)
                        throw PlaytestStop(w.status, w.onTimeout ? w.onTimeout() : std::string("timed out"));
                    return true;
                }
                // `w` refers into `_waits` and dies with the pop, so `then` is moved out first.
                // The pop has to come before the call, because `then` may push a wait of its own,
                // as a swipe does through Drag.
                auto then = std::move(w.then);
                _waits.pop_back();
                if (then) then();
                continue;
            }
            if (_next >= _commands.size()) break;
            const ScriptCommand& c = _commands[_next++];
            // Kept as a member because a wait may run out many frames later, and the message must
            // still name the command that set it.
            _line = c.line;
            if (c.kind == ScriptCommand::Kind::Quit) break;
            Execute(c);
        }
        _status = 0;
    } catch (const PlaytestStop& stop) {
        // A status of 0 or more makes later calls return false at once, so the commands left over
        // are never run.
        _status = stop.status;
        _message = "line " + std::to_string(_line) + ": " + stop.what();
        _waits.clear();
    }
    return false;
}

void SteppedScript::Execute(const ScriptCommand& c) {
    // The text is built only if the wait runs out, long after this call has returned, so the inner
    // lambda owns its copy of `what`.
    auto timedOut = [](std::string what, double seconds) {
        return [what = std::move(what), seconds] {
            std::ostringstream out;
            out << what << " timed out after " << seconds << " s";
            return out.str();
        };
    };
    switch (c.kind) {
    case ScriptCommand::Kind::Wait: WaitSeconds(c.seconds); break;
    case ScriptCommand::Kind::Until: {
        GameState s = c.state;
        WaitFor([this, s] { return InState(s); }, {}, PlaytestDriver::UNTIL_TIMEOUT, 1,
                timedOut("until " + std::string(GameStateName(s)), PlaytestDriver::UNTIL_TIMEOUT));
        break;
    }
    case ScriptCommand::Kind::Swipe: {
        float x = c.x, z = c.z;
        SwipeDirection d = c.direction;
        WaitFor([this] { return InState(GameState::WAITING_INPUT); },
                [this, x, z, d] {
                    // The points are worked out when the board starts taking input, not when the
                    // command is read. Drag then sets a second wait, which holds back the next
                    // command until the release.
                    auto [a, b] = PlaytestDriver::SwipePoints(x, z, d);
                    Drag(a, b, PlaytestDriver::SWIPE_SECONDS);
                },
                PlaytestDriver::UNTIL_TIMEOUT, 1,
                timedOut("swipe (waiting for the board to take input)", PlaytestDriver::UNTIL_TIMEOUT));
        break;
    }
    case ScriptCommand::Kind::Drag: Drag({c.x1, c.y1}, {c.x2, c.y2}, c.seconds); break;
    case ScriptCommand::Kind::DragWorld: {
        auto [a, b] = PlaytestDriver::WorldPoints({c.x1, 0, c.y1}, {c.x2, 0, c.y2}, "dragw");
        Drag(a, b, c.seconds);
        break;
    }
    case ScriptCommand::Kind::Tap: {
        std::string name = c.text;
        // Shared by the three lambdas, which outlive this call: each failed try leaves its latest
        // reason here, and the timeout message reads it.
        auto why = std::make_shared<std::string>();
        WaitFor([this, name, why] { return PlaytestDriver::PressablePoint(_runtime, name, *why).has_value(); },
                [this, name, why] {
                    // Asked again in the same BeforeFrame call, right after the wait's own test
                    // found a point, so the result is dereferenced without a check. Dragging from
                    // the centre to itself is a press held for two steps without moving.
                    auto centre = PlaytestDriver::PressablePoint(_runtime, name, *why);
                    Drag(*centre, *centre, 2 * _step);
                },
                PlaytestDriver::TAP_TIMEOUT, 2, [name, why] {
                    std::ostringstream out;
                    out << "tap " << name << ": could not press it within " << PlaytestDriver::TAP_TIMEOUT << " s: " << *why;
                    return out.str();
                });
        break;
    }
    case ScriptCommand::Kind::Key:
        _runtime.QueueKeyEvent({c.text, false});
        // The frame in between keeps two `key` commands in a row from landing in the same frame.
        WaitFrames(1);
        break;
    case ScriptCommand::Kind::Shot:
        // A missing `shot` function counts as a failure, like one that returns false; both end the
        // script with status 2.
        if (!_shot || !_shot(c.text)) throw PlaytestStop(2, "shot: could not write " + Engine::Storage::Quoted(c.text, '\''));
        break;
    case ScriptCommand::Kind::Ad:
        if (c.text == "next") {
            PlaytestDriver::AdNext(c.format, c.answer, c.code);
        } else if (c.text == "wait") {
            WaitFor([] { return Engine::Ads::Sdk::Shared()->Showing().has_value(); }, {}, PlaytestDriver::UNTIL_TIMEOUT, 1,
                    [] { return std::string("ad wait timed out after 30 s"); });
        } else {
            PlaytestDriver::ActOnAd(c.text);
            WaitFrames(1);
        }
        break;
    case ScriptCommand::Kind::Network: PlaytestDriver::SetNetwork(c.on); break;
    case ScriptCommand::Kind::Pause: _runtime.SetApplicationPaused(true); break;
    case ScriptCommand::Kind::Resume: _runtime.SetApplicationPaused(false); break;
    case ScriptCommand::Kind::Quit: break;
    }
}
