// The table around the boards: the first time play begins, the background is stretched over the
// whole visible area and the chopsticks are placed below the screen centre and scaled to the
// visible width. When the camera later sees past the table's edge (the boards are framed again
// for a notice, a goal line or a new safe area), the table grows to cover the new view.
#pragma once

#include <memory>

#include "core/Subject.h"
#include "game/GameState.h"
#include "platform/engine/Engine.h"

class GameEnvironment : public Engine::Component {
public:
    // Wiring, done by the main scene's builder before the component's first frame.
    void Configure(Engine::SpriteRenderer* gameBackground, Engine::SpriteRenderer* chopsticks,
                   float chopstickCenterOffset = 0.5f, float chopsticScaleFactor = 1.0f);

    bool IsInitialized() const { return _isInitialized; }

    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void Bind(GameState state);
    void Initialize();
    void KeepChopsticksOffTheBoards();
    // The camera's view on the table plane: lower-left and upper-right corners (x, z).
    static bool VisibleArea(Engine::Vector2& low, Engine::Vector2& high);

    Engine::Vector2 _viewLow{}, _viewHigh{};  // the view the table was last laid out for

    float _chopstickCenterOffset = 0.5f;  // world units towards the bottom of the screen (-z)
    float _chopsticScaleFactor = 1.0f;    // uniform scale per world unit of visible width
    Engine::Ref<Engine::SpriteRenderer> _gameBackground;
    Engine::Ref<Engine::SpriteRenderer> _chopsticks;
    bool _isInitialized = false;
    std::shared_ptr<NuvraGameKit::Core::Observer<GameState>> _gameStateObserver;
};

inline constexpr const char* TABLE_BACKGROUND_SPRITE = "table_background";
inline constexpr const char* CHOPSTICKS_SPRITE = "chopsticks";
inline constexpr int TABLE_BACKGROUND_SORTING_ORDER = -20;
inline constexpr int CHOPSTICKS_SORTING_ORDER = -10;
// The chopsticks' drawn size before the layout scales them (length along z).
inline constexpr Engine::Vector2 CHOPSTICKS_SIZE{0.25f, 1.0f};

// Builds the environment's object with the background and the chopsticks as its children and
// configures it; returns the object that carries the component.
Engine::GameObject* AddGameEnvironment(Engine::Runtime& runtime, float chopstickCenterOffset,
                                       float chopsticScaleFactor);
