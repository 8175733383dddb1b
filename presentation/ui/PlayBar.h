// The second row of the toolbar: the moves made against the level's par ("Moves 3 / Par 5"),
// Undo and Restart (open only while the board is idle and no tutorial step is in force), and
// the buttons that open the level screen and the settings panel.
#pragma once

#include <optional>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/UI.h"

inline constexpr const char* BUTTON_UNDO = "undo";
inline constexpr const char* BUTTON_RESTART_LEVEL = "restart_level";
inline constexpr const char* BUTTON_LEVELS = "levels";
inline constexpr const char* BUTTON_SETTINGS = "settings";

class PlayBar : public Engine::Component {
public:
    struct Wiring {
        Engine::Text* moves = nullptr;
        Engine::Button* undo = nullptr;
        Engine::Button* restart = nullptr;
    };
    void Wire(const Wiring& w) {
        _moves = w.moves;
        _undo = w.undo;
        _restart = w.restart;
    }

    // "Moves 3 / Par 5", or "Moves 3" for a level without a par; in the compact toolbar two
    // short lines, "Moves" over "3/5".
    static std::string MovesText(int moves, std::optional<int> par, bool compact = false);
    void SetCompact(bool compact);

    void Start() override;
    // Follows the level's grid: the count, and whether Undo and Restart can be pressed.
    void Update() override;

private:
    struct Shown {
        int moves;
        std::optional<int> par;
        bool operator==(const Shown&) const = default;
    };
    Engine::Ref<Engine::Text> _moves;
    bool _compact = false;
    std::optional<Shown> _shown;  // what the text shows now; none before the first update
    Engine::Ref<Engine::Button> _undo;
    Engine::Ref<Engine::Button> _restart;
};

// Builds the row under `parent` (the play layer's safe area), below a toolbar `toolbarHeight`
// tall; `openLevels` and `openSettings` run on their buttons.
PlayBar* BuildPlayBar(Engine::Runtime& r, Engine::GameObject* parent, float toolbarHeight, std::function<void()> openLevels,
                      std::function<void()> openSettings);
