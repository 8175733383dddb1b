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

void HintControl::Start() {
    if (auto* hint = _hintButton.Get()) {
        Engine::Ref<HintControl> self(this);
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
    if (auto* panel = _stuckPanel.Get()) panel->SetActive(false);
    // A swipe, a win or a give-up takes the message away.
    _gameStateObserver = Dependencies::GameManager().State().Subscribe([this](GameState s) {
        if (s != GameState::WAITING_INPUT) {
            if (auto* panel = _stuckPanel.Get()) panel->SetActive(false);
        }
    });
}

void HintControl::OnDestroy() {
    if (_gameStateObserver) _gameStateObserver->Dispose();
    _gameStateObserver = nullptr;
}

void HintControl::ShowHint() {
    GameManager& gm = Dependencies::GameManager();
    GridManager* grid = FindLevelGrid();
    if (!grid || !gm.IsWaitingInput()) return;
    Hint hint = AdviseNextMove(*grid, gm.MovesCount());
    switch (hint.kind) {
        case Hint::Kind::MOVE: {
            // The first arrow of a level is free; the coins pay for the others.
            int cost = _hintsShown == 0 ? 0 : Dependencies::GameSettings().HintCoinCost;
            if (cost > 0 && !gm.SpendCoins(cost)) {
                _lastAnswer = Answer::TOO_FEW_COINS;
                bool offered = CoinOffer::WatchForCoins();
                Engine::Log::Info(std::string("Hint: ") + std::to_string(cost) + " coins needed" +
                                  (offered ? ", showing the coins video" : ", and no coins video is loaded"));
                break;
            }
            ++_hintsShown;
            grid->ShowHint(hint.block, hint.direction);
            _lastAnswer = Answer::ARROW;
            _lastBlock = hint.block;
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

void HintControl::Update() { UpdateCaption(); }

// "Hint" while free, then its price, or "Hint: ad" when the coins are short and a video waits.
void HintControl::UpdateCaption() {
    Engine::Button* button = _hintButton.Get();
    Engine::Text* caption = button ? button->gameObject().GetComponentInChildren<Engine::Text>() : nullptr;
    if (!caption || !Dependencies::Instance()) return;
    int cost = _hintsShown == 0 ? 0 : Dependencies::GameSettings().HintCoinCost;
    std::string text = "Hint";
    if (cost > 0) {
        AdsManager* ads = AdsManager::Instance();
        bool short_ = Dependencies::GameManager().Coins().Value() < cost;
        text = short_ && ads && ads->CanShowRewardedVideo() ? "Hint: ad" : "Hint " + std::to_string(cost);
    }
    if (caption->text == text) return;
    caption->text = text;
    // A longer caption takes the icon's room too, at a smaller size, so it stays inside the button.
    const bool plain = text == "Hint";
    const float height = button->gameObject().GetComponent<Engine::RectTransform>()->SizeDelta().y;
    for (Engine::GameObject* child : button->gameObject().transform().Children())
        if (child->Name() == "Icon" && child->ActiveSelf() != plain) child->SetActive(plain);
    auto* rect = caption->gameObject().GetComponent<Engine::RectTransform>();
    if (plain) {
        rect->Stretch(height * 0.8f, 0, height * 0.15f, 0);
        caption->fontSize = height * 0.34f;
    } else {
        rect->Stretch(height * 0.15f, 0, height * 0.15f, 0);
        caption->fontSize = height * 0.28f;
    }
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
    // The level index has already moved on to the next level.
    if (DailyOrder::Active()) {
        DailyOrder::RecordWin(_shownStars);
    } else {
        int next = Dependencies::GameManager().CurrentLevelIndex().Value();
        PlayerProgress::RecordStars(next - 1, _shownStars);
        PlayerProgress::MarkReached(next);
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
