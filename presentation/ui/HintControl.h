// The toolbar's hint: points the arrow at the next move of a shortest win, or, when the order
// can no longer be finished, says so and offers a restart.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "board/BoardHistory.h"
#include "board/SwipeDirection.h"

#include "core/Subject.h"
#include "game/GameState.h"
#include "platform/engine/Engine.h"
#include "platform/engine/UI.h"

// Names by which a playtest answers the card that offers the coins video for a hint.
inline constexpr const char* BUTTON_HINT_VIDEO_WATCH = "hint_video_watch";
inline constexpr const char* BUTTON_HINT_VIDEO_NOT_NOW = "hint_video_not_now";

class HintControl : public Engine::Component {
public:
    // The card that asks before the coins video plays for a hint the coins don't cover.
    struct VideoCard {
        Engine::GameObject* layer = nullptr;
        Engine::Button* watch = nullptr;
        Engine::Button* notNow = nullptr;
        Engine::Text* words = nullptr;  // what the video gives, filled in as it opens
    };
    void Wire(Engine::Button* hintButton, Engine::GameObject* stuckPanel, Engine::Button* restartButton,
              const VideoCard& card) {
        _hintButton = hintButton;
        _stuckPanel = stuckPanel;
        _restartButton = restartButton;
        _cardLayer = card.layer;
        _watch = card.watch;
        _notNow = card.notNow;
        _cardWords = card.words;
    }
    void Start() override;
    void OnDestroy() override;

    // What the last press found, for tests and the trace. TOO_FEW_COINS: a paid hint was due
    // and the coins didn't cover it (the card offering the coins video shows when one is loaded).
    enum class Answer { NONE, ARROW, STUCK, NOTHING_FOUND, TOO_FEW_COINS };
    Answer LastAnswer() const { return _lastAnswer; }
    // The block the last arrow pointed at (its own position, world x and z).
    Engine::Vector2 LastHintBlock() const { return _lastBlock; }

    void ShowHint();
    // Arrows paid for in this level; the first is free, each further one costs HintCoinCost. An
    // arrow shown again for the same board is not paid again.
    int HintsShown() const { return _hintsShown; }
    // The coins a new hint costs now: 0 for the first of the level.
    int NextHintCost() const;
    bool VideoCardShown() const;
    // True when the next press may bring up the card: the next hint costs more than the coins held
    // and a coins video is loaded.
    bool VideoCardMayShow() const;
    void CloseVideoCard();
    void Update() override;

private:
    // The hint for a board, kept so that asking again before the board changes shows it again.
    struct ShownHint {
        BoardSnapshot board;
        int tutorialStep;
        Engine::Vector2 block;
        SwipeDirection direction;
    };
    void UpdateCaption();
    void PointAt(const ShownHint& shown);
    void WatchVideoForHint();
    Engine::Ref<Engine::GameObject> _cardLayer;
    Engine::Ref<Engine::Button> _watch;
    Engine::Ref<Engine::Button> _notNow;
    Engine::Ref<Engine::Text> _cardWords;
    std::vector<ShownHint> _paid;  // every hint paid for in this level, by board
    // What the caption shows: the price (0 for free) and whether the coins fall short.
    std::optional<std::pair<int, bool>> _captionShown;
    bool _videoPaid = false;  // a rewarded video paid for the next hint
    Engine::Ref<Engine::Button> _hintButton;
    Engine::Ref<Engine::GameObject> _stuckPanel;
    Engine::Ref<Engine::Button> _restartButton;
    std::shared_ptr<NuvraGameKit::Core::Observer<GameState>> _gameStateObserver;
    Answer _lastAnswer = Answer::NONE;
    Engine::Vector2 _lastBlock;
    int _hintsShown = 0;
};

// The completed screen's rating: the moves made against the level's par, and three stars at
// par, fewer above it.
class LevelResult : public Engine::Component {
public:
    void Wire(Engine::Text* movesText, std::vector<Engine::Image*> stars) {
        _movesText = movesText;
        _stars.clear();
        for (auto* s : stars) _stars.emplace_back(s);
    }
    // Stars for `moves` made against `par`: 3 at par or below, 2 within half as many again, else 1.
    static int StarsFor(int moves, int par);
    // Raised when the completed screen shows its rating: the moves, the par (when the level
    // states one) and the stars.
    static inline Engine::Event<int, std::optional<int>, int> OnShown;

    void Start() override;
    void OnDestroy() override;
    int Stars() const { return _shownStars; }

private:
    void Show();
    Engine::Ref<Engine::Text> _movesText;
    std::vector<Engine::Ref<Engine::Image>> _stars;
    std::shared_ptr<NuvraGameKit::Core::Observer<GameState>> _gameStateObserver;
    int _shownStars = 0;
};
