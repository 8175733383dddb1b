// The fixed-step front-end: no window, scripted pointer input, deterministic frames.
// Tests, CI and the playtest runner drive the real game through it.
#pragma once

#include <functional>

#include "platform/backend/Backend.h"
#include "platform/backend/PointerSchedule.h"
#include "platform/engine/Math.h"
#include "platform/engine/Runtime.h"

namespace Engine {

class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(Runtime& runtime, double step = 1.0 / 60.0);
    ~HeadlessBackend() override;

    void Init(Runtime& runtime) override;
    bool BeginFrame(Runtime& runtime, double& realDelta) override;
    void Render(Runtime& runtime) override;
    void EndFrame(Runtime& runtime) override;
    bool Screenshot(Runtime& runtime, const std::string& path) override;

    // Frames run by hand. Each advances real time by the fixed step.
    void Advance(int frames = 1);
    // Runs whole frames until at least this much real time has passed.
    void AdvanceSeconds(double seconds);
    // Runs frames until the predicate holds or the time runs out; true when it held.
    bool AdvanceUntil(const std::function<bool()>& predicate, double maxSeconds);

    void SetScreen(int width, int height);
    void SetSafeArea(Rect area);
    double Step() const { return _step; }

    // Pointer input: delivered on the first frame whose real time has reached `at`
    // (default: the next frame).
    void PointerDown(Vector2 pixels, double at = -1);
    void PointerMove(Vector2 pixels, double at = -1);
    void PointerUp(Vector2 pixels, double at = -1);
    // A straight drag from a to b over `seconds`, with a move every frame. The moves are made as
    // the frames come, so a long drag holds no more than itself in memory.
    void Drag(Vector2 a, Vector2 b, double seconds, double at = -1);

    // A renderer for screenshots may be plugged in by a front-end that can draw off-screen.
    using ScreenshotFn = std::function<bool(Runtime&, const std::string&)>;
    void SetScreenshotRenderer(ScreenshotFn fn) { _screenshot = std::move(fn); }

private:
    void Schedule(PointerPhase phase, Vector2 pixels, double at);

    Runtime& _runtime;
    double _step;
    PointerSchedule _scheduled;
    ScreenshotFn _screenshot;
    int _renderHook = 0;
};

} // namespace Engine
