// The example pair for subjects.
#include "core/examples/SubjectExample.h"

#include <string>

#include "core/SubjectExt.h"
#include "platform/engine/Log.h"

namespace NuvraGameKit::Examples {

void Emitter::Start() { StartCoroutine(Count()); }

Engine::Routine Emitter::Count() {
    while (true) {
        // Submitting before the wait makes the first count immediate: the initial 0 becomes 1.
        Test.Submit(Test.Value() + 1);
        co_await Engine::WaitForSeconds(1.0);
    }
}

void Receiver::Start() {
    if (!Emitter) {
        Engine::Log::Error("Receiver on '" + gameObject().Name() + "' has no Emitter; set it in the scene");
        return;
    }
    // Subscribe replays the current value before it returns, so one line is logged at once: 0 if
    // the Emitter has not counted yet, otherwise its latest count.
    Extensions::SubjectExt::DisposeOnDestroy(
        Emitter->Test.Subscribe([](int value) { Engine::Log::Info(std::to_string(value)); }), *this);
}

} // namespace NuvraGameKit::Examples
