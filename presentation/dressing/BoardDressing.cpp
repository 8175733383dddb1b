// Layout of the board dressing and the photo's order caption.
#include "presentation/dressing/BoardDressing.h"

#include <string>

#include "game/DailyOrder.h"
#include "game/Dependencies.h"
#include "game/GameManager.h"

namespace {

// The centre of a board of width x height cells in its own coordinates.
Engine::Vector3 BoardCentre(int width, int height) {
    return {static_cast<float>(width) * 0.5f - 0.5f, 0, static_cast<float>(height) * 0.5f - 0.5f};
}

} // namespace

// ---- BoardBottom -----------------------------------------------------------------------------------

void BoardBottom::Setup(int width, int height, Engine::Color color) {
    transform().SetLocalScale({static_cast<float>(width) + 0.05f, 1, static_cast<float>(height) + 0.05f});
    transform().SetLocalPosition(BoardCentre(width, height));
    if (!_sprite) {
        Engine::Log::Error("BoardBottom: no underlay sprite; wire one before Setup to colour it");
        return;
    }
    _sprite->color = color;
}

// ---- BoardShadow -----------------------------------------------------------------------------------

void BoardShadow::Setup(int width) {
    transform().SetLocalPosition({static_cast<float>(width) * 0.5f - 0.5f, 0, 0});
    if (!_shadow || !_spriteRenderer) {
        Engine::Log::Error("BoardShadow: no shadow strip; wire the strip and its sprite before Setup");
        return;
    }
    _shadow->transform().SetLocalScale({static_cast<float>(width) + 0.1f, 1, 1});
    // Half the strip's height below the first row's centre line, and half a cell more, puts the
    // strip's upper edge on the board's lower edge.
    float s = _spriteRenderer->size.y;
    _shadow->transform().SetLocalPosition({0, 0, -(s * 0.5f + 0.5f)});
}

// ---- BoardPhoto ------------------------------------------------------------------------------------

void BoardPhoto::Wire(const Parts& parts) {
    _canvas = parts.canvas;
    _levelText = parts.levelText;
    _bottomSprite = parts.bottomSprite;
    _borderSprite = parts.borderSprite;
    _bottom = parts.bottom;
    _border = parts.border;
}

void BoardPhoto::Setup(int width, int height) {
    if (!_canvas || !_bottomSprite || !_borderSprite || !_bottom || !_border) {
        Engine::Log::Error("BoardPhoto: missing frame, caption strip or caption layer; wire all parts before Setup");
        return;
    }
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    _border->transform().SetLocalScale({w + 0.1f, 1, h + 0.1f});
    transform().SetLocalPosition(BoardCentre(width, height));
    _bottom->transform().SetLocalScale({w + 0.1f, 1, 1});

    // The strip hangs from the frame's lower edge: half the strip's height plus half the frame's
    // drawn height below the photo's centre.
    const float a = _bottomSprite->size.y;
    const float b = _borderSprite->size.y;
    const float c = _border->transform().LocalScale().z;
    const Engine::Vector3 bottomPosition{0, 0, -(a * 0.5f + b * c * 0.5f)};
    _bottom->transform().SetLocalPosition(bottomPosition);
    _canvas->transform().SetLocalPosition(bottomPosition + Engine::Vector3{0, 0, 0.2f});
}

void BoardPhoto::Start() {
    if (!Dependencies::Instance()) {
        Engine::Log::Error("BoardPhoto: no Dependencies in the loaded scenes; the caption stays empty");
        return;
    }
    // The state replays at once, so the caption is written here from the current level index.
    _gameStateObserver = Dependencies::GameManager().State().Subscribe([this](GameState s) { Bind(s); });
}

void BoardPhoto::OnDestroy() {
    if (_gameStateObserver) {
        _gameStateObserver->Dispose();
        _gameStateObserver = nullptr;
    }
}

void BoardPhoto::Bind(GameState) {
    if (_isInitialized) return;
    _isInitialized = true;
    if (!_levelText) return;
    const int orderNumber = Dependencies::GameManager().CurrentLevelIndex().Value() + 1;
    _levelText->text = DailyOrder::Active() ? "Daily " + DateText(DailyOrder::Date())
                                            : Dependencies::GameSettings().LevelTextPrefix + std::to_string(orderNumber);
}
