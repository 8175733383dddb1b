// Hints and the completed screen's rating.
#include "presentation/ui/HintControl.h"

#include <algorithm>

#include "game/DailyOrder.h"
#include "ads/AdsManager.h"
#include "board/GridManager.h"
#include "board/HintAdvisor.h"
#include "game/Dependencies.h"
#include "game/GameManager.h"
#include "presentation/camera/CameraFraming.h"
#include "presentation/ui/CoinOffer.h"
#include "presentation/ui/GameUI.h"
#include "presentation/ui/PlayerProgress.h"
#include "presentation/ui/UiParts.h"

void HintControl::Start() {
    Engine::Ref<HintControl> self(this);
    if (auto* hint = _hintButton.Get()) {
        hint->onClick.Add([self] {
            if (self) self->ShowHint();
        });
    }
    if (auto* restart = _restartButton.Get()) {
        // In place when there is a swipe to take back; a board lost from the start loads again.
        restart->onClick.Add([] {
            GridManager* grid = FindLevelGrid();
            if (grid && grid->Restart()) return;
            if (UI* ui = Dependencies::UI()) ui->Retry();
        });
    }
    if (auto* watch = _watch.Get()) watch->onClick.Add([self] {
        if (self) self->WatchVideoForHint();
    });
    if (auto* notNow = _notNow.Get()) notNow->onClick.Add([self] {
        if (self) self->CloseVideoCard();
    });
    CloseVideoCard();
    if (auto* panel = _stuckPanel.Get()) panel->SetActive(false);
    // A swipe, a win or a give-up takes the message away.
    _gameStateObserver = Dependencies::GameManager().State().Subscribe([this](GameState s) {
        if (s != GameState::WAITING_INPUT) {
            if (auto* panel = _stuckPanel.Get()) panel->SetActive(false);
            if (s != GameState::MOVING) CloseVideoCard();
        }
    });
}

void HintControl::OnDestroy() {
    if (_gameStateObserver) _gameStateObserver->Dispose();
    _gameStateObserver = nullptr;
}

int HintControl::NextHintCost() const {
    return _hintsShown == 0 || _videoPaid ? 0 : Dependencies::GameSettings().HintCoinCost;
}

bool HintControl::VideoCardMayShow() const {
    if (!Dependencies::Instance()) return false;
    int cost = NextHintCost();
    AdsManager* ads = AdsManager::Instance();
    return cost > 0 && Dependencies::GameManager().Coins().Value() < cost && ads && ads->CanShowRewardedVideo();
}

bool HintControl::VideoCardShown() const {
    Engine::GameObject* layer = _cardLayer.Get();
    return layer && layer->ActiveSelf();
}

void HintControl::CloseVideoCard() {
    if (Engine::GameObject* layer = _cardLayer.Get(); layer && layer->ActiveSelf()) layer->SetActive(false);
}

void HintControl::PointAt(const ShownHint& shown) {
    if (GridManager* grid = FindLevelGrid()) grid->ShowHint(shown.block, shown.direction);
    _lastAnswer = Answer::ARROW;
    _lastBlock = shown.block;
}

void HintControl::ShowHint() {
    GameManager& gm = Dependencies::GameManager();
    GridManager* grid = FindLevelGrid();
    if (!grid || !grid->GameBoard() || !gm.IsWaitingInput()) return;
    const int step = std::min<int>(gm.MovesCount(), static_cast<int>(grid->TutorialSteps().size()));
    BoardSnapshot board = TakeSnapshot(*grid->GameBoard());
    // A hint already paid for this board (also one come back to by Undo): shown again, free.
    for (const ShownHint& paid : _paid) {
        if (paid.tutorialStep == step && paid.board == board) {
            PointAt(paid);
            Engine::Log::Info("Hint: shown again for the same board, no charge");
            return;
        }
    }
    Hint hint = AdviseNextMove(*grid, gm.MovesCount());
    switch (hint.kind) {
        case Hint::Kind::MOVE: {
            // The first arrow of a level is free; the coins pay for the others.
            int cost = NextHintCost();
            if (cost > 0 && !gm.SpendCoins(cost)) {
                _lastAnswer = Answer::TOO_FEW_COINS;
                // Ask before any video plays: the card says what it gives.
                AdsManager* ads = AdsManager::Instance();
                bool offered = ads && ads->CanShowRewardedVideo() && _cardLayer;
                if (offered) {
                    if (Engine::Text* words = _cardWords.Get())
                        words->text = "A short video gives " +
                                      std::to_string(Dependencies::GameSettings().RewardedVideoCoins) +
                                      " coins and shows this hint";
                    _cardLayer->SetActive(true);
                }
                Engine::Log::Info(std::string("Hint: ") + std::to_string(cost) + " coins needed" +
                                  (offered ? ", asking to watch the coins video" : ", and no coins video is loaded"));
                break;
            }
            ++_hintsShown;
            _paid.push_back(ShownHint{std::move(board), step, hint.block, hint.direction});
            PointAt(_paid.back());
            break;
        }
        case Hint::Kind::UNWINNABLE:
            if (auto* panel = _stuckPanel.Get()) panel->SetActive(true);
            _lastAnswer = Answer::STUCK;
            break;
        case Hint::Kind::WON:
        case Hint::Kind::NOT_FOUND:
            _lastAnswer = Answer::NOTHING_FOUND;
            Engine::Log::Info("Hint: no move found for this board");
            break;
    }
}

// The player accepted the card: the video plays, and a rewarded end pays its coins and then the
// hint that was asked for (free when the coins still fall short: the video was its price).
void HintControl::WatchVideoForHint() {
    CloseVideoCard();
    Engine::Ref<HintControl> self(this);
    bool shown = CoinOffer::WatchForCoins([self] {
        HintControl* control = self.Get();
        if (!control || !Dependencies::Instance() || !Dependencies::GameManager().IsWaitingInput()) return;
        control->_videoPaid = Dependencies::GameManager().Coins().Value() < control->NextHintCost();
        control->ShowHint();
        control->_videoPaid = false;
    });
    if (!shown) Engine::Log::Info("Hint: the coins video is no longer loaded");
}

void HintControl::Update() { UpdateCaption(); }

// The hint's icon stays; beside it "Free" for the level's first hint, then the price after a
// coin, in a warmer colour when the coins fall short (pressing then asks about the video).
void HintControl::UpdateCaption() {
    Engine::Button* button = _hintButton.Get();
    Engine::Text* caption = button ? button->gameObject().GetComponentInChildren<Engine::Text>() : nullptr;
    if (!caption || !Dependencies::Instance()) return;
    int cost = NextHintCost();
    bool short_ = cost > 0 && Dependencies::GameManager().Coins().Value() < cost;
    if (_captionShown == std::pair{cost, short_}) return;
    _captionShown = std::pair{cost, short_};
    caption->text = cost > 0 ? std::to_string(cost) : "Free";
    caption->color = short_ ? Engine::Color{1.0f, 0.78f, 0.62f, 1} : UiParts::CREAM;
    const float height = button->gameObject().GetComponent<Engine::RectTransform>()->SizeDelta().y;
    for (Engine::GameObject* child : button->gameObject().transform().Children())
        if (child->Name() == "Coin" && child->ActiveSelf() != (cost > 0)) child->SetActive(cost > 0);
    auto* rect = caption->gameObject().GetComponent<Engine::RectTransform>();
    // The price leaves room for the coin between the icon and the number.
    rect->Stretch(height * (cost > 0 ? 1.15f : 0.8f), 0, height * 0.12f, 0);
    caption->fontSize = height * 0.34f;
}

int LevelResult::StarsFor(int moves, int par) {
    if (par <= 0 || moves <= par) return 3;
    if (moves <= par + std::max(1, par / 2)) return 2;
    return 1;
}

void LevelResult::Start() {
    _gameStateObserver = Dependencies::GameManager().State().Subscribe([this](GameState s) {
        if (s == GameState::LEVEL_COMPLETED) Show();
    });
}

void LevelResult::OnDestroy() {
    if (_gameStateObserver) _gameStateObserver->Dispose();
    _gameStateObserver = nullptr;
}

void LevelResult::Show() {
    GridManager* grid = FindLevelGrid();
    // Swipes into a wall cost nothing against par, and taken-back swipes are gone.
    int moves = grid ? grid->BoardMoves() : Dependencies::GameManager().MovesCount();
    std::optional<int> par = grid ? grid->Par() : std::nullopt;
    _shownStars = par ? StarsFor(moves, *par) : 3;
    if (DailyOrder::Active()) {
        DailyOrder::RecordWin(_shownStars);  // the daily order keeps its stars by date
    } else {
        GameManager& gm = Dependencies::GameManager();
        PlayerProgress::RecordStars(gm.PlayedLevel(), _shownStars);
        // A replay leaves the frontier where it was; a level at the frontier moves it on.
        PlayerProgress::MarkReached(gm.SavedLevel());
    }
    if (Engine::Text* t = _movesText.Get()) {
        t->text = "Moves " + std::to_string(moves) + (par ? "  \xC2\xB7  Par " + std::to_string(*par) : std::string());
    }
    for (size_t i = 0; i < _stars.size(); ++i) {
        if (Engine::Image* star = _stars[i].Get()) {
            bool earned = static_cast<int>(i) < _shownStars;
            star->color = earned ? Engine::Color::White() : Engine::Color{0.35f, 0.3f, 0.28f, 0.45f};
        }
    }
    OnShown.Invoke(moves, par, _shownStars);
}
