// Reading the crash log and sending what the last runs left in it.
#include "platform/analytics/CrashLog.h"

#include <string_view>

#include "platform/engine/Log.h"
#include "platform/storage/JsonFields.h"
#include "platform/storage/Storage.h"

namespace Engine::Analytics {

namespace {

using Storage::JsonFields;

// The sent count file is a few bytes; anything much larger is not one.
constexpr size_t MAX_SENT_FILE_BYTES = 4096;

// Takes one line of the log into `record`; false with the problems in `errors` when the line is
// not a crash record of the shape the handler writes. Fields a record lacks keep their defaults.
bool ParseRecord(std::string_view line, const std::string& place, CrashRecord& record, std::vector<std::string>& errors) {
    nlohmann::json j;
    Storage::JsonParseProblem problem;
    if (!Storage::ParseJsonChecked(line, j, problem) || !j.is_object()) {
        errors.push_back(place + ": not a crash record (cut short?)");
        return false;
    }
    auto type = j.find("type");
    if (type == j.end() || !type->is_string() || type->get_ref<const std::string&>() != "crash") {
        errors.push_back(place + ": not a crash record (its type is not \"crash\")");
        return false;
    }
    JsonFields fields(place, j, errors);
    size_t before = errors.size();
    fields.String("error_type", record.ErrorType);
    fields.String("message", record.Message);
    fields.String("time", record.Time);
    fields.String("version", record.Version);
    fields.Bool("fatal", record.Fatal);
    if (const nlohmann::json* signal = fields.Take("signal"); signal && !signal->is_null()) {
        if (signal->is_string())
            record.Signal = signal->get<std::string>();
        else
            fields.Error("signal", "expected a string or null, got " + Storage::JsonKindName(*signal));
    }
    if (const nlohmann::json* stack = fields.Take("stack")) {
        if (!stack->is_array()) {
            fields.Error("stack", "expected an array, got " + Storage::JsonKindName(*stack));
        } else {
            for (const auto& frame : *stack) {
                if (frame.is_string()) {
                    record.Stack.push_back(frame.get<std::string>());
                } else {
                    fields.Error("stack", "expected strings, got " + Storage::JsonKindName(frame));
                    break;
                }
            }
        }
    }
    return errors.size() == before;
}

// The count of lines already sent, 0 when there is no count file yet; an unreadable one is
// logged and counts as 0, so that the log is sent again rather than lost.
size_t ReadSentCount(const std::filesystem::path& sentFile) {
    if (!Storage::PathPresent(sentFile)) return 0;
    auto marker = Storage::ReadJsonObject(sentFile, MAX_SENT_FILE_BYTES);
    std::string problem;
    if (!marker) {
        problem = marker.Error();
    } else {
        auto sent = marker.Value().find("Sent");
        if (sent != marker.Value().end() && sent->is_number_unsigned()) return sent->get<size_t>();
        problem = Storage::Printable(sentFile.string()) + ": Sent: expected a whole number of at least 0, got " +
                  (sent == marker.Value().end() ? std::string("nothing")
                   : sent->is_number() ? JsonFields::Format(sent->get<double>())
                                       : Storage::JsonKindName(*sent));
    }
    Log::Error("Crashlytics: " + problem + "; the crash log is sent again from its start");
    return 0;
}

// Empties the log in place, so that a handler appending to it keeps its file.
bool EmptyCrashLog(const std::filesystem::path& file, std::string& error) {
    int fd = Storage::OpenRegularFile(file, O_WRONLY, error);
    if (fd < 0) return false;
    Storage::ClosedAtEnd closer(fd);
    if (::ftruncate(fd, 0) == 0) return true;
    error = Storage::Printable(file.string()) + ": cannot empty: " + std::strerror(errno);
    return false;
}

} // namespace

CrashLogContents ReadCrashLog(const std::filesystem::path& file, size_t after, size_t maxRecords) {
    CrashLogContents contents;
    if (!Storage::PathPresent(file)) return contents;
    auto text = Storage::ReadFile(file, MAX_CRASH_LOG_BYTES);
    if (!text) {
        contents.Errors.push_back(text.Error());
        return contents;
    }
    std::string_view rest = text.Value();
    std::vector<std::string> lineErrors;
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (contents.Lines >= after && !line.empty()) {
            if (contents.Records.size() >= maxRecords) {
                contents.More = true;
                break;
            }
            std::string place = Storage::Printable(file.string()) + ": line " + std::to_string(contents.Lines + 1);
            CrashRecord record;
            record.Line = contents.Lines + 1;
            lineErrors.clear();
            if (ParseRecord(line, place, record, lineErrors)) {
                contents.Records.push_back(std::move(record));
            } else if (++contents.Unreadable <= MAX_NAMED_LINES) {
                for (std::string& error : lineErrors) contents.Errors.push_back(std::move(error));
            }
        }
        ++contents.Lines;
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    if (contents.Unreadable > MAX_NAMED_LINES)
        contents.Errors.push_back(Storage::Printable(file.string()) + ": " +
                                  std::to_string(contents.Unreadable - MAX_NAMED_LINES) +
                                  " more lines that are not crash records");
    return contents;
}

bool CutCrashLog(const std::filesystem::path& file, size_t maxBytes, std::string& error) {
    int fd = Storage::OpenRegularFile(file, O_RDWR, error);
    if (fd < 0) return false;
    Storage::ClosedAtEnd closer(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size < 0 || static_cast<unsigned long long>(info.st_size) <= maxBytes)
        return false;
    std::string tail(maxBytes, '\0');
    ssize_t got = ::pread(fd, tail.data(), maxBytes, info.st_size - static_cast<off_t>(maxBytes));
    if (got < 0) {
        error = Storage::Printable(file.string()) + ": cannot read: " + std::strerror(errno);
        return false;
    }
    tail.resize(static_cast<size_t>(got));
    // The window starts inside a line unless the byte before it ends one: keep whole lines only.
    char before = '\n';
    if (::pread(fd, &before, 1, info.st_size - static_cast<off_t>(maxBytes) - 1) != 1) before = '\n';
    size_t start = 0;
    if (before != '\n') {
        size_t lineEnd = tail.find('\n');
        start = lineEnd == std::string::npos ? tail.size() : lineEnd + 1;
    }
    std::string_view kept = std::string_view(tail).substr(start);
    if (::ftruncate(fd, 0) != 0) {
        error = Storage::Printable(file.string()) + ": cannot cut: " + std::strerror(errno);
        return false;
    }
    size_t written = 0;
    while (written < kept.size()) {
        ssize_t n = ::pwrite(fd, kept.data() + written, kept.size() - written, static_cast<off_t>(written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = Storage::Printable(file.string()) + ": cannot write: " + std::strerror(errno);
            break;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

std::vector<CrashRecord> SendPendingCrashes(Client& client, const std::filesystem::path& folder) {
    std::filesystem::path logFile = folder / CRASH_LOG_FILE;
    std::filesystem::path sentFile = folder / CRASH_SENT_FILE;
    size_t sent = ReadSentCount(sentFile);
    auto storeCount = [&](size_t count) {
        auto status = Storage::WriteJsonAtomic(sentFile, nlohmann::json{{"Sent", count}});
        if (!status) Log::Error("Crashlytics: " + status.Error());
    };

    std::string error;
    if (CutCrashLog(logFile, MAX_CRASH_LOG_BYTES, error)) {
        Log::Error("Crashlytics: " + Storage::Printable(logFile.string()) + ": larger than " +
                   std::to_string(MAX_CRASH_LOG_BYTES) + " bytes; only its newest records are kept");
        // Its lines are numbered anew: every record left in it may be unsent.
        sent = 0;
        storeCount(0);
    } else if (!error.empty() && Storage::PathPresent(logFile)) {
        Log::Error("Crashlytics: " + error);
        return {};
    }

    CrashLogContents contents = ReadCrashLog(logFile, sent, CRASH_BATCH);
    // A log shorter than the count was replaced: everything in it is new.
    if (sent > contents.Lines) {
        sent = 0;
        contents = ReadCrashLog(logFile, 0, CRASH_BATCH);
    }
    for (const std::string& line : contents.Errors) Log::Error("Crashlytics: " + line);

    std::vector<CrashRecord> out;
    for (const CrashRecord& r : contents.Records) {
        client.RecordUnhandled(r.ErrorType, r.Message);
        Log::Info("Crashlytics: sent the crash report of the previous run: " + r.ErrorType + ": " + r.Message);
        out.push_back(r);
    }
    if (contents.More) {
        storeCount(contents.Lines);
    } else if (contents.Lines > 0) {
        // All of it is sent: what stays on disk would only be sent again or take room.
        if (!EmptyCrashLog(logFile, error)) {
            Log::Error("Crashlytics: " + error);
            storeCount(contents.Lines);
        } else {
            storeCount(0);
        }
    } else if (sent != 0) {
        storeCount(0);
    }
    return out;
}

} // namespace Engine::Analytics
