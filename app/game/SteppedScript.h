// A playtest script carried out a frame at a time by someone else's frame loop (the browser's
// animation frames), with the same commands, waits and time limits as the headless playtest:
// before each frame the loop calls BeforeFrame, which carries out every command it can and
// returns once one has to wait for frames. Pointer input goes to the front-end's schedule.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/game/Script.h"
#include "platform/backend/PointerSchedule.h"
#include "platform/engine/Runtime.h"

class SteppedScript {
public:
    // `step` is the loop's fixed frame step; `shot` draws the current frame to a file and
    // returns false when it can't.
    SteppedScript(Engine::Runtime& runtime, Engine::PointerSchedule& pointers, double step,
                  std::vector<ScriptCommand> commands, std::function<bool(const std::string&)> shot);

    // Runs the commands due before this frame; false once the script is over (see Status).
    bool BeforeFrame();
    // 0 the script ran to its end (or quit), 1 a wait ran out, 2 a command could not be carried
    // out; -1 while it runs. Message names the line when it is not 0.
    int Status() const { return _status; }
    const std::string& Message() const { return _message; }

private:
    // Waits (frame by frame) until `ready` holds, then runs `then`; after `timeout` seconds
    // (when > 0) the script stops with `status` and the message `onTimeout()` gives.
    void WaitFor(std::function<bool()> ready, std::function<void()> then = {}, double timeout = 0, int status = 1,
                 std::function<std::string()> onTimeout = {});
    void WaitSeconds(double seconds);
    void WaitFrames(long long frames);
    void Drag(Engine::Vector2 from, Engine::Vector2 to, double seconds);
    void Execute(const ScriptCommand& c);
    bool InState(GameState state) const;

    Engine::Runtime& _runtime;
    Engine::PointerSchedule& _pointers;
    double _step;
    std::vector<ScriptCommand> _commands;
    std::function<bool(const std::string&)> _shot;
    size_t _next = 0;
    int _line = 0;
    int _status = -1;
    std::string _message;
    struct Wait {
        std::function<bool()> ready;
        std::function<void()> then;
        double deadline = 0;  // 0: none
        int status = 1;
        std::function<std::string()> onTimeout;
    };
    std::vector<Wait> _waits;  // at most one; a vector so that `then` may set the next
};
