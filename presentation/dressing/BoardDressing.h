// The dressing of a board of tiles: a coloured underlay, a shadow strip along its lower edge, and
// the photograph frame with the order caption that marks the target board.
//
// Sections: the three components - the factories that build them under a board.
//
// Contract: each dressing lies under the board's object and is placed relative to it (local
// positions and scales), for a board whose cells sit at whole x from 0 to width - 1 and whole z
// from 0 to height - 1. Setup lays a dressing out for a board size; it is called when the level
// is built, never while it is played. At run time only the photo's caption changes, once.
#pragma once

#include <memory>

#include "core/Subject.h"
#include "game/GameState.h"
#include "platform/engine/Engine.h"
#include "platform/engine/UI.h"

// ---- The components ------------------------------------------------------------------------------

// An underlay a little larger than the board, tinted with the board's colour. Lives on its own
// object, a child of the board.
class BoardBottom : public Engine::Component {
public:
    void Wire(Engine::SpriteRenderer* sprite) { _sprite = sprite; }
    void Setup(int width, int height, Engine::Color color);

private:
    Engine::Ref<Engine::SpriteRenderer> _sprite;
};

// A shadow strip whose upper edge touches the board's lower edge. The component's object is a
// child of the board; the strip is a child of that object.
class BoardShadow : public Engine::Component {
public:
    void Wire(Engine::GameObject* shadow, Engine::SpriteRenderer* spriteRenderer) {
        _shadow = shadow;
        _spriteRenderer = spriteRenderer;
    }
    void Setup(int width);

private:
    Engine::Ref<Engine::GameObject> _shadow;
    Engine::Ref<Engine::SpriteRenderer> _spriteRenderer;
};

// Frames the target board like a photograph of the order, with a caption strip below the frame.
// The caption is written from the level index on the first game-state notification after the
// photo's first frame, and stays as it is until the level scene goes away.
class BoardPhoto : public Engine::Component {
public:
    struct Parts {
        Engine::Canvas* canvas = nullptr;
        Engine::Text* levelText = nullptr;
        Engine::SpriteRenderer* bottomSprite = nullptr;
        Engine::SpriteRenderer* borderSprite = nullptr;
        Engine::GameObject* bottom = nullptr;
        Engine::GameObject* border = nullptr;
    };
    void Wire(const Parts& parts);
    void Setup(int width, int height);

    bool IsInitialized() const { return _isInitialized; }

    void Start() override;
    void OnDestroy() override;

private:
    void Bind(GameState state);

    Engine::Ref<Engine::Canvas> _canvas;
    Engine::Ref<Engine::Text> _levelText;
    Engine::Ref<Engine::SpriteRenderer> _bottomSprite;
    Engine::Ref<Engine::SpriteRenderer> _borderSprite;
    Engine::Ref<Engine::GameObject> _bottom;
    Engine::Ref<Engine::GameObject> _border;
    std::shared_ptr<NuvraGameKit::Core::Observer<GameState>> _gameStateObserver;
    bool _isInitialized = false;
};

// ---- Factories -------------------------------------------------------------------------------------
//
// Each builds its dressing as a new child of `board` with the sprites below, calls Setup for the
// board's size and returns the dressing's own object. They draw below the tiles (sorting order 0)
// and blocks (10): the shadow under the underlay under the frame under the caption strip; the
// caption text is a world layer above all sprites.

inline constexpr const char* BOARD_UNDERLAY_SPRITE = "board_underlay";
inline constexpr const char* BOARD_SHADOW_SPRITE = "board_shadow";
inline constexpr const char* PHOTO_FRAME_SPRITE = "photo_frame";
inline constexpr const char* PHOTO_CAPTION_SPRITE = "photo_caption";

inline constexpr int BOARD_SHADOW_SORTING_ORDER = -4;
inline constexpr int BOARD_UNDERLAY_SORTING_ORDER = -3;
inline constexpr int PHOTO_FRAME_SORTING_ORDER = -2;
inline constexpr int PHOTO_CAPTION_SORTING_ORDER = -1;

// Drawn heights (world units along z, before scaling) of the strips the factories make.
inline constexpr float BOARD_SHADOW_HEIGHT = 0.3f;
inline constexpr float PHOTO_CAPTION_HEIGHT = 0.7f;

Engine::GameObject* AddBoardBottom(Engine::Runtime& runtime, Engine::GameObject* board, int width, int height,
                                   Engine::Color color);
Engine::GameObject* AddBoardShadow(Engine::Runtime& runtime, Engine::GameObject* board, int width);
Engine::GameObject* AddBoardPhoto(Engine::Runtime& runtime, Engine::GameObject* board, int width, int height);
