// The launch counter over the shared preferences store.
#include "core/GameKitCore.h"

#include "platform/prefs/PrefsStore.h"

namespace NuvraGameKit::Core {

int32_t GameKitCore::GetAppLaunches() const { return Engine::Prefs::Store::Shared().GetInt(APP_LAUNCHES); }

void GameKitCore::Start() { IncrementAppLaunches(); }

void GameKitCore::IncrementAppLaunches() {
    auto& store = Engine::Prefs::Store::Shared();
    store.SetInt(APP_LAUNCHES, GetAppLaunches() + 1);
    store.Save();
}

} // namespace NuvraGameKit::Core
