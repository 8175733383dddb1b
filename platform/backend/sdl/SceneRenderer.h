// Draws the scene graph with an SDL renderer: the main camera's view of world sprites, particle
// bursts, world layers, then screen layers by order. Sprites are baked from the registry at the
// size they are drawn and kept while in use.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include <SDL.h>

#include "platform/backend/sdl/SpriteArt.h"
#include "platform/backend/sdl/TextRenderer.h"
#include "platform/engine/UI.h"

namespace Engine {

class Runtime;

class SceneRenderer {
public:
    explicit SceneRenderer(SDL_Renderer* renderer);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Draws one frame into the renderer's output of outWidth x outHeight pixels (the game screen
    // scaled to fit), drawing at the quality level's render scale and stretching up when < 1.
    void DrawFrame(const Runtime& runtime, int outWidth, int outHeight);

    size_t CachedSprites() const { return _sprites.size(); }

private:
    struct Baked {
        SDL_Texture* texture = nullptr;
        long long lastUsed = 0;
    };
    struct Target;

    void DrawScene(const Runtime& runtime, const Target& t);
    void DrawSprites(const Runtime& runtime, const Target& t);
    void DrawParticles(const Runtime& runtime, const Target& t);
    void DrawLayer(const UILayerDraw& layer, const Target& t);
    void DrawImage(const UIDrawItem& item, const Target& t);
    // A quad with corners in target pixels, lower-left first going round counter-clockwise.
    void DrawQuad(SDL_Texture* texture, const SDL_FPoint corners[4], Color color, SDL_FPoint uv0 = {0, 0},
                  SDL_FPoint uv1 = {1, 1});
    void DrawSpriteQuad(const std::string& sprite, const SDL_FPoint corners[4], Color color, float pixelsPerUnit,
                        Vector2 boxUnits);
    SDL_Texture* SpriteTexture(const Art::SpriteEntry& entry, int width, int height, float pixelsPerUnit);
    SDL_Texture* RoundedRect(int width, int height, float radius);
    SDL_Texture* Upload(const Art::Raster& raster);
    void Evict();

    SDL_Renderer* _renderer;
    TextRenderer _text;
    std::map<std::string, Baked> _sprites;
    std::set<SDL_Texture*> _opaque;
    SDL_Texture* _lowRes = nullptr;
    int _lowResW = 0, _lowResH = 0;
    long long _frame = 0;
    std::map<std::string, bool> _warned;
};

} // namespace Engine
