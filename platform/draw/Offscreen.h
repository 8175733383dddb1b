// Off-screen drawing: composes the current frame into memory with the compositor every
// front-end shares, with no display at all, and writes it as a PNG.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class Runtime;
class HeadlessBackend;
namespace Frame {
class Compositor;
}

// An RGBA image, rows from the top, four bytes per pixel.
struct Image32 {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // The pixel at screen point (x, y) measured from the lower-left corner, as the engine does.
    const uint8_t* AtScreen(int x, int y) const {
        return &rgba[(static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    }
};

class OffscreenRenderer {
public:
    OffscreenRenderer();
    ~OffscreenRenderer();
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    // Brings the frame up to date at the runtime's screen size, redrawing what changed. False
    // (with an error line) when the screen has no size.
    bool Render(const Runtime& runtime);
    // True when the last Render changed any pixel.
    bool Changed() const { return _changed; }
    // The last frame drawn, at the screen's size (stretched when drawn at a lower render scale).
    Image32 Pixels() const;
    // The compositor itself, for its buffer and for tests that switch the change tracking off.
    Frame::Compositor& Compositor();
    // Draws and writes a PNG.
    bool Screenshot(const Runtime& runtime, const std::string& path);

private:
    std::unique_ptr<Frame::Compositor> _compositor;
    int _width = 0, _height = 0;
    bool _changed = false;
};

// Makes the headless backend's Screenshot draw the frame with an OffscreenRenderer.
void InstallSdlScreenshots(HeadlessBackend& backend);

} // namespace Engine
