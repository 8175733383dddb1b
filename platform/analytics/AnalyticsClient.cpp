// The analytics client stand-in: records what the game sends and simulates the device check.
#include "platform/analytics/AnalyticsClient.h"

#include <algorithm>


#include <array>
#include <chrono>
#include <stdexcept>

#include "platform/storage/JsonFields.h"
#include "platform/storage/Storage.h"

namespace Engine::Analytics {

namespace {

// Each table lists its names in the order of its enumeration, because a value is turned into a
// name by index and back by position. A new or moved enumerator needs the same change here.
constexpr std::array<std::string_view, 8> STATUS_NAMES = {
    "Available",           "UnavailableDisabled",       "UnavailableInvalid",  "UnavailableMissing",
    "UnavailablePermission", "UnavailableUpdateRequired", "UnavailableUpdating", "UnavailableOther",
};
constexpr std::array<std::string_view, 3> FAULT_NAMES = {"None", "ThrowOnStart", "FaultOnCompletion"};
constexpr std::array<std::string_view, 3> DELIVERY_NAMES = {"Immediate", "WorkerThread", "FrameLoop"};
constexpr std::array<std::string_view, 6> LEVEL_NAMES = {"Verbose", "Debug", "Info", "Warning", "Error", "Assert"};

// The match is exact and case-sensitive, and the position found becomes the value:
// "UnavailableMissing" is at index 3, which is DependencyStatus::UnavailableMissing.
template <class Enum, size_t N>
std::optional<Enum> ParseName(const std::array<std::string_view, N>& names, std::string_view name) {
    for (size_t i = 0; i < N; ++i) {
        if (names[i] == name) return static_cast<Enum>(i);
    }
    return std::nullopt;
}

template <size_t N>
std::string NameList(const std::array<std::string_view, N>& names) {
    std::string list;
    for (std::string_view name : names) {
        if (!list.empty()) list += ", ";
        list += name;
    }
    return list;
}

// Reads an enumeration member by name; an unknown name is an error listing the known ones.
template <class Enum, size_t N>
void ReadEnum(Storage::JsonFields& fields, std::string_view field, const std::array<std::string_view, N>& names,
              Enum& out) {
    std::string text;
    // Nothing was read, so `out` keeps the default it came with; that is how a member stays
    // optional.
    if (!fields.String(field, text)) return;
    if (auto value = ParseName<Enum>(names, text)) {
        out = *value;
    } else {
        fields.Error(field, "unknown value " + Storage::Quoted(text) + " (expected one of " + NameList(names) + ")");
    }
}

// Created by the first Shared() or put in place by InstallShared; g_sharedMutex guards the
// pointer, not the use of the client behind it.
std::unique_ptr<Client> g_shared;
std::mutex g_sharedMutex;

} // namespace

std::string_view DependencyStatusName(DependencyStatus status) {
    // The bounds-checked at() throws std::out_of_range for a number cast to the enumeration
    // without being one of its values.
    return STATUS_NAMES.at(static_cast<size_t>(status));
}

std::optional<DependencyStatus> ParseDependencyStatus(std::string_view name) {
    return ParseName<DependencyStatus>(STATUS_NAMES, name);
}

std::string_view CheckFaultName(CheckFault fault) { return FAULT_NAMES.at(static_cast<size_t>(fault)); }

std::string_view LogLevelName(LogLevel level) { return LEVEL_NAMES.at(static_cast<size_t>(level)); }

nlohmann::json Record::ToJson() const {
    nlohmann::json line;
    switch (Kind) {
    case RecordKind::DependencyCheck:
        line["type"] = "dependency_check";
        // The message decides which form is written: an empty one means the check reported a
        // status, held in Name, and any other text is the error. A line carries one of the two,
        // never both.
        if (Message.empty()) {
            line["status"] = Name;
        } else {
            line["error"] = Message;
        }
        break;
    case RecordKind::LogLevel:
        line["type"] = "log_level";
        line["level"] = Name;
        break;
    case RecordKind::Event: {
        line["type"] = "event";
        line["name"] = Name;
        if (!Parameters.empty()) {
            nlohmann::json list = nlohmann::json::array();
            for (const Parameter& parameter : Parameters) {
                nlohmann::json item;
                item["name"] = parameter.Name;
                // Each parameter carries its type next to its value, so that a reader can tell an
                // int64 from a double even if its JSON parser treats all numbers alike. A new
                // alternative in the variant needs its own type line here, or its item is written
                // without one.
                std::visit(
                    [&](const auto& value) {
                        using V = std::decay_t<decltype(value)>;
                        if constexpr (std::is_same_v<V, std::string>) item["type"] = "string";
                        if constexpr (std::is_same_v<V, int64_t>) item["type"] = "int64";
                        if constexpr (std::is_same_v<V, double>) item["type"] = "double";
                        item["value"] = value;
                    },
                    parameter.Value);
                list.push_back(std::move(item));
            }
            line["parameters"] = std::move(list);
        }
        break;
    }
    case RecordKind::CrashLog:
        line["type"] = "crash_log";
        line["message"] = Message;
        break;
    case RecordKind::Crash:
        line["type"] = "crash";
        line["error_type"] = Name;
        line["message"] = Message;
        line["fatal"] = Fatal;
        break;
    }
    return line;
}

namespace {

// Each value is stored only after it passed its check, so a rejected one leaves the default in
// `config` and is reported through `fields`.
void ReadConfig(Storage::JsonFields& fields, std::vector<std::string>&, Config& config) {
    ReadEnum(fields, "Outcome", STATUS_NAMES, config.Outcome);
    ReadEnum(fields, "Fault", FAULT_NAMES, config.Fault);
    ReadEnum(fields, "Delivery", DELIVERY_NAMES, config.DeliveredOn);
    // A delay is waited on a clock that counts in nanoseconds: a minute is far above any real one.
    double delay = 0;
    if (fields.Double("CheckDelaySeconds", delay)) {
        // Tested ahead of the range so that a negative delay gets its own message: -1 is reported
        // as a negative duration, 90 as out of range, and 0.25 is stored.
        if (delay < 0) {
            fields.Error("CheckDelaySeconds", "a duration must not be negative, got " + Storage::JsonFields::Format(delay));
        } else if (fields.InRange("CheckDelaySeconds", delay, 0.0, 60.0)) {
            config.CheckDelaySeconds = delay;
        }
    }
}

} // namespace

Storage::Result<Config> LoadConfig(const std::filesystem::path& file) {
    return Storage::LoadFieldsFile<Config>(file, ReadConfig);
}

Client::Client(Config config, const std::filesystem::path& folder)
    : _config(config), _log(folder / "analytics.jsonl") {}

// Setting the flag under the lock keeps a worker from missing it between testing the flag and
// going to sleep. The lock is released before the joins because a waking worker needs it. A worker
// already past its wait finishes its completion first, and the join waits for that; FrameLoop
// checks still queued are dropped with the vector.
Client::~Client() {
    {
        std::lock_guard lock(_mutex);
        _cancelled = true;
    }
    _cancelWake.notify_all();
    for (std::thread& worker : _workers) worker.join();
}

// Builds one completion, `finish`, and hands it to the configured delivery: run here, queued for
// Pump, or run by a new thread after the delay. With ThrowOnStart the failure is published and
// thrown, and `done` is not called.
void Client::CheckDependenciesAsync(CheckCallback done) {
    if (_config.Fault == CheckFault::ThrowOnStart) {
        Record record{RecordKind::DependencyCheck, "", "the dependency check could not start", false, {}};
        Publish(record);
        throw std::runtime_error("the dependency check could not start");
    }
    auto finish = [this, done = std::move(done)] {
        CheckResult result;
        if (_config.Fault == CheckFault::FaultOnCompletion) {
            result.Error = std::make_exception_ptr(std::runtime_error("the dependency check failed"));
        } else {
            result.Status = _config.Outcome;
        }
        // Complete comes before `done`, so that the callback can already read DefaultApp after an
        // Available result.
        Complete(result);
        if (done) done(result);
    };
    if (_config.DeliveredOn == Delivery::Immediate) {
        // No lock is held here, as Complete takes _mutex itself. CheckDelaySeconds plays no part
        // in this delivery.
        finish();
        return;
    }
    if (_config.DeliveredOn == Delivery::FrameLoop) {
        std::lock_guard lock(_mutex);
        // The delay counts from the last pumped time, not from real time: with the clock at 10 and
        // a delay of 0.25 the check is due at 10.25.
        _onFrameLoop.push_back({_pumpedTime + _config.CheckDelaySeconds, std::move(finish)});
        return;
    }
    // Guards the list of threads. The new thread needs the same mutex for its wait, so it gets no
    // further until this function has returned.
    std::lock_guard lock(_mutex);
    _workers.emplace_back([this, finish = std::move(finish)] {
        {
            std::unique_lock wait(_mutex);
            auto delay = std::chrono::duration<double>(_config.CheckDelaySeconds);
            // wait_for returns the predicate's value: true means the client is being destroyed and
            // the completion is skipped, false means the delay ran out. The inner scope then frees
            // the mutex, which Complete locks again.
            if (_cancelWake.wait_for(wait, delay, [this] { return _cancelled; })) return;
        }
        finish();
    });
}

void Client::Pump(double now) {
    std::vector<std::function<void()>> due;
    {
        std::lock_guard lock(_mutex);
        _pumpedTime = std::max(_pumpedTime, now);
        // Completions run in the order their checks started.
        auto firstLater = std::stable_partition(_onFrameLoop.begin(), _onFrameLoop.end(),
                                                [this](const Pending& p) { return p.due <= _pumpedTime; });
        for (auto it = _onFrameLoop.begin(); it != firstLater; ++it) due.push_back(std::move(it->finish));
        _onFrameLoop.erase(_onFrameLoop.begin(), firstLater);
    }
    // Runs without the lock, since a completion locks it and its callback may start another check.
    // Such a check goes into _onFrameLoop and not into `due`, so even with no delay it waits for
    // the next Pump.
    for (auto& finish : due) finish();
}

void Client::Complete(const CheckResult& result) {
    Record record{RecordKind::DependencyCheck, "", "", false, {}};
    if (result.Error) {
        record.Message = "the dependency check failed";
    } else {
        record.Name = std::string(DependencyStatusName(result.Status));
        std::lock_guard lock(_mutex);
        // Set before the record is published, so that a listener hearing of the status can read
        // DefaultApp. The flag is never cleared: a later check with another outcome does not take
        // the app away. The lock ends with this block, ahead of the listeners.
        if (result.Status == DependencyStatus::Available) _available = true;
    }
    Publish(std::move(record));
}

std::shared_ptr<const App> Client::DefaultApp() const {
    std::lock_guard lock(_mutex);
    if (!_available) {
        throw std::logic_error("the default app was read before the dependency check reported Available");
    }
    // The caller shares ownership, so the app object outlives the client if someone still holds
    // it.
    return _app;
}

void Client::SetLogLevel(LogLevel level) {
    {
        std::lock_guard lock(_mutex);
        _logLevel = level;
    }
    // Published after the lock is released, so a listener may call GetLogLevel and sees the new
    // level.
    Publish(Record{RecordKind::LogLevel, std::string(LogLevelName(level)), "", false, {}});
}

LogLevel Client::GetLogLevel() const {
    std::lock_guard lock(_mutex);
    return _logLevel;
}

void Client::LogEvent(std::string_view name) { LogEvent(name, {}); }

void Client::LogEvent(std::string_view name, const std::vector<Parameter>& parameters) {
    Publish(Record{RecordKind::Event, std::string(name), "", false, parameters});
}

void Client::CrashLog(std::string_view message) {
    Publish(Record{RecordKind::CrashLog, "", std::string(message), false, {}});
}

void Client::RecordException(std::string_view errorType, std::string_view message) {
    Publish(Record{RecordKind::Crash, std::string(errorType), std::string(message), false, {}});
}

void Client::RecordUnhandled(std::string_view errorType, std::string_view message) {
    Publish(Record{RecordKind::Crash, std::string(errorType), std::string(message), true, {}});
}

Client& Client::Shared() {
    std::lock_guard lock(g_sharedMutex);
    // The default Config completes checks immediately with Available, so code that never installs
    // a client still gets a working one. The reference returned is valid only until the next
    // InstallShared.
    if (!g_shared) g_shared = std::make_unique<Client>(Config{}, Storage::PersistentDataPath());
    return *g_shared;
}

// Installing a null pointer is allowed by the code: the next Shared() then builds the default
// client again.
void Client::InstallShared(std::unique_ptr<Client> client) {
    std::lock_guard lock(g_sharedMutex);
    g_shared = std::move(client);
}

} // namespace Engine::Analytics
