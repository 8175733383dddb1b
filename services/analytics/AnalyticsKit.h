// Named analytics events with typed parameters, each sent once the analytics client is ready,
// and the game's three level events.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/UI.h"

namespace NuvraGameKit::Analytics {

class AnalyticsParameter {
public:
    virtual ~AnalyticsParameter() = default;
    const std::string& Name() const { return _name; }

    class String;
    class Long;
    class Double;

protected:
    explicit AnalyticsParameter(std::string name) : _name(std::move(name)) {}

private:
    std::string _name;
};

class AnalyticsParameter::String final : public AnalyticsParameter {
public:
    String(std::string name, std::string value) : AnalyticsParameter(std::move(name)), _value(std::move(value)) {}
    const std::string& Value() const { return _value; }

private:
    std::string _value;
};

class AnalyticsParameter::Long final : public AnalyticsParameter {
public:
    Long(std::string name, int64_t value) : AnalyticsParameter(std::move(name)), _value(value) {}
    int64_t Value() const { return _value; }

private:
    int64_t _value;
};

class AnalyticsParameter::Double final : public AnalyticsParameter {
public:
    Double(std::string name, double value) : AnalyticsParameter(std::move(name)), _value(value) {}
    double Value() const { return _value; }

private:
    double _value;
};

using ParameterList = std::vector<std::shared_ptr<AnalyticsParameter>>;

// Calls return at once; each event waits in the background for the client and is then sent.
// The parameter list is shared, and read only when the event is sent.
class AnalyticsKit {
public:
    static inline bool DebugLogEnabled = false;
    static void LogEvent(const std::string& name);
    static void LogEvent(const std::string& name, std::shared_ptr<const ParameterList> parameters);
};

class AnalyticsEvent {
public:
    virtual ~AnalyticsEvent() = default;
    virtual std::string Name() const = 0;
    void Log() const { AnalyticsKit::LogEvent(Name()); }

    class LevelStarted;
    class LevelFailed;
    class LevelCompleted;
};

// The three level events share their shape: a fixed prefix followed by the level index.
class LevelEvent : public AnalyticsEvent {
public:
    std::string Name() const override { return _prefix + std::to_string(_level); }

protected:
    LevelEvent(const char* prefix, int32_t level) : _prefix(prefix), _level(level) {}

private:
    const char* _prefix;
    int32_t _level;
};

class AnalyticsEvent::LevelStarted final : public LevelEvent {
public:
    explicit LevelStarted(int32_t level) : LevelEvent("level_started_", level) {}
    static LevelStarted Build(int32_t level) { return LevelStarted(level); }
};

class AnalyticsEvent::LevelFailed final : public LevelEvent {
public:
    explicit LevelFailed(int32_t level) : LevelEvent("level_failed_", level) {}
    static LevelFailed Build(int32_t level) { return LevelFailed(level); }
};

class AnalyticsEvent::LevelCompleted final : public LevelEvent {
public:
    explicit LevelCompleted(int32_t level) : LevelEvent("level_completed_", level) {}
    static LevelCompleted Build(int32_t level) { return LevelCompleted(level); }
};

// The kit's test screen: two buttons that send a plain event and one with parameters, wired
// on its first frame.
class AnalyticsExample : public Engine::Component {
public:
    void Wire(Engine::Button* plain, Engine::Button* withParameters) {
        testAnalyticsEventButton = plain;
        testAnalyticsEventWithParametersButton = withParameters;
    }
    void Start() override;
    static void TestAnalyticsEvent();
    static void TestAnalyticsEventWithParameters();

    Engine::Ref<Engine::Button> testAnalyticsEventButton;
    Engine::Ref<Engine::Button> testAnalyticsEventWithParametersButton;
};

} // namespace NuvraGameKit::Analytics
