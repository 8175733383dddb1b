// The connectivity watch: when the device goes offline an offline pop-up covers everything and
// game time stops; back online it closes by itself (auto-close) or by its retry button. The card
// holds its own stop reason of the runtime's game time, so closing it lets time run only when
// nothing else (a full-screen ad, the app's pause) still holds it.
//
// Contract, beyond the plain watch:
// - Reachability lost again while a pop-up still waits for retry keeps that pop-up as the one
//   tracked (no second card is stacked on it), so a retry or an auto-close always removes what
//   is on screen.
// - Without a template the loss is reported as an error line and game time keeps running:
//   stopping the game with nothing on screen to bring it back would stop it for good.
// - A tracked pop-up that something else destroyed is shown again while offline, and game time
//   is given back when online, so time is never left stopped without a pop-up.
#pragma once

#include "core/Option.h"
#include "core/SingletonComponent.h"
#include "platform/engine/Engine.h"
#include "platform/engine/UI.h"

namespace NuvraGameKit::Offline {

class OfflineKit : public Core::SingletonComponent<OfflineKit> {
public:
    // The scene's values: the pop-up to create and whether it closes by itself.
    void Configure(Engine::ObjectTemplate offlinePopupTemplate, bool autoClose) {
        _offlinePopupTemplate = std::move(offlinePopupTemplate);
        _autoClose = autoClose;
    }

    // True exactly when the last check saw the device reachable (false before the first check).
    bool IsConnected() const { return _lastConnectionValue == true; }
    // When a pop-up is tracked and the device is connected: removes it and lets game time run.
    void ClosePopUp();
    // The pop-up now tracked, or null.
    Engine::GameObject* PopUp() const { return _popUp.Get(); }
    bool AutoClose() const { return _autoClose; }

    void Start() override;
    void Update() override;

private:
    void ShowPopUp();
    void Close();

    Engine::ObjectTemplate _offlinePopupTemplate;
    bool _autoClose = false;
    Core::Option<bool> _lastConnectionValue;
    Engine::Ref<Engine::GameObject> _popUp;
};

// Wires the pop-up's retry button to OfflineKit.ClosePopUp on its first frame.
class OfflinePopUp : public Engine::Component {
public:
    void Wire(Engine::Button* retry) { _retry = retry; }
    void Start() override;

private:
    Engine::Ref<Engine::Button> _retry;
};

// Raises its object's screen layer above every other layer, hidden ones included, on its first
// frame, and again after each scene load, whose new layers could otherwise cover it.
class OfflineController : public Engine::Component {
public:
    void Start() override;
    void OnDestroy() override;

private:
    void Raise();
    int _sceneLoaded = 0;
};

} // namespace NuvraGameKit::Offline
