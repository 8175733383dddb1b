// The launch routine of the app-tracking front: on a platform without the prompt, asking on
// launch only lets one frame pass.
#include "services/tracking/AppTrackingTrasparencyKit.h"

namespace NuvraGameKit::AppTrackingTrasparency {

void AppTrackingTrasparencyKit::Start() { StartCoroutine(LaunchRoutine()); }

Engine::Routine AppTrackingTrasparencyKit::LaunchRoutine() {
    if (AskPermissionOnLaunch) {
        co_await Engine::NextFrame();
        AskPermission();
    }
    _launchDone = true;
}

} // namespace NuvraGameKit::AppTrackingTrasparency
