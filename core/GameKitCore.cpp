// The launch counter over the shared preferences store.
#include "core/GameKitCore.h"

#include <limits>

#include "platform/prefs/PrefsStore.h"

namespace NuvraGameKit::Core {

int32_t GameKitCore::GetAppLaunches() const { return Engine::Prefs::Store::Shared().GetInt(APP_LAUNCHES); }

void GameKitCore::Start() { IncrementAppLaunches(); }

void GameKitCore::IncrementAppLaunches() {
    auto& store = Engine::Prefs::Store::Shared();
    // The count stops at the largest 32-bit value instead of overflowing into a negative one.
    int32_t launches = GetAppLaunches();
    if (launches < std::numeric_limits<int32_t>::max()) ++launches;
    store.SetInt(APP_LAUNCHES, launches);
    store.Save();
}

} // namespace NuvraGameKit::Core
