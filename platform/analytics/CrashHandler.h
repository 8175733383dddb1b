// Records the game's unhandled errors as crash records before the process ends: an exception
// that nothing catches (through the terminate handler) and a fatal signal (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT).
//
// Contract: a record is one JSON line appended to the crash log,
//   {"type":"crash","error_type":"std::runtime_error","message":"...","fatal":true,
//    "signal":"SIGABRT","time":"2026-12-23T18:02:11Z","version":"1.0.0","stack":["sushi+0x1f2e3",...]}
// composed in static memory and written with write(2): no allocation and no lock, as a signal
// handler requires. Everything that needs either (opening the file, the module table for the
// stack frames, the first stack walk, the alternate signal stack) is done by Install. Only one
// record is written per process, whichever handler runs first; the process then ends as it
// would have without the handler (abort, or the signal's default action).
#pragma once

#include <filesystem>
#include <string>

namespace Engine::Analytics {

class CrashHandler {
public:
    // Whether this platform hands fatal signals to a handler. A browser's module has none (a
    // trap ends it, and the page records that): there the terminate handler alone records.
#if defined(__wasi__)
    static constexpr bool PLATFORM_SIGNALS = false;
#else
    static constexpr bool PLATFORM_SIGNALS = true;
#endif

    // Opens (creating) the crash log for appending and installs the handlers: the terminate
    // handler, and the signal handlers when `signals`. Both write the same record. False, with
    // the reason in `error`, when the file can't be opened; nothing is installed then.
    static bool Install(const std::filesystem::path& crashLog, const std::string& version, std::string& error,
                        bool signals = PLATFORM_SIGNALS);
    // Puts back the handlers that were there before and closes the file.
    static void Uninstall();
    static bool IsInstalled();

    // Writes one record now (the handlers' common path). Async-signal-safe; does nothing when
    // not installed or when a record was already written.
    static void WriteRecord(const char* errorType, const char* message, const char* signalName);

private:
    static void InstallSignalHandlers();
    static void UninstallSignalHandlers();
};

// Installs for the lifetime of a front-end run, and uninstalls at its end.
class CrashHandlerScope {
public:
    CrashHandlerScope(const std::filesystem::path& crashLog, const std::string& version);
    ~CrashHandlerScope();
    CrashHandlerScope(const CrashHandlerScope&) = delete;
    CrashHandlerScope& operator=(const CrashHandlerScope&) = delete;
    bool Installed() const { return _installed; }

private:
    bool _installed = false;
};

// Turns a mangled type name of the common shapes ("St13runtime_error", "N4Game5FaultE",
// "9BadThing") into its C++ spelling in `out`, without allocating. False (and `out` untouched)
// for any other shape.
bool DemangleTypeName(const char* mangled, char* out, size_t size);

} // namespace Engine::Analytics
