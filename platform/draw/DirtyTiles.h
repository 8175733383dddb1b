// Which parts of the screen changed since the last presented frame. The buffer is cut into
// square tiles; each frame every drawn thing mixes the hash of what decides its pixels (look,
// place, opacity, clip, order) into the tiles it touches. A tile whose hash differs from the
// previous frame's is redrawn. This catches every kind of change the same way: moves, tweens,
// fades, particles, text, camera, layers shown or hidden, a thing appearing or leaving.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/draw/Pixels.h"

namespace Engine::Frame {

class DirtyTiles {
public:
    static constexpr int TILE = 32;

    // Starts a frame for a width x height buffer; a new size makes everything dirty.
    void Begin(int width, int height);
    void Add(const IntRect& rect, uint64_t hash);
    // The changed area as tile-aligned rectangles clipped to the buffer (empty: nothing
    // changed); this frame becomes the one the next compares with.
    void Finish(std::vector<IntRect>& out);
    // The next frame is redrawn whole.
    void Invalidate() { _all = true; }
    // The tiles of `rect` (as Finish gave it) were left undrawn: they count as changed next frame.
    void Forget(const IntRect& rect);

private:
    int _width = 0, _height = 0, _columns = 0, _rows = 0;
    bool _all = true;
    std::vector<uint64_t> _current, _previous;
};

} // namespace Engine::Frame
