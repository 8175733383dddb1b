// The analytics and crash-report client: dependency check, app object, events and crash records.
//
// Sections: dependency statuses; parameters and records; configuration; the client.
//
// Everything the client receives is written as JSON lines to analytics.jsonl in its folder and
// handed to listeners, so that tests and the headless trace can see exactly what was sent.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/storage/PublishedLog.h"
#include "platform/storage/Result.h"

namespace Engine::Analytics {

// ---- Dependency statuses ------------------------------------------------------------------------

// What the device check found. Only Available lets the client be used.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,        // the services are installed but switched off
    UnavailableInvalid,         // the installed services are broken
    UnavailableMissing,         // the services are not installed
    UnavailablePermission,      // the app may not use them
    UnavailableUpdateRequired,  // too old, and the user must update
    UnavailableUpdating,        // being updated right now
    UnavailableOther,
};

std::string_view DependencyStatusName(DependencyStatus status);
std::optional<DependencyStatus> ParseDependencyStatus(std::string_view name);

// How the check fails instead of reporting a status.
enum class CheckFault {
    None,
    ThrowOnStart,       // starting the check throws at once
    FaultOnCompletion,  // the check completes with an error instead of a status
};

std::string_view CheckFaultName(CheckFault fault);

// Where the completion of the check runs.
enum class Delivery {
    Immediate,     // inside CheckDependenciesAsync, on the caller's thread (tests)
    WorkerThread,  // on a thread of the client, after the configured delay (as on a device)
    FrameLoop,     // inside Pump on the frame loop, once the delay has passed on its clock (no threads)
};

enum class LogLevel { Verbose, Debug, Info, Warning, Error, Assert };

std::string_view LogLevelName(LogLevel level);

// ---- Parameters and records ---------------------------------------------------------------------

struct Parameter {
    std::string Name;
    std::variant<std::string, int64_t, double> Value;
    bool operator==(const Parameter&) const = default;
};

enum class RecordKind { DependencyCheck, LogLevel, Event, CrashLog, Crash };

// One thing the client received, as written to the file.
struct Record {
    RecordKind Kind = RecordKind::Event;
    std::string Name;                  // the event, status or level name; a crash's error type
    std::string Message;               // a crash's or breadcrumb's text; the check's error
    bool Fatal = false;                // a crash that ended the app
    std::vector<Parameter> Parameters; // an event's parameters
    nlohmann::json ToJson() const;
};

// The result of the dependency check: a status, or the error the check raised.
struct CheckResult {
    DependencyStatus Status = DependencyStatus::UnavailableOther;
    std::exception_ptr Error;  // set when the check faulted; Status is then meaningless
};

// ---- Configuration ------------------------------------------------------------------------------

struct Config {
    DependencyStatus Outcome = DependencyStatus::Available;
    CheckFault Fault = CheckFault::None;
    Delivery DeliveredOn = Delivery::Immediate;
    double CheckDelaySeconds = 0;  // only with WorkerThread and FrameLoop
};

// Reads a config data file such as content/platform/analytics.json:
// {"Outcome":"Available","Fault":"None","Delivery":"WorkerThread","CheckDelaySeconds":0.25}
// Every member is optional; unknown members and bad values are errors naming file and member.
Storage::Result<Config> LoadConfig(const std::filesystem::path& file);

// ---- The client ---------------------------------------------------------------------------------

// The client's default app object, available once the check reported Available.
struct App {
    std::string Name = "[DEFAULT]";
};

// Contract: every method may be called from any thread. Records reach the file and the in-memory
// list in the same order. Listeners run on the thread that made the call (for the
// check: the thread of the completion), outside the client's lock, so a listener may call the
// client. Destroying the client cancels a pending check: its completion never runs.
class Client {
public:
    using CheckCallback = std::function<void(const CheckResult&)>;
    using Listener = std::function<void(const Record&)>;

    // Writes to `folder`/analytics.jsonl.
    Client(Config config, const std::filesystem::path& folder);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Starts the check; `done` runs once with the outcome (see Delivery). Throws
    // std::runtime_error at once when the config says ThrowOnStart.
    void CheckDependenciesAsync(CheckCallback done);

    // The default app. Throws std::logic_error unless a check has reported Available.
    std::shared_ptr<const App> DefaultApp() const;

    void SetLogLevel(LogLevel level);
    LogLevel GetLogLevel() const;

    void LogEvent(std::string_view name);
    void LogEvent(std::string_view name, const std::vector<Parameter>& parameters);

    // Crash reports: a breadcrumb line kept with the next crash, a caught error, an unhandled one.
    void CrashLog(std::string_view message);
    void RecordException(std::string_view errorType, std::string_view message);
    void RecordUnhandled(std::string_view errorType, std::string_view message);

    // Runs the FrameLoop completions due by `now` (seconds on the pumping frame loop's clock,
    // never going backwards); the frame loop calls it every frame.
    void Pump(double now);

    int AddListener(Listener listener) { return _log.AddListener(std::move(listener)); }
    void RemoveListener(int id) { _log.RemoveListener(id); }
    // The latest records, about HISTORY_CAPACITY of them at most.
    std::vector<Record> Records() const { return _log.Records(); }
    const std::filesystem::path& FilePath() const { return _log.FilePath(); }

    // The process's client; until InstallShared is called it is an immediate, always-available client
    // writing to the persistent data folder. Install replaces it (the app does so at start-up
    // from the config file and the data folder; tests do so with their own settings). Install
    // before anything holds a reference to the shared client: the old one is destroyed.
    static Client& Shared();
    static void InstallShared(std::unique_ptr<Client> client);

private:
    void Complete(const CheckResult& result);
    void Publish(Record record) { _log.Publish(std::move(record)); }

    Config _config;
    Storage::PublishedLog<Record> _log;
    mutable std::mutex _mutex;
    bool _available = false;
    LogLevel _logLevel = LogLevel::Info;
    std::shared_ptr<const App> _app = std::make_shared<App>();

    // Pending FrameLoop checks, each with the time it completes on the pump's clock.
    struct Pending {
        double due;
        std::function<void()> finish;
    };
    std::vector<Pending> _onFrameLoop;
    double _pumpedTime = 0;

    // Pending worker-thread checks; the destructor wakes and joins them.
    std::condition_variable _cancelWake;
    bool _cancelled = false;
    std::vector<std::thread> _workers;
};

} // namespace Engine::Analytics
