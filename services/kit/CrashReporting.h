// The crash-reporting side of the kit: on start, once the analytics client is ready, it sends
// the crash records that earlier runs left in the crash log (the crash handler writes them).
#pragma once

#include "core/SingletonComponent.h"
#include "platform/engine/Engine.h"

namespace NuvraGameKit {

class CrashReporting : public Core::SingletonComponent<CrashReporting> {
public:
    void Start() override;
    // True once the earlier runs' crashes were sent (or there were none).
    bool Sent() const { return _sent; }

private:
    Engine::Task<void> SendPreviousCrashes();
    bool _sent = false;
};

} // namespace NuvraGameKit
