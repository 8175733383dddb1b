// The play display's arrangement for the screen it is on: two rows of bars with the coins offer
// below them where the screen has height to spare, one compact row where it is short (a 720 x
// 1280 phone, a tablet held upright), with the coins offer inside the coins counter, so the
// boards get the room. Layers are scaled by the width of a phone's screen, or by the height on
// screens wider than a phone's (tablets), and their content is kept to a centred column there.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/UI.h"
#include "platform/engine/UILayout.h"
#include "presentation/ui/PlayBar.h"

class HudLayout : public Engine::Component {
public:
    // A rectangle's place in each arrangement.
    struct Placement {
        Engine::Vector2 anchorMin, anchorMax, offsetMin, offsetMax;
        static Placement Of(const Engine::RectTransform& rect);
        static Placement Box(Engine::Vector2 anchor, Engine::Vector2 size, Engine::Vector2 position = {});
        void ApplyTo(Engine::RectTransform& rect) const;
    };
    // Takes the rectangle's place as built as its regular one.
    void Move(Engine::GameObject* object, const Placement& compact);
    // Shown in one arrangement only.
    void ShowOnly(Engine::GameObject* object, bool inCompact);
    void ShowOnly(Engine::Graphic* graphic, bool inCompact);
    // A text's size in the compact arrangement (its size as built is the regular one).
    void Resize(Engine::Text* text, float compactSize);
    void SetPlayBar(PlayBar* bar) { _playBar = bar; }

    // Compact when the safe area is shorter than this many layer units.
    static constexpr float COMPACT_BELOW_UNITS = 2100;
    bool Compact() const { return _compact; }

    // What the shown layers look like now, for traces and tests: the smallest text drawn (in sp
    // at the screen's density) and the lowest edge of the bars at the top, in pixels from the
    // bottom (the safe area's top when none shows).
    struct Measure {
        bool compact = false;
        float density = 1;
        float smallestTextSp = 0;  // 0 when no text shows
        std::string smallestText;
        float hudBottom = 0;
    };
    static Measure MeasureShown();
    // Raised when the play display has faded in fully, and when its arrangement changes while
    // it shows: a moment to measure it.
    static inline Engine::Event<> OnSettled;

    // Takes the arrangement the screen asks for; true when it changed.
    bool Arrange();
    void Update() override;

private:
    void Apply();

    struct Moved {
        Engine::Ref<Engine::RectTransform> rect;
        Placement regular, compact;
    };
    struct Shown {
        Engine::Ref<Engine::GameObject> object;
        Engine::Ref<Engine::Graphic> graphic;
        bool inCompact;
    };
    struct Resized {
        Engine::Ref<Engine::Text> text;
        float regular, compact;
    };
    std::vector<Moved> _moved;
    std::vector<Shown> _shown;
    std::vector<Resized> _resized;
    Engine::Ref<PlayBar> _playBar;
    bool _compact = false;
    bool _applied = false;
    bool _settled = false;
};

// Scales its screen layer for the screen it is on and keeps the layer's safe-area child to a
// centred column on screens wider than a phone's.
class ScreenFit : public Engine::Component {
public:
    void Wire(Engine::RectTransform* safe) { _safe = safe; }
    void Update() override;

    // Layer units: a phone's width, the height a layout needs at least, the widest column.
    static constexpr float WIDTH_UNITS = 1080;
    static constexpr float HEIGHT_UNITS = 1920;
    static constexpr float COLUMN_UNITS = 1240;

private:
    Engine::Ref<Engine::RectTransform> _safe;
    int _width = 0, _height = 0;
};
