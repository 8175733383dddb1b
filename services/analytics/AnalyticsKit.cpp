// Background sends of analytics events.
#include "services/analytics/AnalyticsKit.h"

#include "platform/analytics/AnalyticsClient.h"
#include "services/analytics/FirebaseKit.h"

namespace NuvraGameKit::Analytics {

namespace {

using Firebase::FirebaseKit;

// Sends each event from a coroutine that first waits for the Firebase kit and its initialization,
// then hands the name and any parameters to the shared client. Both LogEvent overloads lead here
// and return without waiting. The arguments are taken by value because the coroutine can outlive
// the caller's own strings and pointers.
Engine::Task<void> Send(std::string name, std::shared_ptr<const ParameterList> parameters) {
    // Without the kit there is no client to wait for; the event stays pending until one exists.
    FirebaseKit* kit = co_await FirebaseKit::AwaitInstance();
    co_await kit->WaitInitialization();
    // Null marks a plain event; an empty list is not null and takes the longer path with no
    // parameters.
    if (!parameters) {
        // The flag is read when the event goes out, not when LogEvent was called.
        if (AnalyticsKit::DebugLogEnabled) Engine::Log::Info("Firebase Analytics - Event: " + name);
        Engine::Analytics::Client::Shared().LogEvent(name);
        co_return;
    }
    if (AnalyticsKit::DebugLogEnabled)
        Engine::Log::Info("Firebase Analytics - Event: " + name +
                          ", Parameters: std::vector<AnalyticsParameter>");
    std::vector<Engine::Analytics::Parameter> out;
    for (const auto& p : *parameters) {
        if (!p) continue;
        // The three value types are final and unrelated, so at most one cast succeeds; a parameter
        // of another type would be left out silently.
        if (auto* s = dynamic_cast<const AnalyticsParameter::String*>(p.get()))
            out.push_back({s->Name(), s->Value()});
        else if (auto* d = dynamic_cast<const AnalyticsParameter::Double*>(p.get()))
            out.push_back({d->Name(), d->Value()});
        else if (auto* l = dynamic_cast<const AnalyticsParameter::Long*>(p.get()))
            out.push_back({l->Name(), l->Value()});
    }
    Engine::Analytics::Client::Shared().LogEvent(name, out);
}

} // namespace

// The returned task is dropped, so the caller never learns whether or when the event was sent.
void AnalyticsKit::LogEvent(const std::string& name) { Send(name, nullptr); }

void AnalyticsKit::LogEvent(const std::string& name, std::shared_ptr<const ParameterList> parameters) {
    // Only the pointer is handed on, so a change the caller makes to the list before sending would
    // show up in the event.
    Send(name, std::move(parameters));
}

void AnalyticsExample::Start() {
    // The handlers call static methods and capture nothing, so they do not depend on this
    // component staying alive.
    if (Engine::Button* b = testAnalyticsEventButton.Get()) b->onClick.Add([] { TestAnalyticsEvent(); });
    if (Engine::Button* b = testAnalyticsEventWithParametersButton.Get())
        b->onClick.Add([] { TestAnalyticsEventWithParameters(); });
}

void AnalyticsExample::TestAnalyticsEvent() { AnalyticsKit::LogEvent("test_event_name"); }

void AnalyticsExample::TestAnalyticsEventWithParameters() {
    auto parameters = std::make_shared<ParameterList>(ParameterList{
        std::make_shared<AnalyticsParameter::String>("test_string_parameter", "test_value"),
        std::make_shared<AnalyticsParameter::Long>("test_long_parameter", 1000),
        std::make_shared<AnalyticsParameter::Double>("test_double_parameter", 10.5),
    });
    AnalyticsKit::LogEvent("test_event_name", parameters);
}

} // namespace NuvraGameKit::Analytics
