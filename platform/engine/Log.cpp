// Log sinks and the stderr echo.
#include "platform/engine/Log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace Engine {
namespace {

// Cleans each log line to well-formed UTF-8, echoes it to stderr if wanted and passes it to the
// registered sinks. One process-wide state holds the sinks and the echo switch, and its mutex is
// held for the whole of a write, so lines from different threads reach the sinks one after
// another. The capture class is itself such a sink, registered for as long as it lives.
struct SinkEntry {
    int id;
    Log::Sink sink;
};

struct LogState {
    // Recursive because sinks run with the lock held and may call back into the log on the same
    // thread.
    std::recursive_mutex mutex;
    std::vector<SinkEntry> sinks;
    int nextId = 1;
    bool echo = true;
};

LogState& State() {
    // Built on first use, so logging also works from the initialisers of other static objects.
    static LogState state;
    return state;
}

} // namespace

std::string ValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    for (size_t i = 0; i < size;) {
        unsigned char lead = bytes[i];
        size_t length = 0;
        unsigned least = 0;
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        // C0 and C1 could only start overlong forms, and leads above F4 only values past U+10FFFF;
        // they keep length 0 and count as bad, as does a stray continuation byte.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            least = 0x10000;
        }
        // The whole sequence must fit in the text before its continuation bytes are read.
        bool valid = length != 0 && i + length <= size;
        // Keeps the payload bits of the lead: E2 82 AC starts with 2, becomes 0x82 after the
        // second byte and 0x20AC after the third.
        unsigned code = valid ? lead & (0xFFu >> (length + 1)) : 0;
        for (size_t k = 1; valid && k < length; ++k) {
            valid = (bytes[i + k] & 0xC0) == 0x80;
            code = (code << 6) | (bytes[i + k] & 0x3Fu);
        }
        // Overlong forms, UTF-16 surrogates and values past U+10FFFF are not UTF-8 either.
        valid = valid && code >= least && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        if (valid) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out += "\xEF\xBF\xBD";  // U+FFFD, the replacement character, for the one bad byte
            // Only one byte is skipped, so the rest is examined afresh: E2 82 41 yields two
            // replacement characters and then the intact "A".
            ++i;
        }
    }
    return out;
}

void Log::Info(std::string_view text) noexcept { Write(LogLevel::Info, text); }
void Log::Error(std::string_view text) noexcept { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view raw) noexcept {
    try {
        const std::string text = ValidUtf8(raw);
        LogState& s = State();
        std::lock_guard lock(s.mutex);
        if (s.echo) {
            std::fprintf(stderr, "%s%.*s\n", level == LogLevel::Error ? "error: " : "",
                         static_cast<int>(text.size()), text.data());
        }
        // Copy so that a sink may add or remove sinks while we walk.
        std::vector<SinkEntry> sinks = s.sinks;
        // A sink removed during this walk still gets the current line from the copy; one added
        // gets its first line with the next write.
        for (auto& entry : sinks) {
            try {
                entry.sink(level, text);
            } catch (...) {
                // A failing sink must not take the line away from the others, nor the caller down.
            }
        }
    } catch (...) {
        // Out of memory while copying the line: the line is lost, the caller goes on.
    }
}

int Log::AddSink(Sink sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.sinks.push_back({id, std::move(sink)});
    return id;
}

// Waits for a write in progress on another thread, so once it returns there the sink is no longer
// running. An unknown id is ignored.
void Log::RemoveSink(int id) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.sinks, [id](const SinkEntry& e) { return e.id == id; });
}

void Log::SetEcho(bool echo) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.echo = echo;
}

LogCapture::LogCapture() {
    // The sink keeps a pointer to this object, hence no copying and the removal in the destructor,
    // before the vectors go. Errors are stored in both lists.
    _sinkId = Log::AddSink([this](LogLevel level, std::string_view text) {
        _lines.emplace_back(text);
        if (level == LogLevel::Error) _errors.emplace_back(text);
    });
}

LogCapture::~LogCapture() { Log::RemoveSink(_sinkId); }

// Looks for the text within single lines, so a match never spans two; an empty text matches as
// soon as one line was captured.
bool LogCapture::Contains(std::string_view text) const {
    return std::any_of(_lines.begin(), _lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

bool LogCapture::ContainsError(std::string_view text) const {
    return std::any_of(_errors.begin(), _errors.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// Forgets the lines so far; the sink stays registered and goes on collecting.
void LogCapture::Clear() {
    _lines.clear();
    _errors.clear();
}

} // namespace Engine
