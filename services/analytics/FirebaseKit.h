// Starts the analytics client once: runs its dependency check, keeps its app object when the
// check succeeds, and lets others wait until the client is ready.
#pragma once

#include <memory>

#include "core/SingletonComponent.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/engine/Task.h"

namespace NuvraGameKit::Firebase {

class FirebaseKit : public Core::SingletonComponent<FirebaseKit> {
public:
    // Ready once the app object is set and no error was seen; a failed check never recovers.
    bool IsReady() const { return app != nullptr && !error; }
    bool HasFailed() const { return error; }

    Engine::Task<std::shared_ptr<const Engine::Analytics::App>> GetAppAsync();
    Engine::Task<void> WaitInitialization();

protected:
    void SingletonAwake() override;

private:
    void Initialize();
    void OnChecked(const Engine::Analytics::CheckResult& result);

    std::shared_ptr<const Engine::Analytics::App> app;
    bool error = false;
};

} // namespace NuvraGameKit::Firebase
