// The crash handlers and the async-signal-safe writer of crash records.
#include "platform/analytics/CrashHandler.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <typeinfo>

#include "platform/storage/FileRead.h"

namespace Engine::Analytics {

namespace {

// ---- State prepared by Install -------------------------------------------------------------------

constexpr int FATAL_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t SIGNAL_COUNT = sizeof(FATAL_SIGNALS) / sizeof(FATAL_SIGNALS[0]);
constexpr int MAX_FRAMES = 48;
constexpr int MAX_MODULES = 64;

// One loaded program or library: `start` is its load base, which offsets are counted from, and
// `end` is one past its highest loaded segment. The name sits in a fixed array so that a handler
// can read it without touching the heap.
struct Module {
    uintptr_t start = 0;
    uintptr_t end = 0;
    char name[96] = {};
};

int g_fd = -1;
char g_version[64] = {};
Module g_modules[MAX_MODULES];
int g_moduleCount = 0;
// Lets WriteRecord write at all. Install sets it last, when the file, version and modules are
// ready, and Uninstall clears it first, before the file is closed.
std::atomic<bool> g_installed{false};
// Set by the first record after an Install, so that one crash gives one line even when the
// terminate handler's abort raises SIGABRT or a second thread crashes too.
std::atomic_flag g_recorded = ATOMIC_FLAG_INIT;
struct sigaction g_previous[SIGNAL_COUNT];
std::terminate_handler g_previousTerminate = nullptr;
stack_t g_previousStack{};
// A stack of its own for the handlers: after a stack overflow the normal one has no room left to
// run them.
alignas(16) char g_altStack[64 * 1024];

// ---- Composing a line in static memory ------------------------------------------------------------

char g_line[16 * 1024];
size_t g_length = 0;

void Put(char c) {
    // Text beyond the buffer is dropped without notice, and g_length stays at 16383 or below.
    if (g_length + 1 < sizeof(g_line)) g_line[g_length++] = c;
}
void Put(const char* text) {
    while (text && *text) Put(*text++);
}
void PutEscaped(const char* text) {
    static const char HEX[] = "0123456789abcdef";
    Put('"');
    for (; text && *text; ++text) {
        auto c = static_cast<unsigned char>(*text);
        if (c == '"' || c == '\\') {
            Put('\\');
            Put(static_cast<char>(c));
        } else if (c == '\n') {
            Put("\\n");
        } else if (c < 0x20) {
            Put("\\u00");
            Put(HEX[c >> 4]);
            Put(HEX[c & 15]);
        } else {
            Put(static_cast<char>(c));
        }
    }
    Put('"');
}
void PutNumber(unsigned long long value, int minDigits = 1) {
    char digits[24];
    int n = 0;
    // The digits come out lowest first and are then written backwards, after the padding: 7 with
    // two digits gives 07. The loop body runs at least once, so 0 prints as 0.
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && n < 24);
    for (int i = n; i < minDigits; ++i) Put('0');
    while (n > 0) Put(digits[--n]);
}
void PutHex(uintptr_t value) {
    static const char HEX[] = "0123456789abcdef";
    Put("0x");
    char digits[2 * sizeof(uintptr_t)];
    int n = 0;
    do {
        digits[n++] = HEX[value & 15];
        value >>= 4;
    } while (value != 0);
    while (n > 0) Put(digits[--n]);
}

// UTC from the seconds since 1970, by the civil-from-days rule (gmtime may lock).
void PutTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    long long seconds = now.tv_sec;
    long long days = seconds / 86400, rest = seconds % 86400;
    // Shifts the count to start at 1 March of year 0, so that a leap day falls at the end of a
    // year, and splits it into eras of 400 years, 146097 days each. Day 0 gives z = 719468, era 4
    // and doe 135080.
    long long z = days + 719468, era = z / 146097;
    long long doe = z - era * 146097;
    // The year within the era, corrected for leap days; then the day of a year starting in March,
    // and the month counted from March as 0. For day 0 these are yoe 369, doy 306 and mp 10.
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    long long day = doy - (153 * mp + 2) / 5 + 1;
    // Turns the March-based month into the calendar's. January and February belong to the next
    // calendar year, hence the 1 added below: mp 10 becomes month 1, and 369 + 1600 + 1 gives
    // 1970, so day 0 prints as 1970-01-01.
    long long month = mp < 10 ? mp + 3 : mp - 9;
    long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    Put('"');
    PutNumber(static_cast<unsigned long long>(year), 4);
    Put('-');
    PutNumber(static_cast<unsigned long long>(month), 2);
    Put('-');
    PutNumber(static_cast<unsigned long long>(day), 2);
    Put('T');
    PutNumber(static_cast<unsigned long long>(rest / 3600), 2);
    Put(':');
    PutNumber(static_cast<unsigned long long>(rest / 60 % 60), 2);
    Put(':');
    PutNumber(static_cast<unsigned long long>(rest % 60), 2);
    Put("Z\"");
}

// Frames as module+offset where the module is known, so they can be looked up offline.
void PutStack() {
    void* frames[MAX_FRAMES];
    int count = backtrace(frames, MAX_FRAMES);
    Put('[');
    for (int i = 0; i < count; ++i) {
        if (i > 0) Put(',');
        auto address = reinterpret_cast<uintptr_t>(frames[i]);
        Put('"');
        const Module* module = nullptr;
        for (int m = 0; m < g_moduleCount; ++m) {
            // The table holds absolute addresses. With a module loaded from 0x1000 to 0x9000, the
            // frame 0x3a10 is written as the module's name followed by +0x2a10; a frame outside
            // all modules is written as a plain address.
            if (address >= g_modules[m].start && address < g_modules[m].end) module = &g_modules[m];
        }
        if (module) {
            Put(module->name);
            Put('+');
            PutHex(address - module->start);
        } else {
            PutHex(address);
        }
        Put('"');
    }
    Put(']');
}

// Called by dl_iterate_phdr for each loaded object. Returning 1 ends the walk once the table is
// full; returning 0 goes on to the next object.
int AddModule(dl_phdr_info* info, size_t, void*) {
    if (g_moduleCount >= MAX_MODULES) return 1;
    uintptr_t low = UINTPTR_MAX, high = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD) continue;
        uintptr_t start = info->dlpi_addr + header.p_vaddr;
        if (start < low) low = start;
        if (start + header.p_memsz > high) high = start + header.p_memsz;
    }
    // Without a loadable segment `low` keeps its maximum and `high` stays 0, so the object is
    // passed over and takes no slot.
    if (low >= high) return 0;
    Module& m = g_modules[g_moduleCount++];
    m.start = info->dlpi_addr;
    m.end = high;
    const char* path = info->dlpi_name && *info->dlpi_name ? info->dlpi_name : "main";
    const char* base = std::strrchr(path, '/');
    base = base ? base + 1 : path;
    // The program itself has an empty name; its file name comes from /proc.
    char self[256];
    if (std::strcmp(path, "main") == 0) {
        ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
        // readlink does not terminate what it writes, which is why one byte was held back for the
        // zero. If the link can't be read, the name stays "main".
        if (n > 0) {
            self[n] = 0;
            const char* slash = std::strrchr(self, '/');
            base = slash ? slash + 1 : self;
        }
    }
    size_t n = 0;
    // Names longer than 95 characters are cut, leaving room for the terminating zero.
    for (; base[n] != 0 && n + 1 < sizeof(m.name); ++n) m.name[n] = base[n];
    m.name[n] = 0;
    return 0;
}

const char* SignalName(int signal) {
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

const char* SignalMessage(int signal) {
    switch (signal) {
    case SIGSEGV: return "Segmentation fault: an invalid memory access";
    case SIGBUS: return "Bus error: a misaligned or unmapped memory access";
    case SIGFPE: return "Arithmetic exception";
    case SIGILL: return "Illegal instruction";
    case SIGABRT: return "Aborted";
    default: return "Fatal signal";
    }
}

void OnSignal(int signal) {
    CrashHandler::WriteRecord(SignalName(signal), SignalMessage(signal), SignalName(signal));
    // End as the signal would have: the default action, raised again on return.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    // The signal is blocked while its own handler runs, so this one stays pending and ends the
    // process by the default action as soon as the handler returns. The parent process thus sees
    // the real signal as the cause of death.
    raise(signal);
}

// An exception nobody caught. The stack is still that of the throw: the runtime looks for a
// handler before unwinding, and calls terminate when it finds none.
[[noreturn]] void OnTerminate() {
    char type[160] = "unknown";
    const char* message = "terminate called without an active exception";
    std::string text;  // not in a signal handler: reading the exception may use the heap
    if (std::exception_ptr current = std::current_exception()) {
        if (const std::type_info* info = abi::__cxa_current_exception_type()) {
            if (!DemangleTypeName(info->name(), type, sizeof type)) {
                // Type names beyond the small demangler, such as templates, are recorded in their
                // mangled form. Copying one byte less than the array holds keeps the final zero.
                std::strncpy(type, info->name(), sizeof(type) - 1);
            }
        }
        // Throwing the exception again is the way to reach its what() text. The text is copied
        // into `text`, which outlives the catch block, so `message` can point into it.
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            text = e.what();
        } catch (...) {
            text = "an exception of a type not derived from std::exception";
        }
        message = text.c_str();
    }
    CrashHandler::WriteRecord(type, message, nullptr);
    // Raises SIGABRT, which reaches OnSignal; its WriteRecord finds g_recorded set, so the record
    // with the exception's type is the one kept.
    std::abort();
}

// Reads a <length><name> part; returns the position after it or nullptr.
const char* SourceName(const char* p, char*& out, char* end) {
    if (*p < '1' || *p > '9') return nullptr;
    size_t length = 0;
    while (*p >= '0' && *p <= '9') length = length * 10 + static_cast<size_t>(*p++ - '0');
    for (size_t i = 0; i < length; ++i) {
        // Stops at the end of the input if the length claims more characters than there are, and
        // at the end of the output. `out` may have advanced by then, so a caller must discard its
        // buffer on nullptr.
        if (p[i] == 0 || out >= end) return nullptr;
        *out++ = p[i];
    }
    return p + length;
}

} // namespace

// Handles plain and nested names, with St standing for std: 3Foo gives Foo, St13runtime_error
// gives std::runtime_error, and N6Engine3Ads9SchedulerE gives Engine::Ads::Scheduler. It works on
// the stack alone, without the heap. Anything else returns false, and `out` is written only on
// success.
bool DemangleTypeName(const char* mangled, char* out, size_t size) {
    if (!mangled || size == 0) return false;
    char buffer[256];
    char* w = buffer;
    char* end = buffer + sizeof(buffer) - 3;
    const char* p = mangled;
    auto separator = [&] {
        if (w + 2 > end) return false;
        *w++ = ':';
        *w++ = ':';
        return true;
    };
    if (*p == 'N') {
        ++p;
        bool first = true;
        if (p[0] == 'S' && p[1] == 't') {
            for (const char* s = "std"; *s; ++s) *w++ = *s;
            p += 2;
            first = false;
        }
        while (*p != 'E') {
            if (!first && !separator()) return false;
            first = false;
            p = SourceName(p, w, end);
            if (!p) return false;
        }
        // The closing E has to be the last character; anything after it means a form this parser
        // does not cover.
        if (p[1] != 0) return false;
    } else {
        if (p[0] == 'S' && p[1] == 't') {
            for (const char* s = "std::"; *s; ++s) *w++ = *s;
            p += 2;
        }
        p = SourceName(p, w, end);
        if (!p || *p != 0) return false;
    }
    size_t length = static_cast<size_t>(w - buffer);
    if (length + 1 > size) return false;
    std::memcpy(out, buffer, length);
    out[length] = 0;
    return true;
}

// Composes the JSON line in static memory and writes it straight to the descriptor, without heap
// or stdio, because it can run inside a signal handler. A null signalName, as OnTerminate passes,
// is written as JSON null.
void CrashHandler::WriteRecord(const char* errorType, const char* message, const char* signalName) {
    if (!g_installed.load() || g_fd < 0) return;
    if (g_recorded.test_and_set()) return;
    g_length = 0;
    Put("{\"type\":\"crash\",\"error_type\":");
    PutEscaped(errorType);
    Put(",\"message\":");
    PutEscaped(message);
    Put(",\"fatal\":true,\"signal\":");
    if (signalName)
        PutEscaped(signalName);
    else
        Put("null");
    Put(",\"time\":");
    PutTime();
    Put(",\"version\":");
    PutEscaped(g_version);
    Put(",\"stack\":");
    PutStack();
    // A line cut short by the buffer still ends as valid JSON.
    if (g_length + 3 >= sizeof(g_line)) g_length = 0;
    Put("}\n");
    size_t written = 0;
    // write may take only part of the line, so the rest is sent in further turns. An error ends
    // the loop, as nothing more can be done at this point.
    while (written < g_length) {
        ssize_t n = write(g_fd, g_line + written, g_length - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    fsync(g_fd);
}

// Opens the file before it touches any handler, so a failure leaves the process's handling as it
// was before. An installation already in place is removed first, and a failed second Install
// therefore leaves none.
bool CrashHandler::Install(const std::filesystem::path& crashLog, const std::string& version, std::string& error) {
    if (g_installed.load()) Uninstall();
    std::error_code ec;
    std::filesystem::create_directories(crashLog.parent_path(), ec);
    // A regular file only, opened without blocking: a FIFO put in its place would otherwise
    // hold the start until something reads it.
    int fd = Storage::OpenRegularFile(crashLog, O_RDWR | O_CREAT | O_APPEND, error);
    if (fd < 0) {
        error += "; crashes are not recorded in this run";
        return false;
    }
    // A last line cut short by an earlier crash must not swallow the next record.
    struct stat info {};
    // Starts as a newline so that an empty or unreadable file gets nothing added. Reading the last
    // byte is why the file is opened for reading too.
    char last = '\n';
    if (fstat(fd, &info) == 0 && info.st_size > 0 && pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n')
        (void)!write(fd, "\n", 1);
    g_fd = fd;
    // strncpy fills the rest of the array with zeros, so a shorter version fully replaces a longer
    // one from an earlier Install, and the last byte stays zero.
    std::strncpy(g_version, version.c_str(), sizeof(g_version) - 1);
    g_moduleCount = 0;
    // The modules are listed once, here; frames in a library loaded later are written as plain
    // addresses.
    dl_iterate_phdr(AddModule, nullptr);
    // The first stack walk loads the unwinder, which allocates: do it now, not in a handler.
    void* warmUp[4];
    backtrace(warmUp, 4);
    g_recorded.clear();

    stack_t stack{};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof(g_altStack);
    // An alternate stack belongs to the calling thread only, so Uninstall should run on the thread
    // that called Install to put the previous one back.
    sigaltstack(&stack, &g_previousStack);
    for (size_t i = 0; i < SIGNAL_COUNT; ++i) {
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_ONSTACK;
        sigaction(FATAL_SIGNALS[i], &action, &g_previous[i]);
    }
    g_previousTerminate = std::set_terminate(OnTerminate);
    g_installed.store(true);
    return true;
}

void CrashHandler::Uninstall() {
    if (!g_installed.exchange(false)) return;
    std::set_terminate(g_previousTerminate);
    for (size_t i = 0; i < SIGNAL_COUNT; ++i) sigaction(FATAL_SIGNALS[i], &g_previous[i], nullptr);
    // Puts back the stack that Install found, including the state of having had none; the other
    // branch switches the alternate stack off explicitly.
    if (g_previousStack.ss_sp || (g_previousStack.ss_flags & SS_DISABLE)) {
        sigaltstack(&g_previousStack, nullptr);
    } else {
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
    }
    // Closed after the handlers are back to the earlier ones, so that no new signal is sent to
    // OnSignal once the descriptor is gone.
    close(g_fd);
    g_fd = -1;
}

bool CrashHandler::IsInstalled() { return g_installed.load(); }

CrashHandlerScope::CrashHandlerScope(const std::filesystem::path& crashLog, const std::string& version) {
    std::string error;
    _installed = CrashHandler::Install(crashLog, version, error);
    // A failed install is reported and the program goes on without crash records; the destructor
    // then leaves the handlers alone.
    if (!_installed) std::fprintf(stderr, "error: %s\n", error.c_str());
}

CrashHandlerScope::~CrashHandlerScope() {
    if (_installed) CrashHandler::Uninstall();
}

} // namespace Engine::Analytics
