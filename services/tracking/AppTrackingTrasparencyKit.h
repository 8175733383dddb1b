// The kit's front for the system's app-tracking permission prompt. The prompt exists only on
// iOS; on Android and the desktop the kit reports it as unsupported and never asks.
#pragma once

#include "core/SingletonComponent.h"
#include "platform/engine/Engine.h"

namespace NuvraGameKit::AppTrackingTrasparency {

using AppTrackingTrasparencyResolved = Engine::Event<>;

class AppTrackingTrasparencyKit : public Core::SingletonComponent<AppTrackingTrasparencyKit> {
public:
    // Raised when the question is resolved; never on a platform without the prompt.
    AppTrackingTrasparencyResolved OnAppTrackingTrasparencyResolved;
    // Whether the launch routine asks; set in the scene.
    bool AskPermissionOnLaunch = true;

    // All false where there is no prompt, which covers every platform this game ships on.
    bool IsAppTrackingTrasparencySupported() const { return false; }
    bool IsAppTrackingTrasparencyPermissionGranted() const { return false; }
    bool IsAppTrackingTrasparencyPermissionAlreadyAsked() const { return false; }
    // There is nothing to ask without the prompt.
    void AskPermission() {}

    void Start() override;
    // True once the launch routine has run to its end.
    bool LaunchRoutineDone() const { return _launchDone; }

private:
    Engine::Routine LaunchRoutine();
    bool _launchDone = false;
};

} // namespace NuvraGameKit::AppTrackingTrasparency
