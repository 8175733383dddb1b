// Log and error lines of the engine: written to stderr and to any sink a test or the trace adds.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Info, Error };

// `text` with every byte that is not part of well-formed UTF-8 replaced by U+FFFD.
std::string ValidUtf8(std::string_view text);

// Sinks receive every line in the order written, as valid UTF-8 (bad bytes replaced). A sink may be
// removed from inside itself. Writing a line never throws: a sink that throws is skipped.
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view text) noexcept;
    static void Error(std::string_view text) noexcept;
    static void Write(LogLevel level, std::string_view text) noexcept;

    // Returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);

    // Lines are echoed to stderr unless quiet (tests and the headless trace turn this off).
    static void SetEcho(bool echo);
};

// Collects lines while alive; tests read Lines() and Errors().
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& Lines() const { return _lines; }
    const std::vector<std::string>& Errors() const { return _errors; }
    bool Contains(std::string_view text) const;
    bool ContainsError(std::string_view text) const;
    void Clear();

private:
    int _sinkId;
    std::vector<std::string> _lines;
    std::vector<std::string> _errors;
};

} // namespace Engine
