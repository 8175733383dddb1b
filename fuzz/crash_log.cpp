// Fuzzes the crash log and its sent count, which the game writes for itself and reads back at the
// next start: the input is split at its first NUL byte into the log and the count file. Sending
// never throws, every record read is sent once (sending again sends nothing new), what is left
// on disk stays within the log's size cap, and every error line names its file.
#include "fuzz/FuzzSupport.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/analytics/CrashLog.h"
#include "platform/engine/Log.h"
#include "platform/storage/Storage.h"

namespace {

using namespace Engine::Analytics;

void CheckErrors(const Engine::LogCapture& log, const std::filesystem::path& folder) {
    for (const std::string& line : log.Errors()) {
        const std::string prefix = "Crashlytics: ";
        FUZZ_CHECK(line.starts_with(prefix), "an error line without its sender: " + line.substr(0, 200));
        Fuzz::CheckError(std::string_view(line).substr(prefix.size()), folder.string());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Quiet();
    std::string_view input = Fuzz::Text(data, size);
    size_t split = input.find('\0');
    std::string_view logText = input.substr(0, split);
    std::filesystem::path folder = Fuzz::Scratch() / "crashes";
    Fuzz::WriteScratch("crashes/" + std::string(CRASH_LOG_FILE), logText);
    std::filesystem::path sentFile = folder / CRASH_SENT_FILE;
    if (split != std::string_view::npos)
        Fuzz::WriteScratch("crashes/" + std::string(CRASH_SENT_FILE), input.substr(split + 1));
    else
        std::filesystem::remove(sentFile);

    Client client({}, folder);
    size_t crashes = 0;
    client.AddListener([&](const Record& r) { crashes += r.Kind == RecordKind::Crash ? 1 : 0; });
    size_t sent = 0;
    {
        Engine::LogCapture log;
        std::vector<CrashRecord> first = SendPendingCrashes(client, folder);
        FUZZ_CHECK(first.size() <= CRASH_BATCH, "more records than a batch in one start");
        sent += first.size();
        CheckErrors(log, folder);
    }
    // Later starts send what is left, a batch each, and then nothing more.
    for (int start = 0; start < 1000; ++start) {
        Engine::LogCapture log;
        std::vector<CrashRecord> more = SendPendingCrashes(client, folder);
        CheckErrors(log, folder);
        if (more.empty()) break;
        sent += more.size();
    }
    FUZZ_CHECK(SendPendingCrashes(client, folder).empty(), "a record was sent twice");
    auto left = Engine::Storage::ReadFile(folder / CRASH_LOG_FILE, MAX_CRASH_LOG_BYTES);
    FUZZ_CHECK(!left || left.Value().empty(), "the log still holds what was sent");
    FUZZ_CHECK(crashes == sent, "the client has other records than those sent");
    return 0;
}
