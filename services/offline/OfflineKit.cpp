// The connectivity watch of every frame, the pop-up's retry and the raising of its layer.
#include "services/offline/OfflineKit.h"

#include <algorithm>

#include "core/UIExtensions.h"
#include "platform/engine/UI.h"
#include "platform/network/Reachability.h"

namespace NuvraGameKit::Offline {

using Engine::Network::NetworkReachability;
using Engine::Network::Reachability;

void OfflineKit::Start() {
    if (!_offlinePopupTemplate.IsValid())
        Engine::Log::Error("OfflineKit: the offline pop-up template is missing; going offline shows nothing");
}

void OfflineKit::Update() {
    bool connected = Reachability::Current() != NetworkReachability::NotReachable;
    bool changed = !(_lastConnectionValue == connected);
    if (!connected && changed) ShowPopUp();
    if (connected && changed && _popUp && _autoClose) Close();
    // Stored only when it changes: storing a value allocates, and this runs every frame.
    if (changed) _lastConnectionValue = connected;

    // A pop-up destroyed behind the kit's back must not leave the game stopped without one.
    if (runtime().IsTimeStoppedBy(Engine::TimeStop::OfflineCard) && !_popUp) {
        if (connected) {
            runtime().ResumeTime(Engine::TimeStop::OfflineCard);
        } else {
            ShowPopUp();
        }
    }
}

void OfflineKit::ShowPopUp() {
    if (_popUp) {
        // Still waiting for retry from the last loss: that card stays the one on screen.
        runtime().StopTime(Engine::TimeStop::OfflineCard);
        return;
    }
    if (!_offlinePopupTemplate.IsValid()) {
        Engine::Log::Error("OfflineKit: the device is offline and there is no pop-up template to show; game time keeps running");
        return;
    }
    Engine::GameObject* popUp = Engine::Instantiate(_offlinePopupTemplate, {0, 0, 0}, {0, 0, 0}, nullptr);
    if (!popUp) return;
    _popUp = popUp;
    runtime().StopTime(Engine::TimeStop::OfflineCard);
    runtime().DontDestroyOnLoad(popUp);
    Engine::Log::Info("OfflineKit: offline, game time stopped");
}

void OfflineKit::Close() {
    runtime().Destroy(_popUp.Get());
    // Only the card's own stop: a full-screen ad or the app's pause may still hold game time.
    runtime().ResumeTime(Engine::TimeStop::OfflineCard);
    _popUp.Reset();
    Engine::Log::Info("OfflineKit: back online, game time runs");
}

void OfflineKit::ClosePopUp() {
    if (_popUp && IsConnected()) Close();
}

void OfflinePopUp::Start() {
    Engine::Button* retry = _retry.Get();
    if (!retry) {
        Engine::Log::Error("OfflinePopUp: the pop-up '" + gameObject().Name() + "' has no retry button");
        return;
    }
    retry->onClick.Add([] {
        if (OfflineKit* kit = OfflineKit::Instance()) kit->ClosePopUp();
    });
}

void OfflineController::Start() {
    auto* layer = gameObject().GetComponent<Engine::Canvas>();
    if (!layer) {
        Engine::Log::Error("OfflineController: '" + gameObject().Name() + "' has no screen layer to raise above the others");
        return;
    }
    layer->sortingOrder = Extensions::UIExtensions::GetLargerSortOrderInScene(*this) + 1;
    Raise();
    _sceneLoaded = runtime().SceneLoaded().Add([this](const Engine::Scene&, Engine::LoadSceneMode) { Raise(); });
}

void OfflineController::OnDestroy() {
    if (_sceneLoaded != 0) runtime().SceneLoaded().Remove(_sceneLoaded);
}

void OfflineController::Raise() {
    auto* layer = gameObject().GetComponent<Engine::Canvas>();
    if (!layer) return;
    // Hidden layers count too: one that shows while the card is up (the banner strip appears
    // when its ad loads) must come up under the card's dim, not over it.
    int others = 0;
    for (Engine::Canvas* c : runtime().FindObjectsOfType<Engine::Canvas>(true)) {
        if (c != layer && c->IsRootLayer()) others = std::max(others, c->sortingOrder);
    }
    if (others >= layer->sortingOrder) layer->sortingOrder = others + 1;
}

} // namespace NuvraGameKit::Offline
