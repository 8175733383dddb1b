// Text through SDL_ttf: finds a DejaVu font at run time, caches fonts per size and rendered
// strings per look, and draws them aligned in a rectangle.
#pragma once

#include <map>
#include <string>
#include <tuple>

#include <SDL.h>

#include "platform/engine/Math.h"
#include "platform/engine/UI.h"

typedef struct _TTF_Font TTF_Font;

namespace Engine {

class TextRenderer {
public:
    explicit TextRenderer(SDL_Renderer* renderer);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // `rect` in target pixels (SDL's top-left origin); `pixelsPerUnit` turns the text's sizes
    // into target pixels.
    void Draw(const Text& text, SDL_FRect rect, Color color, float pixelsPerUnit);
    // Drops rendered strings not drawn for a while.
    void EndFrame();

    // The regular font file found, or empty (then text is skipped with one error line).
    static std::string FindFont(bool bold);

private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        long long lastUsed = 0;
    };
    TTF_Font* Font(int pixels, bool bold);
    const Entry* Rendered(const std::string& s, int pixels, bool bold, int wrap);

    SDL_Renderer* _renderer;
    bool _ready = false;
    std::string _regularPath, _boldPath;
    std::map<std::pair<int, bool>, TTF_Font*> _fonts;
    std::map<std::tuple<std::string, int, bool, int>, Entry> _cache;
    long long _frame = 0;
};

} // namespace Engine
