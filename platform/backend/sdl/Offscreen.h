// Off-screen drawing: renders the current frame into a memory surface with SDL's software
// renderer, with no display at all, and writes it as a PNG.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class Runtime;
class HeadlessBackend;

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

    // Draws the scene at the runtime's screen size. False (with an error line) when SDL can't.
    bool Render(const Runtime& runtime);
    // The last frame drawn.
    Image32 Pixels() const;
    // Draws and writes a PNG.
    bool Screenshot(const Runtime& runtime, const std::string& path);

private:
    struct State;
    std::unique_ptr<State> _state;
};

// Makes the headless backend's Screenshot draw the frame with an OffscreenRenderer.
void InstallSdlScreenshots(HeadlessBackend& backend);

} // namespace Engine
