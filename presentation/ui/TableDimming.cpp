// A dark quad over the whole view, shown while the completed screen is.
#include "presentation/ui/TableDimming.h"

#include "game/Dependencies.h"
#include "game/GameManager.h"

void TableDimming::Start() {
    _gameStateObserver = Dependencies::GameManager().State().Subscribe([this](GameState s) {
        if (Engine::SpriteRenderer* shade = _shade.Get()) shade->gameObject().SetActive(s == GameState::LEVEL_COMPLETED);
    });
}

void TableDimming::LateUpdate() {
    Engine::SpriteRenderer* shade = _shade.Get();
    Engine::Camera* camera = Engine::Camera::Main();
    if (!shade || !camera || !shade->gameObject().ActiveSelf()) return;
    Engine::Vector3 p = camera->transform().Position();
    shade->transform().SetPosition({p.x, 2.5f, p.z});
}

void TableDimming::OnDestroy() {
    if (_gameStateObserver) _gameStateObserver->Dispose();
    _gameStateObserver = nullptr;
}

bool TableDimming::Shown() const {
    Engine::SpriteRenderer* shade = _shade.Get();
    return shade && shade->gameObject().ActiveSelf();
}

TableDimming* AddTableDimming(Engine::Runtime& r) {
    Engine::GameObject* root = r.CreateObject("TableDimming");
    Engine::GameObject* quad = r.CreateObject("Shade", root);
    auto* shade = quad->AddComponent<Engine::SpriteRenderer>();
    shade->color = {0.08f, 0.05f, 0.04f, TableDimming::ALPHA};
    shade->size = {400, 400};  // world units: past the edges of any framing
    shade->sortingOrder = 1000;  // over every piece, under the bursts and the screen layers
    quad->SetActive(false);
    auto* dimming = root->AddComponent<TableDimming>();
    dimming->Wire(shade);
    return dimming;
}
