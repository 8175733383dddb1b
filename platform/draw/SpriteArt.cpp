// The registry, baking, and the sprites that dress the table and the screens.
#include "platform/draw/SpriteArt.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

namespace Engine::Art {

// ---- Registry ----------------------------------------------------------------------------------------

const SpriteRegistry& SpriteRegistry::Builtin() {
    static const SpriteRegistry registry = [] {
        SpriteRegistry r;
        AddSushiSprites(r);
        AddDressingSprites(r);
        AddInterfaceSprites(r);
        return r;
    }();
    return registry;
}

void SpriteRegistry::Add(SpriteEntry entry) {
    std::string key = entry.name;
    _entries[key] = std::move(entry);
}

const SpriteEntry* SpriteRegistry::Find(std::string_view name) const {
    auto it = _entries.find(name);
    if (it == _entries.end()) it = _entries.find(Normalise(name));
    return it == _entries.end() ? nullptr : &it->second;
}

std::vector<std::string> SpriteRegistry::Names() const {
    std::vector<std::string> out;
    for (auto& [k, v] : _entries) out.push_back(k);
    return out;
}

std::string SpriteRegistry::Normalise(std::string_view name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        bool upper = std::isupper(static_cast<unsigned char>(c)) != 0;
        if (upper && i > 0 && name[i - 1] != '_' && !std::isupper(static_cast<unsigned char>(name[i - 1]))) out += '_';
        out += (c == ' ' || c == '-') ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

Raster SpriteRegistry::Bake(const SpriteEntry& entry, int width, int height, float pixelsPerUnit) {
    V2 ppu{pixelsPerUnit, pixelsPerUnit};
    if (entry.natural.x > 0 && entry.natural.y > 0) {
        ppu = {static_cast<float>(width) / entry.natural.x, static_cast<float>(height) / entry.natural.y};
    }
    Raster raster(width, height, ppu);
    entry.paint(raster, raster.Size());
    return raster;
}

Raster SpriteRegistry::Bake(const SpriteEntry& entry, int width, int height, const PixelToUnits& map, V2 box) {
    V2 units = entry.natural.x > 0 && entry.natural.y > 0 ? entry.natural : box;
    Raster raster(width, height, map, units);
    entry.paint(raster, units);
    return raster;
}

Raster BakeRoundedRect(int width, int height, float radius) {
    Raster r(width, height, {1, 1});
    V2 half{width * 0.5f, height * 0.5f};
    r.Fill(RoundBox(half, half, radius), Color::White());
    return r;
}

// ---- Dressing: tiles, boards, the table and props ----------------------------------------------------

namespace {

const Color SHADOW{0, 0, 0, 0.28f};

void Tile(Raster& r, float base) {
    V2 c{0.5f, 0.5f};
    r.Fill(RoundBox(c + V2{0, -0.015f}, {0.47f, 0.47f}, 0.09f), Color{0, 0, 0, 0.18f}, 0.02f);
    r.Fill(RoundBox(c, {0.47f, 0.47f}, 0.09f),
           Linear({0, 0.95f}, Shade(Color::White(), base), {0, 0.05f}, Shade(Color::White(), base * 0.93f)));
    // A soft lit rim on the upper edge, a darker one below, so tiles read as slightly raised.
    r.Fill(Intersect(Outline(RoundBox(c, {0.44f, 0.44f}, 0.07f), 0.012f), RoundBox({0.5f, 0.8f}, {0.5f, 0.2f}, 0)),
           Color{1, 1, 1, 0.35f});
    r.Fill(Intersect(Outline(RoundBox(c, {0.46f, 0.46f}, 0.085f), 0.014f), RoundBox({0.5f, 0.15f}, {0.5f, 0.15f}, 0)),
           Color{0, 0, 0, 0.08f});
}

void Wood(Raster& r, V2 box) {
    // Planks along x; the grain repeats with the tile so tiles join without a seam.
    const float plank = box.y / 5.0f;
    Color light = Rgb(0xC68A56), dark = Rgb(0x8E5A33);
    // What depends on a pixel's x and its plank alone (the point on the ring, the streak, the butt
    // joint) is kept per column from the row before: rows are painted one after another, left to
    // right, so the same x comes back at the same place in the next row. Each entry is checked
    // against the x and plank asked for, so a pixel comes out as it would worked out afresh.
    struct Column {
        float x = 0;
        int row = -1;  // the plank the rest is for; -1 when nothing is kept
        V2 ring;
        float streak = 0, butt = 0;
    };
    std::vector<Column> columns(static_cast<size_t>(r.Width()));
    size_t next = 0;
    float lastX = 0;
    r.Cover([&](V2 p) {
        int row = std::clamp(static_cast<int>(std::floor(p.y / plank)), 0, 4);
        float inPlank = p.y - static_cast<float>(row) * plank;
        next = next > 0 && p.x > lastX ? next : 0;
        lastX = p.x;
        Column& column = columns[std::min(next++, columns.size() - 1)];
        if (column.row != row || column.x != p.x) {
            // Noise sampled on a ring in x, so the grain wraps round the tile's width.
            float a = 6.2831853f * p.x / box.x;
            column.ring = {std::cos(a) * 1.3f + static_cast<float>(row) * 5.0f, std::sin(a) * 1.3f};
            column.streak = Noise(column.ring * 2.0f, 11u);
            column.butt = std::abs(std::fmod(p.x + static_cast<float>((row * 37) % 11) * 0.37f, box.x) - box.x * 0.5f);
            column.x = p.x;
            column.row = row;
        }
        V2 ring = column.ring;
        float wobble = Noise(ring + V2{inPlank * 4.0f, 0}, 7u);
        float tone = 0.5f + 0.5f * std::sin(6.2831853f * (inPlank / plank * 3.0f + wobble * 1.5f));
        float streak = column.streak;
        Color c = Mix(light, dark, 0.2f + 0.4f * tone * streak + 0.1f * static_cast<float>(row % 2));
        // Joints between planks and a butt joint somewhere along each plank.
        float joint = std::min(inPlank, plank - inPlank);
        float butt = column.butt;
        if (joint < 0.025f || butt < 0.012f) c = Shade(dark, 0.7f);
        else if (joint < 0.05f) c = Shade(c, 0.9f);
        return c;
    });
}

} // namespace

void AddDressingSprites(SpriteRegistry& reg) {
    reg.Add({"tile_light", {1, 1}, 0, [](Raster& r, V2) { Tile(r, 1.0f); }});
    reg.Add({"tile_dark", {1, 1}, 0, [](Raster& r, V2) { Tile(r, 0.9f); }});
    reg.Add({"board_underlay", {0, 0}, 0, [](Raster& r, V2 b) {
        V2 c = b * 0.5f, h = b * 0.5f;
        float radius = std::min(0.2f, std::min(h.x, h.y));
        r.Fill(RoundBox(c, h, radius), Linear({0, b.y}, Color::White(), {0, 0}, Shade(Color::White(), 0.86f)));
        r.Fill(Outline(RoundBox(c, h - V2{0.01f, 0.01f}, radius), 0.02f), Color{0, 0, 0, 0.18f});
    }});
    reg.Add({"board_shadow", {0, 0}, 0, [](Raster& r, V2 b) {
        float soft = std::min(b.x, b.y) * 0.45f;
        r.Fill(RoundBox(b * 0.5f, b * 0.5f - V2{soft, soft} * 0.9f, soft * 0.5f), Color{0, 0, 0, 0.45f}, soft);
    }, true});
    reg.Add({"photo_frame", {0, 0}, 0, [](Raster& r, V2 b) {
        V2 c = b * 0.5f, h = b * 0.5f;
        r.Fill(RoundBox(c, h, 0.05f), Linear({0, b.y}, Rgb(0xFFFDF6), {0, 0}, Rgb(0xF1EBDD)));
        r.Fill(Outline(RoundBox(c, h - V2{0.012f, 0.012f}, 0.04f), 0.012f), Color{0.45f, 0.38f, 0.3f, 0.35f});
    }});
    reg.Add({"photo_caption", {0, 0}, 0, [](Raster& r, V2 b) {
        V2 c = b * 0.5f, h = b * 0.5f;
        r.Fill(RoundBox(c, h, 0.05f), Linear({0, b.y}, Rgb(0xFFFDF6), {0, 0}, Rgb(0xEDE5D3)));
        r.Fill(RoundBox({c.x, b.y - 0.02f}, {h.x - 0.06f, 0.006f}, 0.003f), Color{0.45f, 0.38f, 0.3f, 0.25f});
    }});
    reg.Add({"table_background", {0, 0}, 4.0f, [](Raster& r, V2 b) { Wood(r, b); }});
    reg.Add({"chopsticks", {1, 4}, 0, [](Raster& r, V2) {
        // A ceramic rest and two lacquered sticks lying across it.
        r.Fill(Capsule({0.2f, 0.95f}, {0.8f, 0.95f}, 0.1f), SHADOW, 0.06f);
        r.Fill(Capsule({0.22f, 1.0f}, {0.78f, 1.0f}, 0.09f), Linear({0, 1.09f}, Rgb(0xF4F1EA), {0, 0.91f}, Rgb(0xB9C4CC)));
        for (float dx : {-0.14f, 0.14f}) {
            Shape stick = Polygon({{0.5f + dx - 0.07f, 3.85f}, {0.5f + dx + 0.07f, 3.85f}, {0.5f + dx + 0.035f, 0.15f},
                                   {0.5f + dx - 0.035f, 0.15f}});
            r.Fill(Offset(stick, 0.01f), Color{0, 0, 0, 0.3f}, 0.05f);
            r.Fill(stick, Linear({0.5f + dx - 0.07f, 0}, Rgb(0x5A2E1C), {0.5f + dx + 0.07f, 0}, Rgb(0x8A4A2C)));
            r.Fill(Intersect(stick, RoundBox({0.5f, 0.45f}, {0.5f, 0.3f}, 0)), Rgb(0xE9C89A));
            r.Fill(Intersect(stick, RoundBox({0.5f, 3.55f}, {0.5f, 0.06f}, 0)), Rgb(0xD9A441));
        }
    }});
    reg.Add({"tutorial_arrow", {1, 1}, 0, [](Raster& r, V2) {
        // Points towards +z (screen up); turn the object about y to aim it.
        Shape arrow = Union(Capsule({0.5f, 0.14f}, {0.5f, 0.55f}, 0.11f),
                            Polygon({{0.2f, 0.52f}, {0.8f, 0.52f}, {0.5f, 0.9f}}));
        arrow = Offset(arrow, 0.02f);
        r.Fill(Offset(arrow, 0.03f), Color{0, 0, 0, 0.35f}, 0.05f);
        r.Fill(Offset(arrow, 0.035f), Rgb(0x3B2416));
        r.Fill(arrow, Linear({0, 0.9f}, Color::White(), {0, 0.1f}, Rgb(0xFFE7A8)));
    }});
    reg.Add({"finger_trail", {1, 1}, 0, [](Raster& r, V2) {
        r.Fill(Circle({0.5f, 0.5f}, 0.3f), Radial({0.5f, 0.5f}, 0.45f, Color{1, 1, 1, 0.95f}, Color{1, 1, 1, 0}), 0.18f);
    }});
    reg.Add({"particle", {1, 1}, 0, [](Raster& r, V2) {
        r.Fill(Circle({0.5f, 0.5f}, 0.32f), Radial({0.5f, 0.5f}, 0.5f, Color{1, 1, 1, 1}, Color{1, 1, 1, 0.2f}), 0.12f);
    }});
    // A five-pointed star for the completed screen's rating; tinted grey for a missing star.
    reg.Add({"star", {1, 1}, 0, [](Raster& r, V2) {
        std::vector<V2> points;
        for (int i = 0; i < 10; ++i) {
            float a = 3.14159265f * 0.5f + static_cast<float>(i) * 3.14159265f / 5.0f;
            float radius = i % 2 == 0 ? 0.46f : 0.2f;
            points.push_back({0.5f + radius * std::cos(a), 0.47f + radius * std::sin(a)});
        }
        Shape star = Polygon(points);
        r.Fill(Offset(star, 0.03f), Color{0, 0, 0, 0.25f}, 0.04f);
        r.Fill(star, Linear({0.3f, 0.9f}, Rgb(0xFFF0A0), {0.7f, 0.1f}, Rgb(0xF2B134)));
        r.Fill(Outline(star, 0.025f), Rgb(0xC98A1B));
    }});
    // A light bulb for the hint button.
    reg.Add({"icon_hint", {1, 1}, 0, [](Raster& r, V2) {
        r.Fill(Circle({0.5f, 0.6f}, 0.26f), Color::White());
        r.Fill(RoundBox({0.5f, 0.27f}, {0.12f, 0.09f}, 0.04f), Color::White());
        r.Fill(RoundBox({0.5f, 0.15f}, {0.08f, 0.03f}, 0.03f), Color::White());
    }});
    reg.Add({"coin", {1, 1}, 0, [](Raster& r, V2) {
        V2 c{0.5f, 0.5f};
        r.Fill(Circle(c + V2{0.02f, -0.03f}, 0.44f), SHADOW, 0.04f);
        r.Fill(Circle(c, 0.44f), Linear({0.2f, 0.9f}, Rgb(0xFFE27A), {0.8f, 0.1f}, Rgb(0xD99A1E)));
        r.Fill(Outline(Circle(c, 0.42f), 0.03f), Rgb(0xB97A12));
        r.Fill(Circle(c, 0.32f), Linear({0.2f, 0.2f}, Rgb(0xFFD44D), {0.8f, 0.8f}, Rgb(0xE8A826)));
        // A fish stamped in the middle.
        Shape fish = Union(Ellipse({0.46f, 0.5f}, {0.17f, 0.1f}), Polygon({{0.6f, 0.5f}, {0.74f, 0.61f}, {0.74f, 0.39f}}));
        r.Fill(fish, Rgb(0xB97A12));
        r.Fill(Circle({0.36f, 0.53f}, 0.022f), Rgb(0xFFE9A0));
        r.Fill(Ellipse({0.36f, 0.7f}, {0.1f, 0.05f}), Color{1, 1, 1, 0.45f}, 0.02f);
    }});
}

// ---- Interface: panels, buttons and icons ------------------------------------------------------------

void AddInterfaceSprites(SpriteRegistry& reg) {
    // Free-box sprites measured in hundreds of layer pixels: a 600 x 200 panel is 6 x 2 units.
    reg.Add({"panel", {0, 0}, 0, [](Raster& r, V2 b) {
        float radius = std::min(0.45f, std::min(b.x, b.y) * 0.5f);
        V2 c = b * 0.5f, h = b * 0.5f - V2{0.02f, 0.02f};
        r.Fill(RoundBox(c + V2{0, -0.06f}, h - V2{0, 0.06f}, radius), Color{0, 0, 0, 0.25f}, 0.05f);
        r.Fill(RoundBox(c + V2{0, 0.03f}, h - V2{0, 0.05f}, radius),
               Linear({0, b.y}, Color::White(), {0, 0}, Shade(Color::White(), 0.9f)));
        r.Fill(Outline(RoundBox(c + V2{0, 0.03f}, h - V2{0.05f, 0.1f}, radius * 0.85f), 0.02f), Color{0, 0, 0, 0.07f});
    }});
    reg.Add({"button", {0, 0}, 0, [](Raster& r, V2 b) {
        float lip = std::min(0.12f, b.y * 0.12f);
        V2 h = b * 0.5f - V2{0.01f, 0.01f};
        float radius = std::min(h.x, h.y - lip * 0.5f);
        V2 c = b * 0.5f;
        // A darker base below the face gives the press-me lip.
        r.Fill(RoundBox(c + V2{0, -lip * 0.5f}, h - V2{0, lip * 0.5f}, radius), Shade(Color::White(), 0.68f));
        r.Fill(RoundBox(c + V2{0, lip * 0.5f}, h - V2{0, lip * 0.5f}, radius),
               Linear({0, b.y}, Shade(Color::White(), 1.0f), {0, lip}, Shade(Color::White(), 0.88f)));
        r.Fill(RoundBox(c + V2{0, h.y * 0.45f}, {h.x - radius * 0.6f, h.y * 0.18f}, h.y * 0.18f), Color{1, 1, 1, 0.35f});
    }});
    reg.Add({"icon_next", {1, 1}, 0, [](Raster& r, V2) {
        r.Fill(Offset(Polygon({{0.32f, 0.2f}, {0.32f, 0.8f}, {0.8f, 0.5f}}), 0.04f), Color::White());
    }});
    reg.Add({"icon_restart", {1, 1}, 0, [](Raster& r, V2) {
        V2 c{0.5f, 0.5f};
        Shape ring = Subtract(Outline(Circle(c, 0.28f), 0.11f), Polygon({{0.5f, 0.5f}, {0.95f, 0.95f}, {0.95f, 0.5f}}));
        r.Fill(ring, Color::White());
        r.Fill(Offset(Polygon({{0.62f, 0.88f}, {0.9f, 0.62f}, {0.62f, 0.56f}}), 0.02f), Color::White());
    }});
    reg.Add({"icon_settings", {1, 1}, 0, [](Raster& r, V2) {
        V2 c{0.5f, 0.5f};
        Shape gear = Circle(c, 0.27f);
        for (int i = 0; i < 8; ++i) {
            float a = static_cast<float>(i) * 45.0f;
            V2 d{std::cos(a * DEG_TO_RAD) * 0.3f, std::sin(a * DEG_TO_RAD) * 0.3f};
            gear = Union(gear, RoundBox(c + d, {0.08f, 0.07f}, 0.02f, a));
        }
        r.Fill(Subtract(gear, Circle(c, 0.11f)), Color::White());
    }});
    // A turning-back arrow for Undo where its word has no room.
    reg.Add({"icon_undo", {1, 1}, 0, [](Raster& r, V2) {
        V2 c{0.55f, 0.47f};
        Shape arc = Subtract(Outline(Circle(c, 0.25f), 0.1f), RoundBox({0.3f, 0.25f}, {0.25f, 0.22f}, 0));
        r.Fill(arc, Color::White());
        r.Fill(Offset(Polygon({{0.14f, 0.52f}, {0.46f, 0.52f}, {0.3f, 0.3f}}), 0.02f), Color::White());
    }});
    // A padlock for a level not reached yet.
    reg.Add({"icon_lock", {1, 1}, 0, [](Raster& r, V2) {
        r.Fill(Subtract(Outline(Circle({0.5f, 0.6f}, 0.19f), 0.07f), RoundBox({0.5f, 0.3f}, {0.3f, 0.3f}, 0)),
               Color::White());
        r.Fill(Subtract(RoundBox({0.5f, 0.36f}, {0.3f, 0.22f}, 0.05f), Circle({0.5f, 0.39f}, 0.05f)), Color::White());
    }});
    reg.Add({"icon_close", {1, 1}, 0, [](Raster& r, V2) {
        r.Fill(Union(Capsule({0.25f, 0.25f}, {0.75f, 0.75f}, 0.07f), Capsule({0.25f, 0.75f}, {0.75f, 0.25f}, 0.07f)),
               Color::White());
    }});
}

} // namespace Engine::Art
