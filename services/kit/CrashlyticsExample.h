// The kit's test screen for crash reporting: its one button raises an error nothing catches,
// which ends the game through the crash handler with a crash record.
#pragma once

#include "platform/engine/Engine.h"
#include "platform/engine/UI.h"

namespace NuvraGameKit::Examples {

class CrashlyticsExample : public Engine::Component {
public:
    static constexpr const char* TEST_MESSAGE = "test exception please ignore";

    void Wire(Engine::Button* button) { testCrashlyticsButton = button; }
    void Start() override;
    // Sets the client's log level to debug, then throws.
    [[noreturn]] static void ExecuteCrash();

    Engine::Ref<Engine::Button> testCrashlyticsButton;
};

} // namespace NuvraGameKit::Examples
