// The browser front-end, the C++ side of three parts: this backend (page input into the
// runtime, the composed frame out), app/web/WebMain.cpp (the one file of functions the page
// calls and the page functions it calls back) and web/ (the page, its small script, storage,
// sound and the service worker). The page only moves things across: the time of each animation
// frame, pointer, key, resize, visibility and network events in; the rectangle of pixels that
// changed, sounds, vibrations and file changes out. It compiles and is tested natively too.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/backend/PointerSchedule.h"
#include "platform/draw/Pixels.h"
#include "platform/engine/Math.h"
#include "platform/engine/Runtime.h"

namespace Engine {

namespace Frame {
class Compositor;
}

// The page's CSS box of the canvas and what the browser says about the screen.
struct WebViewport {
    double cssWidth = 360, cssHeight = 800;  // the canvas's box in CSS pixels
    double devicePixelRatio = 1;
    // env(safe-area-inset-*) in CSS pixels.
    double insetLeft = 0, insetTop = 0, insetRight = 0, insetBottom = 0;
};

// A pointer event as the page reports it: the pointer's id, CSS pixels from the canvas's
// upper-left corner and the event's time stamp in milliseconds (the clock of the frame times).
enum class WebPointerPhase { Down, Move, Up, Cancel };

class WebBackend : public Backend {
public:
    explicit WebBackend(Runtime& runtime);
    ~WebBackend() override;
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;

    // ---- Page events, queued and delivered at the start of the next frame -------------------
    // The first pointer down becomes the primary pointer until it lifts or is cancelled; every
    // other pointer (a second finger) is ignored. A cancel ends the press where it was.
    void Pointer(int id, WebPointerPhase phase, double cssX, double cssY, double timeMs);
    void Key(std::string name, bool shift);
    // A new canvas box, pixel ratio or safe area (resize, rotation); the screen is the box in
    // device pixels.
    void Resize(const WebViewport& viewport);
    // The page was hidden or shown again: the app's pause.
    void Visibility(bool hidden);

    // ---- The frame ---------------------------------------------------------------------------
    // One frame at the animation frame's time stamp (milliseconds). With a fixed step set, every
    // frame advances that step whatever the clock says (a scripted run replays as headless).
    void Frame(double timeMs);
    void SetFixedStep(double seconds) { _fixedStep = seconds; }
    // Pointer events a script lays out ahead (screen pixels, the runtime's clock), delivered
    // with the page's own.
    PointerSchedule& Scheduled() { return _scheduled; }

    void Init(Runtime& runtime) override;
    bool BeginFrame(Runtime& runtime, double& realDelta) override;
    void Render(Runtime& runtime) override;
    void EndFrame(Runtime& runtime) override;
    bool Screenshot(Runtime& runtime, const std::string& path) override;

    // ---- What the page shows -----------------------------------------------------------------
    // The frame in the canvas's byte order (R, G, B, A), rows from the top, Width() x Height()
    // (the screen times the render scale; the canvas is stretched to its box). After a frame,
    // Changed() says whether the page must copy Dirty() (the rectangle of what changed, the
    // whole frame after a size change).
    const uint8_t* Pixels() const;
    int Width() const;
    int Height() const;
    bool Changed() const { return _changed; }
    Frame::IntRect Dirty() const { return _dirty; }
    // What the page copies, inside Dirty(): the changed rectangles themselves when they are few
    // and cover much less than Dirty() (a sliding piece and a counter far apart), else Dirty().
    const std::vector<Frame::IntRect>& Rects() const { return _rects; }
    // The frame must be copied whole at the next frame (the page lost its canvas).
    void InvalidatePage() { _wholeNext = true; }

    // What the last Render cost (composing the frame and putting it in the canvas's byte order),
    // in milliseconds: the page's figures tell it from the game's own step.
    double RenderMs() const { return _renderMs; }

    const WebViewport& Viewport() const { return _viewport; }
    bool Paused() const { return _paused; }

private:
    struct Queued {
        enum class Kind { Pointer, Key, Resize, Visibility } kind = Kind::Pointer;
        int id = 0;
        WebPointerPhase phase = WebPointerPhase::Move;
        double x = 0, y = 0, timeMs = 0;
        KeyEvent key;
        WebViewport viewport;
        bool hidden = false;
    };
    void Deliver(const Queued& q);
    Vector2 ToScreen(double cssX, double cssY) const;
    double Seconds(double timeMs) const { return (timeMs - _originMs) / 1000.0; }

    Runtime& _runtime;
    std::unique_ptr<Frame::Compositor> _compositor;
    std::vector<Queued> _queue;
    PointerSchedule _scheduled;
    int _width = 0, _height = 0;  // the frame's size when last copied
    WebViewport _viewport;
    int _renderHook = 0;
    int _primary = -1;         // the primary pointer's id, -1 when none is down
    Vector2 _lastPointer;
    double _originMs = -1;     // the first frame's time stamp
    double _lastMs = 0;
    double _fixedStep = 0;
    double _renderMs = 0;
    bool _paused = false;
    bool _changed = false;
    bool _wholeNext = true;
    Frame::IntRect _dirty;
    std::vector<Frame::IntRect> _rects;
};

} // namespace Engine
