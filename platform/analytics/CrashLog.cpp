// Reading the crash log and sending what the last runs left in it.
#include "platform/analytics/CrashLog.h"

#include <sstream>

#include "platform/engine/Log.h"
#include "platform/storage/Storage.h"

namespace Engine::Analytics {

CrashLogContents ReadCrashLog(const std::filesystem::path& file) {
    CrashLogContents contents;
    if (!Storage::FileExists(file)) return contents;
    auto text = Storage::ReadFile(file);
    if (!text) {
        contents.Errors.push_back(text.Error());
        return contents;
    }
    std::istringstream in(text.Value());
    for (std::string line; std::getline(in, line);) {
        ++contents.Lines;
        if (line.empty()) continue;
        std::string place = file.string() + ": line " + std::to_string(contents.Lines);
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object() || j.value("type", "") != "crash") {
            contents.Errors.push_back(place + ": not a crash record (cut short?)");
            continue;
        }
        try {
            CrashRecord r;
            r.Line = contents.Lines;
            r.ErrorType = j.value("error_type", "");
            r.Message = j.value("message", "");
            if (j.contains("signal") && j["signal"].is_string()) r.Signal = j["signal"];
            r.Time = j.value("time", "");
            r.Version = j.value("version", "");
            r.Fatal = j.value("fatal", true);
            if (j.contains("stack") && j["stack"].is_array())
                for (const auto& frame : j["stack"])
                    if (frame.is_string()) r.Stack.push_back(frame);
            contents.Records.push_back(std::move(r));
        } catch (const nlohmann::json::exception& e) {
            contents.Errors.push_back(place + ": " + e.what());
        }
    }
    return contents;
}

std::vector<CrashRecord> SendPendingCrashes(Client& client, const std::filesystem::path& folder) {
    std::filesystem::path logFile = folder / CRASH_LOG_FILE;
    std::filesystem::path sentFile = folder / CRASH_SENT_FILE;
    CrashLogContents contents = ReadCrashLog(logFile);
    size_t sent = 0;
    if (Storage::FileExists(sentFile)) {
        auto marker = Storage::ReadJson(sentFile);
        if (marker && marker.Value().is_object() && marker.Value().value("Sent", -1) >= 0)
            sent = marker.Value()["Sent"].get<size_t>();
        else
            Log::Error(sentFile.string() + ": unreadable; the crash log is sent again from its start");
    }
    // A log shorter than the count was replaced: everything in it is new.
    if (sent > contents.Lines) sent = 0;
    for (const std::string& error : contents.Errors) Log::Error("Crashlytics: " + error);

    std::vector<CrashRecord> out;
    for (const CrashRecord& r : contents.Records) {
        if (r.Line <= sent) continue;
        client.RecordUnhandled(r.ErrorType, r.Message);
        Log::Info("Crashlytics: sent the crash report of the previous run: " + r.ErrorType + ": " + r.Message);
        out.push_back(r);
    }
    if (contents.Lines != sent) {
        auto status = Storage::WriteJsonAtomic(sentFile, nlohmann::json{{"Sent", contents.Lines}});
        if (!status) Log::Error("Crashlytics: " + status.Error());
    }
    return out;
}

} // namespace Engine::Analytics
