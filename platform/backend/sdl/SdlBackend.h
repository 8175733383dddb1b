// The window front-end: a resizable portrait window showing the game screen at a scale that
// fits the desktop, mouse and touch as the primary pointer, pause on minimise or focus loss,
// frame pacing that sleeps, and controller rumble. It draws nothing itself: it presents the
// compositor's pixels through one streaming texture, and only when they changed.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/backend/Backend.h"
#include "platform/engine/Math.h"

namespace Engine {

struct SdlOptions {
    int screenWidth = 1080;   // the game screen in pixels, a phone's by default
    int screenHeight = 2400;
    float scale = 0;          // window pixels per screen pixel; 0 fits the desktop
    std::optional<Rect> safeArea;  // pixels from the lower-left; the whole screen when unset
    std::string title = "Sushi Order";
    bool softwareRenderer = false; // no GPU renderer: frames go into the window's own surface
};

class SdlBackend : public Backend {
public:
    explicit SdlBackend(SdlOptions options = {});
    ~SdlBackend() override;

    // Opens the window; on failure logs an error and BeginFrame returns false.
    void Init(Runtime& runtime) override;
    bool BeginFrame(Runtime& runtime, double& realDelta) override;
    void Render(Runtime& runtime) override;
    void EndFrame(Runtime& runtime) override;
    // Draws the current frame off-screen and writes it as a PNG.
    bool Screenshot(Runtime& runtime, const std::string& path) override;

    bool IsOpen() const;
    float Scale() const { return _scale; }
    // A plain vibration on every connected controller or haptic device that can rumble;
    // false when none could. Hook it to the haptics library's device vibration.
    bool Vibrate(int milliseconds = 400);
    int VibrationCount() const { return _vibrations; }

    // Parses "--screen WxH", "--scale F" and "--safe-area X,Y,W,H"; returns false with an error
    // line naming the bad argument.
    static bool ParseOption(const std::string& name, const std::string& value, SdlOptions& options);

private:
    // The frame composed into the window's own surface (no GPU renderer).
    void RenderToSurface(Runtime& runtime);
    struct State;
    // Minimised or hidden: nothing is drawn or presented.
    bool Hidden() const;
    void Resize(Runtime& runtime, int windowWidth, int windowHeight);
    void Pause(Runtime& runtime, bool paused);
    Vector2 WindowToScreen(float x, float y) const;

    SdlOptions _options;
    std::unique_ptr<State> _state;
    float _scale = 1;
    Rect _insets{};  // left, bottom, right, top distances of the safe area from the edges
    bool _paused = false;
    int _vibrations = 0;
};

} // namespace Engine
