// Tile hashes, compared frame to frame and merged into rectangles.
#include "platform/draw/DirtyTiles.h"

#include <algorithm>

namespace Engine::Frame {

void DirtyTiles::Begin(int width, int height) {
    if (width != _width || height != _height) {
        _width = width;
        _height = height;
        _columns = (width + TILE - 1) / TILE;
        _rows = (height + TILE - 1) / TILE;
        _previous.assign(static_cast<size_t>(_columns) * static_cast<size_t>(_rows), 0);
        _all = true;
    }
    _current.assign(_previous.size(), 0x243F6A8885A308D3ull);
}

void DirtyTiles::Add(const IntRect& r, uint64_t hash) {
    IntRect c = r.Intersect({0, 0, _width, _height});
    if (c.Empty()) return;
    for (int ty = c.y0 / TILE; ty <= (c.y1 - 1) / TILE; ++ty) {
        uint64_t* row = _current.data() + static_cast<size_t>(ty) * static_cast<size_t>(_columns);
        for (int tx = c.x0 / TILE; tx <= (c.x1 - 1) / TILE; ++tx) {
            // Order matters: the same things drawn in another order make another hash.
            uint64_t h = row[tx] ^ (hash + 0x9E3779B97F4A7C15ull + (row[tx] << 6) + (row[tx] >> 2));
            row[tx] = h * 0xFF51AFD7ED558CCDull;
        }
    }
}

void DirtyTiles::Finish(std::vector<IntRect>& out) {
    out.clear();
    for (int ty = 0; ty < _rows; ++ty) {
        const uint64_t* cur = _current.data() + static_cast<size_t>(ty) * static_cast<size_t>(_columns);
        const uint64_t* prev = _previous.data() + static_cast<size_t>(ty) * static_cast<size_t>(_columns);
        for (int tx = 0; tx < _columns;) {
            if (!_all && cur[tx] == prev[tx]) {
                ++tx;
                continue;
            }
            int start = tx;
            while (tx < _columns && (_all || cur[tx] != prev[tx])) ++tx;
            IntRect run{start * TILE, ty * TILE, std::min(tx * TILE, _width), std::min((ty + 1) * TILE, _height)};
            // A run under one of the same width on the row above extends it downwards.
            bool merged = false;
            for (IntRect& above : out) {
                if (above.x0 == run.x0 && above.x1 == run.x1 && above.y1 == run.y0) {
                    above.y1 = run.y1;
                    merged = true;
                    break;
                }
            }
            if (!merged) out.push_back(run);
        }
    }
    _current.swap(_previous);
    _all = false;
}

void DirtyTiles::Forget(const IntRect& r) {
    IntRect c = r.Intersect({0, 0, _width, _height});
    if (c.Empty()) return;
    for (int ty = c.y0 / TILE; ty <= (c.y1 - 1) / TILE; ++ty) {
        uint64_t* row = _previous.data() + static_cast<size_t>(ty) * static_cast<size_t>(_columns);
        // Zero: a frame's hash lands on it only by a one in 2^64 chance.
        for (int tx = c.x0 / TILE; tx <= (c.x1 - 1) / TILE; ++tx) row[tx] = 0;
    }
}

} // namespace Engine::Frame
