// Sending the previous runs' crashes once the analytics client is ready.
#include "services/kit/CrashReporting.h"

#include "platform/analytics/CrashLog.h"
#include "services/analytics/FirebaseKit.h"

namespace NuvraGameKit {

void CrashReporting::Start() { SendPreviousCrashes(); }

Engine::Task<void> CrashReporting::SendPreviousCrashes() {
    Engine::Ref<CrashReporting> self(this);
    Firebase::FirebaseKit* kit = co_await Firebase::FirebaseKit::AwaitInstance();
    co_await kit->WaitInitialization();
    if (!self) co_return;
    Engine::Analytics::SendPendingCrashes(Engine::Analytics::Client::Shared(), Engine::Application::persistentDataPath());
    self->_sent = true;
}

} // namespace NuvraGameKit
