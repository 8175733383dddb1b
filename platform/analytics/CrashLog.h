// The crash log the crash handler writes, read back on the next start: every crash not yet
// sent is handed to the analytics client and then counted as sent, so each is sent once.
//
// Files in the data folder: crashes.jsonl (one record a line, see CrashHandler.h) and
// crashes.sent.json ({"Sent": N}, the number of lines already sent). The log stays small: once
// every line of it has been sent it is emptied (and the count set back to 0), at most
// CRASH_BATCH records go per start, and a log grown past MAX_CRASH_LOG_BYTES (many runs that
// crashed without sending, or a file put there) is cut to its newest whole lines at the next start.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/analytics/AnalyticsClient.h"

namespace Engine::Analytics {

inline constexpr const char* CRASH_LOG_FILE = "crashes.jsonl";
inline constexpr const char* CRASH_SENT_FILE = "crashes.sent.json";

inline constexpr size_t MAX_CRASH_LOG_BYTES = 512 * 1024;  // a record is about 1 KB
inline constexpr size_t CRASH_BATCH = 20;                  // records sent per start at most
inline constexpr size_t MAX_NAMED_LINES = 5;               // unreadable lines named per read

struct CrashRecord {
    std::string ErrorType;
    std::string Message;
    std::string Signal;  // empty for an exception
    std::string Time;
    std::string Version;
    std::vector<std::string> Stack;
    bool Fatal = true;
    size_t Line = 0;  // one-based line in the crash log
};

struct CrashLogContents {
    std::vector<CrashRecord> Records;  // one per readable line read, in file order
    // "<file>: line N: ..." for the first MAX_NAMED_LINES lines read that aren't records, and
    // then one line with the count of the others; or the one reason the file can't be read.
    std::vector<std::string> Errors;
    size_t Unreadable = 0;             // lines read that aren't records
    size_t Lines = 0;                  // lines up to the last one read, readable or not
    bool More = false;                 // stopped at `maxRecords` with records left after Lines
};

// Reads the crash log at `file` (a regular file of at most MAX_CRASH_LOG_BYTES; none is no
// record) from the line after `after`, up to `maxRecords` records. Never throws: a line that is
// not a crash record of the expected shape is counted and named, and the reading goes on.
CrashLogContents ReadCrashLog(const std::filesystem::path& file, size_t after = 0,
                              size_t maxRecords = static_cast<size_t>(-1));

// Cuts a crash log longer than `maxBytes` to its newest whole lines within `maxBytes`, in place
// (a crash handler appending to it keeps appending at its end). True when it was cut; an error
// leaves it as it was and is put in `error`.
bool CutCrashLog(const std::filesystem::path& file, size_t maxBytes, std::string& error);

// Sends up to CRASH_BATCH records of `folder`'s crash log past those already sent, through
// `client` (RecordUnhandled), logs one line for each ("Crashlytics: sent the crash report of the
// previous run: TYPE: MESSAGE") and one for each unreadable line passed (named once: the count
// moves past it), and stores the new count, emptying the log when all of it is sent. Returns what
// it sent.
std::vector<CrashRecord> SendPendingCrashes(Client& client, const std::filesystem::path& folder);

} // namespace Engine::Analytics
