// The game loop shared by every front-end.
#include "platform/backend/Backend.h"

#include "platform/engine/Runtime.h"

namespace Engine {

// Runs BeginFrame, Step and EndFrame per frame, drawing through a Render-stage hook.
void RunGameLoop(Runtime& runtime, Backend& backend, long long maxFrames) {
    int renderHook = runtime.AddFrameHook(FrameStage::Render, [&] { backend.Render(runtime); });
    for (long long frame = 0; maxFrames <= 0 || frame < maxFrames; ++frame) {
        double delta = 0;
        if (!backend.BeginFrame(runtime, delta)) break;
        runtime.Step(delta);
        backend.EndFrame(runtime);
    }
    // The hook captures this call's parameters by reference, so it must not outlive the loop.
    runtime.RemoveFrameHook(renderHook);
}

} // namespace Engine
