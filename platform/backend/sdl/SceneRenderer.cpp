// Drawing of the scene graph: world sprites through the main camera, particles, UI layers.
#include "platform/backend/sdl/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/Log.h"
#include "platform/engine/OpacityGroup.h"
#include "platform/engine/Rendering.h"
#include "platform/engine/Runtime.h"
#include "platform/particles/ParticleEffect.h"

namespace Engine {

namespace {

// Draws the scene graph through an SDL renderer. DrawFrame chooses the target, either the caller's
// or a smaller texture stretched over it afterwards, and DrawScene paints world and interface into
// it from back to front. Sprites, particles and named images meet in DrawSpriteQuad, which finds
// or bakes a texture, and DrawQuad puts it on the target. Baked textures are shared through
// _sprites, keyed by name and size and stamped with the frame that last used them; Evict, run at
// the end of each frame, drops those idle for more than KEEP_FRAMES.
constexpr long long KEEP_FRAMES = 120;
// Longest side the ladder in Bucket gives; anything larger on screen is stretched from a texture
// of this size.
constexpr int MAX_BAKE = 2048;

// Sizes are baked on a ladder of 5 % steps, so small changes (a punch of scale) reuse textures.
int Bucket(float pixels) {
    // Whole pixels are fine enough down here, as 5 % of 24 is only about one pixel. Zero and
    // negative sizes become 1.
    if (pixels <= 24) return std::max(1, static_cast<int>(std::ceil(pixels)));
    // Rounds to the nearest power of 1.05: 100 px is step 94, and 1.05^94 is about 98.1, so it
    // bakes at 99, as does every whole size from 96 to 100.
    float step = std::round(std::log(pixels) / std::log(1.05f));
    return std::min(MAX_BAKE, static_cast<int>(std::ceil(std::pow(1.05f, step))));
}

SDL_Color ToSdl(Color c) {
    auto b = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

float Distance(SDL_FPoint a, SDL_FPoint b) { return std::hypot(b.x - a.x, b.y - a.y); }

SDL_FPoint Lerp(SDL_FPoint a, SDL_FPoint b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// The product of the opacity groups on the path from the object to the root.
float GroupAlpha(const GameObject& object) {
    float alpha = 1.0f;
    for (const GameObject* o = &object; o;) {
        for (auto* g : o->GetComponents<OpacityGroup>()) {
            // A disabled group leaves the alpha alone, but the walk still goes on to its parents.
            if (g->Enabled()) alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
        }
        Transform* p = o->transform().Parent();
        o = p ? &p->gameObject() : nullptr;
    }
    return alpha;
}

} // namespace

// Game screen pixels (lower-left origin) to target pixels (top-left origin).
struct SceneRenderer::Target {
    // Target pixels per game screen pixel, the render scale included.
    float scale = 1;
    int width = 0, height = 0;
    SDL_FPoint ToTarget(float x, float y) const {
        return {x * scale, static_cast<float>(height) - y * scale};
    }
    SDL_FRect ToTarget(Rect r) const {
        // The top edge on screen becomes the rectangle's y: with y 10 and height 20 in a target
        // 100 high at scale 1, it starts at 70.
        return {r.x * scale, static_cast<float>(height) - (r.y + r.height) * scale, r.width * scale, r.height * scale};
    }
};

SceneRenderer::SceneRenderer(SDL_Renderer* renderer) : _renderer(renderer), _text(renderer) {}

// Must run while the renderer still exists, since SDL frees a renderer's textures along with it.
SceneRenderer::~SceneRenderer() {
    for (auto& [k, b] : _sprites) SDL_DestroyTexture(b.texture);
    if (_lowRes) SDL_DestroyTexture(_lowRes);
}

void SceneRenderer::DrawFrame(const Runtime& runtime, int outW, int outH) {
    ++_frame;
    float renderScale = std::clamp(runtime.CurrentQuality().renderScale, 0.25f, 1.0f);
    float fit = runtime.screenWidth > 0 ? static_cast<float>(outW) / static_cast<float>(runtime.screenWidth) : 1.0f;
    // Remembered so the caller's target is put back, and so the end of the frame can tell whether
    // the smaller texture was used.
    SDL_Texture* previous = SDL_GetRenderTarget(_renderer);
    Target t;
    if (renderScale < 0.999f) {
        // At a render scale of 0.5 an output of 1280 x 720 is drawn at 640 x 360.
        int w = std::max(1, static_cast<int>(std::ceil(static_cast<float>(outW) * renderScale)));
        int h = std::max(1, static_cast<int>(std::ceil(static_cast<float>(outH) * renderScale)));
        if (!_lowRes || w != _lowResW || h != _lowResH) {
            if (_lowRes) SDL_DestroyTexture(_lowRes);
            _lowRes = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
            _lowResW = w;
            _lowResH = h;
        }
        // When the texture can't be made or selected, the frame is drawn straight to the caller's
        // target at full size.
        if (_lowRes && SDL_SetRenderTarget(_renderer, _lowRes) == 0) {
            t = {fit * renderScale, w, h};
        } else {
            t = {fit, outW, outH};
        }
    } else {
        t = {fit, outW, outH};
    }

    DrawScene(runtime, t);

    if (SDL_GetRenderTarget(_renderer) != previous) {
        SDL_SetRenderTarget(_renderer, previous);
        // Null rectangles stretch the whole texture over the whole target.
        SDL_RenderCopy(_renderer, _lowRes, nullptr, nullptr);
    }
    _text.EndFrame();
    Evict();
}

// The order of the calls is the depth order, as there is no depth buffer: each pass paints over
// the ones before it.
void SceneRenderer::DrawScene(const Runtime& runtime, const Target& t) {
    Camera* camera = Camera::Main();
    SDL_Color bg = ToSdl(camera ? camera->backgroundColor : Color{0.08f, 0.06f, 0.05f, 1});
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    // The background's own alpha is ignored, so the frame starts out opaque.
    SDL_SetRenderDrawColor(_renderer, bg.r, bg.g, bg.b, 255);
    SDL_RenderClear(_renderer);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);

    // Without a main camera nothing can be projected, so only the interface layers are drawn.
    if (camera) DrawSprites(runtime, t);
    // Collected once and walked twice, so that particles land above world canvases and below
    // screen canvases.
    std::vector<UILayerDraw> layers = CollectUILayers(runtime);
    for (const UILayerDraw& layer : layers) {
        if (layer.canvas->mode == CanvasMode::World) DrawLayer(layer, t);
    }
    if (camera) DrawParticles(runtime, t);
    for (const UILayerDraw& layer : layers) {
        if (layer.canvas->mode == CanvasMode::Screen) DrawLayer(layer, t);
    }
}

// ---- World sprites ----------------------------------------------------------------------------------

void SceneRenderer::DrawSprites(const Runtime& runtime, const Target& t) {
    Camera* camera = Camera::Main();
    struct Item {
        const SpriteRenderer* sprite;
        float y;
    };
    std::vector<Item> items;
    for (SpriteRenderer* s : runtime.FindObjectsOfType<SpriteRenderer>()) {
        if (s->Enabled() && s->color.a > 0) items.push_back({s, s->transform().Position().y});
    }
    // Sorting order, then height above the table; ties keep scene order.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.sprite->sortingOrder != b.sprite->sortingOrder) return a.sprite->sortingOrder < b.sprite->sortingOrder;
        return a.y < b.y;
    });
    for (const Item& item : items) {
        const SpriteRenderer& s = *item.sprite;
        Color color = s.color;
        color.a *= GroupAlpha(s.gameObject());
        // Tested again because a group may have faded out a sprite that is visible by its own
        // colour.
        if (color.a <= 0) continue;
        Matrix4 m = s.transform().LocalToWorldMatrix();
        float hx = s.size.x * 0.5f, hz = s.size.y * 0.5f;
        // Sprites lie flat in their local XZ plane. Corners run lower-left, lower-right,
        // upper-right, upper-left, the order DrawQuad relies on.
        const Vector3 local[4] = {{-hx, 0, -hz}, {hx, 0, -hz}, {hx, 0, hz}, {-hx, 0, hz}};
        SDL_FPoint corners[4];
        for (int i = 0; i < 4; ++i) {
            Vector3 p = camera->WorldToScreenPoint(m.MultiplyPoint(local[i]));
            corners[i] = t.ToTarget(p.x, p.y);
        }
        Vector3 scale = s.transform().LossyScale();
        // size.y is measured along local z, hence scale.z. The absolute value keeps a mirrored
        // sprite's box positive.
        Vector2 box{std::abs(s.size.x * scale.x), std::abs(s.size.y * scale.z)};
        // Pixels per world unit, measured along the projected bottom edge: 2 units spanning 300
        // pixels give 150. A box of no width gives 0 instead of a division by zero.
        float ppu = box.x > 0 ? Distance(corners[0], corners[1]) / box.x : 0;
        DrawSpriteQuad(s.sprite, corners, color, ppu, box);
    }
}

// Particles are drawn effect by effect in the order the runtime finds them, without sorting.
void SceneRenderer::DrawParticles(const Runtime& runtime, const Target& t) {
    Camera* camera = Camera::Main();
    for (ParticleEffect* effect : runtime.FindObjectsOfType<ParticleEffect>()) {
        const auto& particles = effect->Particles();
        if (particles.empty()) continue;
        float groupAlpha = GroupAlpha(effect->gameObject());
        std::string sprite = effect->sprite.empty() ? "particle" : effect->sprite;
        for (const Particle& p : particles) {
            Color c = p.color;
            c.a *= groupAlpha;
            if (c.a <= 0 || p.size <= 0) continue;
            float h = p.size * 0.5f;
            const Vector3 local[4] = {{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}};
            SDL_FPoint corners[4];
            for (int i = 0; i < 4; ++i) {
                // Corners are offset in world axes from the particle's position, so its quad stays
                // flat and unturned whatever the effect's own rotation.
                Vector3 s = camera->WorldToScreenPoint(p.position + local[i]);
                corners[i] = t.ToTarget(s.x, s.y);
            }
            DrawSpriteQuad(sprite, corners, c, Distance(corners[0], corners[1]) / p.size, {p.size, p.size});
        }
    }
}

// c holds the corners in target pixels, ppu the target pixels per unit and box the size in those
// units; only tiled sprites use box. An empty name is a deliberate plain quad and logs nothing.
void SceneRenderer::DrawSpriteQuad(const std::string& name, const SDL_FPoint c[4], Color color, float ppu,
                                   Vector2 box) {
    const Art::SpriteEntry* entry = name.empty() ? nullptr : Art::SpriteRegistry::Builtin().Find(name);
    if (!entry) {
        // The lookup adds the name on first sight, so each missing sprite is reported once rather
        // than on every frame.
        if (!name.empty() && !_warned[name]) {
            _warned[name] = true;
            Log::Error("Render: no sprite named '" + name + "'; drawn as a plain quad (see the sprite registry)");
        }
        DrawQuad(nullptr, c, color);
        return;
    }
    float w = Distance(c[0], c[1]), h = Distance(c[0], c[3]);
    if (w < 0.5f || h < 0.5f) return;
    if (entry->tile > 0 && box.x > 0 && box.y > 0) {
        // Repeat one baked tile over the box, cutting the last row and column short.
        int tilePx = Bucket(entry->tile * ppu);
        // The scale passed is that of the rounded tile, not of the screen, so the art fills the
        // texture exactly.
        SDL_Texture* tex = SpriteTexture(*entry, tilePx, tilePx, static_cast<float>(tilePx) / entry->tile);
        int nx = static_cast<int>(std::ceil(box.x / entry->tile)), ny = static_cast<int>(std::ceil(box.y / entry->tile));
        // Bounds the work for tiny tiles in a huge box; beyond the limit the sprite is left out.
        if (nx * ny > 4096) return;
        for (int j = 0; j < ny; ++j) {
            for (int i = 0; i < nx; ++i) {
                // u and v are fractions of the box. For a box 2.5 wide with tiles of 1, nx is 3
                // and the last tile runs from 0.8 to 1 instead of 1.2.
                float u0 = static_cast<float>(i) * entry->tile / box.x, v0 = static_cast<float>(j) * entry->tile / box.y;
                float u1 = std::min(1.0f, u0 + entry->tile / box.x), v1 = std::min(1.0f, v0 + entry->tile / box.y);
                SDL_FPoint bottom0 = Lerp(c[0], c[1], u0), bottom1 = Lerp(c[0], c[1], u1);
                // The left edge serves for every column, which treats the quad as a parallelogram.
                SDL_FPoint up = {c[3].x - c[0].x, c[3].y - c[0].y};
                SDL_FPoint q[4] = {{bottom0.x + up.x * v0, bottom0.y + up.y * v0}, {bottom1.x + up.x * v0, bottom1.y + up.y * v0},
                                   {bottom1.x + up.x * v1, bottom1.y + up.y * v1}, {bottom0.x + up.x * v1, bottom0.y + up.y * v1}};
                // The share of the tile that is shown: the last column in that example gets 0.2 *
                // 2.5 / 1 = 0.5.
                float tu = (u1 - u0) * box.x / entry->tile, tv = (v1 - v0) * box.y / entry->tile;
                // Rows grow upwards while v grows downwards in the image, so a cut row keeps the
                // bottom of the tile: from 1 - tv to 1.
                DrawQuad(tex, q, color, {0, 1 - tv}, {tu, 1});
            }
        }
        return;
    }
    // Width and height are rounded separately, and the quad then stretches the texture to its
    // exact size.
    SDL_Texture* tex = SpriteTexture(*entry, Bucket(w), Bucket(h), ppu);
    DrawQuad(tex, c, color);
}

void SceneRenderer::DrawQuad(SDL_Texture* texture, const SDL_FPoint c[4], Color color, SDL_FPoint uv0, SDL_FPoint uv1) {
    SDL_Color sc = ToSdl(color);
    // True only when the quad is neither turned nor mirrored; a flipped one fails the last two
    // tests and goes through the triangles below.
    bool upright = std::abs(c[0].y - c[1].y) < 0.01f && std::abs(c[0].x - c[3].x) < 0.01f && c[1].x > c[0].x &&
                   c[3].y < c[0].y;
    if (upright) {
        // Unturned quads are plain copies: exact in every renderer and the fast path in software.
        SDL_FRect dst{c[0].x, c[3].y, c[1].x - c[0].x, c[0].y - c[3].y};
        if (!texture) {
            SDL_SetRenderDrawColor(_renderer, sc.r, sc.g, sc.b, sc.a);
            SDL_RenderFillRectF(_renderer, &dst);
            return;
        }
        int tw = 0, th = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
        // Texture fractions become whole texels, since SDL's copy takes an integer source
        // rectangle.
        SDL_Rect src{static_cast<int>(std::lround(uv0.x * static_cast<float>(tw))), static_cast<int>(std::lround(uv0.y * static_cast<float>(th))),
                     static_cast<int>(std::lround((uv1.x - uv0.x) * static_cast<float>(tw))),
                     static_cast<int>(std::lround((uv1.y - uv0.y) * static_cast<float>(th)))};
        // Colour, alpha and blend mode are stored on the texture, and cached textures are shared
        // between quads, so they are set anew for every draw.
        SDL_SetTextureColorMod(texture, sc.r, sc.g, sc.b);
        SDL_SetTextureAlphaMod(texture, sc.a);
        // Opaque art at full opacity (the table) needs no blending, which software pays for.
        bool opaque = sc.a == 255 && _opaque.count(texture) > 0;
        SDL_SetTextureBlendMode(texture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderCopyF(_renderer, texture, &src, &dst);
        return;
    }
    // uv0 is the image's upper-left, uv1 its lower-right; corner 0 is the lower-left.
    SDL_Vertex v[4] = {
        {c[0], sc, {uv0.x, uv1.y}},
        {c[1], sc, {uv1.x, uv1.y}},
        {c[2], sc, {uv1.x, uv0.y}},
        {c[3], sc, {uv0.x, uv0.y}},
    };
    // Two triangles that share the diagonal from corner 0 to corner 2.
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(_renderer, texture, v, 4, indices, 6);
}

// ---- Layers --------------------------------------------------------------------------------------

void SceneRenderer::DrawLayer(const UILayerDraw& layer, const Target& t) {
    for (const UIDrawItem& item : layer.items) {
        if (item.color.a <= 0) continue;
        // Image before text, so an item with both shows its text on top.
        if (item.image) DrawImage(item, t);
        if (item.text) _text.Draw(*item.text, t.ToTarget(item.rect), item.color, item.scale * t.scale);
    }
}

void SceneRenderer::DrawImage(const UIDrawItem& item, const Target& t) {
    SDL_FRect r = t.ToTarget(item.rect);
    if (r.w < 0.5f || r.h < 0.5f) return;
    const Image& image = *item.image;
    float ppu = item.scale * t.scale;  // target pixels per layer unit
    if (image.sprite.empty()) {
        if (image.cornerRadius > 0) {
            SDL_Texture* tex = RoundedRect(Bucket(r.w), Bucket(r.h), image.cornerRadius * ppu);
            // Corners start at the lower left; y grows downwards here, so that is r.y + r.h.
            SDL_FPoint c[4] = {{r.x, r.y + r.h}, {r.x + r.w, r.y + r.h}, {r.x + r.w, r.y}, {r.x, r.y}};
            DrawQuad(tex, c, item.color);
        } else {
            SDL_Color sc = ToSdl(item.color);
            SDL_SetRenderDrawColor(_renderer, sc.r, sc.g, sc.b, sc.a);
            SDL_RenderFillRectF(_renderer, &r);
        }
        return;
    }
    const Art::SpriteEntry* entry = Art::SpriteRegistry::Builtin().Find(image.sprite);
    if (entry && image.preserveAspect && entry->natural.x > 0 && entry->natural.y > 0) {
        float aspect = entry->natural.x / entry->natural.y;
        // Fits the largest rectangle of the sprite's shape and centres it below: a square sprite
        // in a 200 x 100 box becomes 100 x 100, moved in by 50 on either side.
        float w = std::min(r.w, r.h * aspect), h = w / aspect;
        r = {r.x + (r.w - w) * 0.5f, r.y + (r.h - h) * 0.5f, w, h};
    }
    SDL_FPoint c[4] = {{r.x, r.y + r.h}, {r.x + r.w, r.y + r.h}, {r.x + r.w, r.y}, {r.x, r.y}};
    // Free-box interface sprites are measured in hundreds of layer pixels.
    DrawSpriteQuad(image.sprite, c, item.color, ppu * 100.0f, {r.w / (ppu * 100.0f), r.h / (ppu * 100.0f)});
}

// ---- Textures ------------------------------------------------------------------------------------

SDL_Texture* SceneRenderer::Upload(const Art::Raster& raster) {
    SDL_Texture* tex = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, raster.Width(),
                                         raster.Height());
    if (!tex) return nullptr;
    SDL_UpdateTexture(tex, nullptr, raster.Pixels().data(), raster.Width() * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    const auto& px = raster.Pixels();
    bool opaque = true;
    // Looks at the alpha bytes and stops at the first that isn't 255.
    for (size_t i = 3; i < px.size() && opaque; i += 4) opaque = px[i] == 255;
    // Lets DrawQuad turn off blending for this texture. The entry must go when the texture does.
    if (opaque) _opaque.insert(tex);
    return tex;
}

SDL_Texture* SceneRenderer::SpriteTexture(const Art::SpriteEntry& entry, int w, int h, float ppu) {
    // Free-box sprites also depend on the units they were measured in.
    std::string key = entry.name + "|" + std::to_string(w) + "x" + std::to_string(h);
    // Only sprites with neither a natural size nor a tile get the scale in their key. It is
    // rounded on the same ladder as the size, so slight zooming still finds the same texture.
    if (entry.natural.x <= 0 && entry.tile <= 0) key += "|" + std::to_string(Bucket(ppu));
    auto it = _sprites.find(key);
    if (it == _sprites.end()) {
        Baked b;
        b.texture = Upload(Art::SpriteRegistry::Bake(entry, w, h, static_cast<float>(Bucket(ppu))));
        it = _sprites.emplace(key, b).first;
    }
    // Stamped on hits and new entries alike, so whatever is drawn this frame survives Evict.
    it->second.lastUsed = _frame;
    return it->second.texture;
}

SDL_Texture* SceneRenderer::RoundedRect(int w, int h, float radius) {
    int rb = Bucket(radius);
    // The prefix sets these apart from the named sprites in the same map. The radius is rounded
    // like the sides, so an animated corner doesn't bake a texture for every frame.
    std::string key = "#rounded|" + std::to_string(w) + "x" + std::to_string(h) + "|" + std::to_string(rb);
    auto it = _sprites.find(key);
    if (it == _sprites.end()) {
        Baked b;
        b.texture = Upload(Art::BakeRoundedRect(w, h, static_cast<float>(rb)));
        it = _sprites.emplace(key, b).first;
    }
    it->second.lastUsed = _frame;
    return it->second.texture;
}

void SceneRenderer::Evict() {
    for (auto it = _sprites.begin(); it != _sprites.end();) {
        // A texture last used in frame 10 goes in frame 131, when the gap reaches 121.
        if (_frame - it->second.lastUsed > KEEP_FRAMES) {
            // SDL may give a later texture the same address, and a leftover entry would have it
            // drawn without blending.
            _opaque.erase(it->second.texture);
            SDL_DestroyTexture(it->second.texture);
            it = _sprites.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace Engine
