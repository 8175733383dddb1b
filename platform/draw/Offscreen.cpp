// The compositor on a memory buffer, and PNG screenshots from it.
#include "platform/draw/Offscreen.h"

#include <algorithm>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/draw/Compositor.h"
#include "platform/draw/PngWriter.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"

namespace Engine {

OffscreenRenderer::OffscreenRenderer() : _compositor(std::make_unique<Frame::Compositor>()) {}
OffscreenRenderer::~OffscreenRenderer() = default;

Frame::Compositor& OffscreenRenderer::Compositor() { return *_compositor; }

bool OffscreenRenderer::Render(const Runtime& runtime) {
    int w = runtime.screenWidth, h = runtime.screenHeight;
    if (w <= 0 || h <= 0) {
        Log::Error("Screenshot: the screen has no size; nothing drawn");
        return false;
    }
    _width = w;
    _height = h;
    _changed = _compositor->Compose(runtime, w, h);
    return true;
}

Image32 OffscreenRenderer::Pixels() const {
    Image32 out;
    const Frame::PixelBuffer& buffer = _compositor->Pixels();
    if (buffer.width <= 0 || _width <= 0) return out;
    out.width = _width;
    out.height = _height;
    out.rgba.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
    // A frame drawn at a lower render scale is stretched to the screen, as a presenter does;
    // swapping red and blue back is its own inverse, so either buffer order reads as ARGB.
    const Frame::PixelOrder order = _compositor->Order();
    for (int y = 0; y < out.height; ++y) {
        const uint32_t* row = buffer.Row(std::min(buffer.height - 1, y * buffer.height / out.height));
        uint8_t* dst = out.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(out.width) * 4;
        for (int x = 0; x < out.width; ++x) {
            uint32_t p = Frame::InOrder(row[std::min(buffer.width - 1, x * buffer.width / out.width)], order);
            dst[0] = static_cast<uint8_t>(p >> 16);
            dst[1] = static_cast<uint8_t>(p >> 8);
            dst[2] = static_cast<uint8_t>(p);
            // The frame is opaque: the background covers everything.
            dst[3] = 255;
            dst += 4;
        }
    }
    return out;
}

bool OffscreenRenderer::Screenshot(const Runtime& runtime, const std::string& path) {
    // A picture is looked at on its own: every look in it is painted exactly.
    _compositor->SetPassingSizes(false);
    if (!Render(runtime)) return false;
    Image32 image = Pixels();
    if (!Png::Write(path, image.rgba.data(), image.width, image.height, image.width * 4)) {
        Log::Error("Screenshot: can't write '" + path + "'");
        return false;
    }
    return true;
}

void InstallSdlScreenshots(HeadlessBackend& backend) {
    auto renderer = std::make_shared<OffscreenRenderer>();
    backend.SetScreenshotRenderer(
        [renderer](Runtime& runtime, const std::string& path) { return renderer->Screenshot(runtime, path); });
}

} // namespace Engine
