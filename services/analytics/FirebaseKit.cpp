// The client's dependency check and the waits on it.
#include "services/analytics/FirebaseKit.h"

#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"

namespace NuvraGameKit::Firebase {

using Engine::Analytics::CheckResult;
using Engine::Analytics::Client;
using Engine::Analytics::DependencyStatus;

void FirebaseKit::SingletonAwake() { Initialize(); }

void FirebaseKit::Initialize() {
    // The check's worker may finish after the runtime has gone; the handle then drops the post.
    Engine::MainThreadHandle mainThread = runtime().MainThread();
    Engine::Ref<FirebaseKit> self(this);
    try {
        // The check may complete on a worker thread; its continuation runs on the main thread.
        Client::Shared().CheckDependenciesAsync([self, mainThread](const CheckResult& result) {
            mainThread.Post([self, result] {
                if (FirebaseKit* kit = self.Get()) kit->OnChecked(result);
            });
        });
    } catch (const std::exception&) {
        error = true;
        Engine::Log::Error("Could not resolve all Firebase dependencies");
    }
}

void FirebaseKit::OnChecked(const CheckResult& result) {
    if (result.Error) {
        error = true;
        Engine::Log::Error("Could not resolve all Firebase dependencies");
        return;
    }
    if (result.Status != DependencyStatus::Available) {
        error = true;
        Engine::Log::Error("Could not resolve all Firebase dependencies: " +
                           std::string(Engine::Analytics::DependencyStatusName(result.Status)));
        return;
    }
    try {
        app = Client::Shared().DefaultApp();
    } catch (const std::exception&) {
        error = true;
        Engine::Log::Error("Could not resolve all Firebase dependencies");
    }
}

Engine::Task<void> FirebaseKit::WaitInitialization() {
    // The loop checks the live instance each frame; a destroyed kit leaves the wait pending.
    Engine::Ref<FirebaseKit> self(this);
    while (!(self && self->IsReady())) co_await Engine::Yield();
}

Engine::Task<std::shared_ptr<const Engine::Analytics::App>> FirebaseKit::GetAppAsync() {
    Engine::Ref<FirebaseKit> self(this);
    while (!(self && self->IsReady())) co_await Engine::Yield();
    co_return self->app;
}

} // namespace NuvraGameKit::Firebase
