// The reached levels and their stars.
#include "presentation/ui/LevelScreen.h"

#include <algorithm>

#include "game/Dependencies.h"
#include "game/GameManager.h"
#include "game/SceneUtils.h"
#include "presentation/ui/PlayerProgress.h"
#include "presentation/ui/UiParts.h"

using namespace UiParts;

namespace {
constexpr int COLUMNS = 5;
constexpr float CELL_WIDTH = 176;
constexpr float CELL_HEIGHT = 196;
const Engine::Color STAR_DIM{1.0f, 0.97f, 0.90f, 0.3f};
} // namespace

void LevelScreen::Start() {
    if (auto* close = _close.Get()) {
        Engine::Ref<LevelScreen> self(this);
        close->onClick.Add([self] {
            if (self) self->Close();
        });
    }
    if (auto* play = _play.Get()) {
        Engine::Ref<LevelScreen> self(this);
        play->onClick.Add([self] {
            GameManager& gm = Dependencies::GameManager();
            // At the frontier and in play already: the screen just closes over the level.
            bool inPlay = gm.IsWaitingInput() || gm.State().Value() == GameState::MOVING;
            if (!gm.IsReplay() && gm.PlayedLevel() == gm.SavedLevel() && inPlay) {
                if (self) self->Close();
                return;
            }
            gm.PlayFrontier();
        });
    }
    Close();
}

int LevelScreen::ListedLevels() {
    int total = SceneUtils::GetTotalLevelCount();
    int current = Dependencies::GameManager().CurrentLevelIndex().Value();
    return std::clamp(PlayerProgress::LevelReached(current) + 1, 1, std::max(1, total));
}

void LevelScreen::Open() {
    Engine::GameObject* parent = _buttonsParent.Get();
    if (!parent) return;
    for (Engine::GameObject* child : std::vector(parent->transform().Children())) runtime().Destroy(child);
    int count = ListedLevels();
    std::string stars;
    for (int i = 0; i < count; ++i) {
        AddLevelButton(i);
        stars += " " + std::to_string(PlayerProgress::BestStars(i));
    }
    Engine::Log::Info("Level screen: " + std::to_string(count) + " orders reached, best stars" + stars);
    if (Engine::GameObject* layer = _layer.Get()) layer->SetActive(true);
}

void LevelScreen::Close() {
    if (Engine::GameObject* layer = _layer.Get()) layer->SetActive(false);
}

bool LevelScreen::IsOpen() const {
    Engine::GameObject* layer = _layer.Get();
    return layer && layer->ActiveSelf();
}

void LevelScreen::AddLevelButton(int index) {
    Engine::Runtime& r = runtime();
    Engine::GameObject* parent = _buttonsParent.Get();
    int col = index % COLUMNS;
    int row = index / COLUMNS;
    Engine::Vector2 at{CELL_WIDTH * 0.5f + static_cast<float>(col) * CELL_WIDTH, -CELL_HEIGHT * 0.5f - static_cast<float>(row) * CELL_HEIGHT};
    bool current = index == Dependencies::GameManager().CurrentLevelIndex().Value();
    Engine::Button* button = MakeButton(r, parent, BUTTON_LEVEL_PREFIX + std::to_string(index + 1), "", {0, 1},
                                        {CELL_WIDTH - 16, CELL_HEIGHT - 16}, at, current ? SALMON : Engine::Color{0.55f, 0.40f, 0.30f, 1});
    Engine::GameObject* number = Box(r, &button->gameObject(), "Number", {0.5f, 1}, {150, 90}, {0, -60});
    Label(r, number, std::to_string(index + 1), 58, CREAM);
    int stars = PlayerProgress::BestStars(index);
    for (int s = 0; s < 3; ++s) {
        Engine::GameObject* star = Box(r, &button->gameObject(), "Star", {0.5f, 0}, {44, 44},
                                       {static_cast<float>(s - 1) * 46.0f, 42.0f + (s == 1 ? 6.0f : 0.0f)});
        Fill(star, s < stars ? Engine::Color::White() : STAR_DIM, "star");
    }
    button->onClick.Add([index] { Dependencies::GameManager().ReplayLevel(index); });
}

LevelScreen* BuildLevelScreen(Engine::Runtime& r) {
    Layer layer = MakeLayer(r, "LevelScreen", 15);
    Engine::GameObject* card = Card(r, layer, "Your orders", "Play any order you have reached again", {960, 1600});
    Engine::Button* close = MakeButton(r, card, BUTTON_LEVELS_CLOSE, "", {1, 1}, {100, 100}, {-70, -70},
                                       {0.55f, 0.32f, 0.26f, 1}, "icon_close");
    Engine::GameObject* buttons = Box(r, card, "Levels", {0.5f, 1}, {CELL_WIDTH * COLUMNS, 1200}, {0, -940});
    Engine::Button* play = MakeButton(r, card, BUTTON_LEVELS_PLAY, "Play", {0.5f, 0}, {460, 130}, {0, 110}, SALMON,
                                      "icon_next");
    auto* screen = layer.root->AddComponent<LevelScreen>();
    screen->Wire(layer.root, buttons, close, play);
    return screen;
}
