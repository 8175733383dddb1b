// The one narrow interface a front-end implements: feed input and time, draw, present.
#pragma once

#include <string>

namespace Engine {

class Runtime;

class Backend {
public:
    virtual ~Backend() = default;

    // Called once before the first frame: set the screen size, safe area and facts the
    // front-end knows.
    virtual void Init(Runtime& runtime) = 0;
    // Pumps the platform's events into the runtime (pointer events, resize, pause) and returns
    // the real time that passed since the previous frame. False asks the game loop to stop.
    virtual bool BeginFrame(Runtime& runtime, double& realDelta) = 0;
    // Draws the scene graph as it stands (frame stage 9).
    virtual void Render(Runtime& runtime) = 0;
    // Presents the frame and waits as the frame-rate target asks.
    virtual void EndFrame(Runtime& runtime) = 0;
    // Writes the current frame as a PNG; false with an error line when it can't.
    virtual bool Screenshot(Runtime& /*runtime*/, const std::string& /*path*/) { return false; }
};

// Runs frames until the backend asks to stop or maxFrames (when positive) have run.
void RunGameLoop(Runtime& runtime, Backend& backend, long long maxFrames = 0);

} // namespace Engine
