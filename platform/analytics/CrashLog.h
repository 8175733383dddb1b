// The crash log the crash handler writes, read back on the next start: every crash not yet
// sent is handed to the analytics client and then counted as sent, so each is sent once.
//
// Files in the data folder: crashes.jsonl (one record a line, see CrashHandler.h) and
// crashes.sent.json ({"Sent": N}, the number of lines already sent). Neither is ever cut down,
// so a record stays on disk after it was sent.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/analytics/AnalyticsClient.h"

namespace Engine::Analytics {

inline constexpr const char* CRASH_LOG_FILE = "crashes.jsonl";
inline constexpr const char* CRASH_SENT_FILE = "crashes.sent.json";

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
    std::vector<CrashRecord> Records;  // one per readable line, in file order
    std::vector<std::string> Errors;   // "<file>: line N: ..." for each line that isn't a record
    size_t Lines = 0;                  // lines in the file, readable or not
};

CrashLogContents ReadCrashLog(const std::filesystem::path& file);

// Sends the records of `folder`'s crash log past those already sent, through `client`
// (RecordUnhandled), logs one line for each ("Crashlytics: sent the crash report of the previous
// run: TYPE: MESSAGE"), and stores the new count. Returns what it sent.
std::vector<CrashRecord> SendPendingCrashes(Client& client, const std::filesystem::path& folder);

} // namespace Engine::Analytics
