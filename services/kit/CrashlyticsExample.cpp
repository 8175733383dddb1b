// The crash-report test button.
#include "services/kit/CrashlyticsExample.h"

#include <stdexcept>

#include "platform/analytics/AnalyticsClient.h"

namespace NuvraGameKit::Examples {

// Start hooks the button, when one is wired, to the static ExecuteCrash, so the listener holds no
// pointer to this component.
void CrashlyticsExample::Start() {
    if (Engine::Button* button = testCrashlyticsButton.Get()) button->onClick.Add([] { ExecuteCrash(); });
}

void CrashlyticsExample::ExecuteCrash() {
    // Has to precede the throw, which leaves the function.
    Engine::Analytics::Client::Shared().SetLogLevel(Engine::Analytics::LogLevel::Debug);
    throw std::runtime_error(TEST_MESSAGE);
}

} // namespace NuvraGameKit::Examples
