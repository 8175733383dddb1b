// The level screen, opened from the toolbar: the daily order, then every level of the build in
// its chapters, each with the best stars kept for it; the levels past the furthest reached are
// locked and the frontier (the level the save file keeps) is marked. Pressing an open level plays
// it. The list scrolls by a finger's drag (with a fling), by the arrow keys, PageUp/PageDown and
// Home/End; only the rows near the view are switched on, so a long list costs a frame no more
// than a short one.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/ScrollView.h"
#include "platform/engine/UI.h"

inline constexpr const char* BUTTON_LEVELS_CLOSE = "levels_close";
// Continues at the frontier, the level the save file keeps.
inline constexpr const char* BUTTON_LEVELS_PLAY = "levels_play";
// Followed by the one-based level number: "level_3" plays the third level.
inline constexpr const char* BUTTON_LEVEL_PREFIX = "level_";

// A run of levels under one heading: the hand-made first orders, then the bands of the
// generated levels, each teaching one thing.
struct LevelChapter {
    int first;  // one-based number of its first level
    const char* title;
};
// In order of their first level; a chapter runs up to the next one's first level.
const std::vector<LevelChapter>& LevelChapters();

class LevelScreen : public Engine::Component {
public:
    struct Parts {
        Engine::GameObject* layer = nullptr;
        Engine::GameObject* panel = nullptr;  // inset from the bottom by the banner strip
        Engine::ScrollView* list = nullptr;
        Engine::GameObject* content = nullptr;
        Engine::Button* close = nullptr;
        Engine::Button* play = nullptr;
        Engine::Text* starTotal = nullptr;
    };
    void Wire(const Parts& parts);
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // Shows the screen with every level's state as it is now, the frontier's row in view.
    void Open();
    void Close();
    bool IsOpen() const;
    // How many levels the screen lists as reached: those up to the furthest reached, all at most.
    static int ListedLevels();
    Engine::ScrollView* List() const { return _list.Get(); }
    // Raised when the screen opens, after its rows are set.
    static inline Engine::Event<> OnOpened;

private:
    struct Row {
        Engine::Ref<Engine::GameObject> object;
        float top, height;  // in the list's units, from its top
    };
    struct LevelButton {
        Engine::Ref<Engine::Button> button;
        Engine::Ref<Engine::Image> face;
        Engine::Ref<Engine::Text> number;
        std::vector<Engine::Ref<Engine::Image>> stars;
        Engine::Ref<Engine::GameObject> lock, marker;
    };
    void Build();
    void Refresh();
    // Also set while the screen is closed, so its looks are made as it will first show; `log`
    // says what the opening shows.
    void UpdateDailyEntry(bool log);
    void FitPanel();
    void ShowFrontier();
    void ShowRowsInView();
    float AddRow(Engine::GameObject* row, float top, float height);
    // Scrolls the row holding the named button into view.
    void Reveal(const std::string& buttonName);

    Engine::Ref<Engine::GameObject> _layer, _panel, _content;
    Engine::Ref<Engine::ScrollView> _list;
    Engine::Ref<Engine::Button> _close, _play;
    Engine::Ref<Engine::Text> _starTotal, _dailyCaption;
    std::vector<Row> _rows;
    std::vector<LevelButton> _levels;
    std::vector<std::pair<int, Engine::Ref<Engine::Text>>> _chapterStars;  // chapter index, its read-out
    float _frontierTop = 0;
    int _fittedWidth = 0, _fittedHeight = 0;
    int _revealListener = 0;
    std::string _reachedLog;
};

LevelScreen* BuildLevelScreen(Engine::Runtime& r);
