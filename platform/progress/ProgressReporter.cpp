// Records game-progress reports to a JSON-lines file and to listeners.
#include "platform/progress/ProgressReporter.h"


#include "platform/storage/Storage.h"

namespace Engine::Progress {

namespace {
std::unique_ptr<Reporter> g_shared;
// Guards only the g_shared pointer. The reference that Shared returns is used after the lock is
// released.
std::mutex g_sharedMutex;
} // namespace

nlohmann::json Report::ToJson() const {
    nlohmann::json line;
    line["type"] = Kind == ReportKind::GameStarted ? "game_started" : "game_finished";
    line["level"] = Level;
    // A started report leaves these two members out instead of writing false and 0.
    if (Kind == ReportKind::GameFinished) {
        line["level_completed"] = LevelCompleted;
        line["score"] = Score;
    }
    if (!Extra.empty()) {
        nlohmann::json properties = nlohmann::json::object();
        for (const auto& entry : Extra) {
            nlohmann::json& slot = properties[entry.first];
            // Assigns whichever type the variant holds, so the JSON type follows it: an int64_t 3
            // is written as 3, a double 3 as 3.0.
            std::visit([&slot](const auto& v) { slot = v; }, entry.second);
        }
        line["properties"] = std::move(properties);
    }
    return line;
}

Reporter::Reporter(const std::filesystem::path& folder) : _log(folder / "progress.jsonl") {}

void Reporter::GameStarted(std::string_view level, const Properties& extra) {
    Publish(Report{ReportKind::GameStarted, std::string(level), false, 0, extra});
}

void Reporter::GameFinished(bool levelCompleted, double score, std::string_view level, const Properties& extra) {
    Publish(Report{ReportKind::GameFinished, std::string(level), levelCompleted, score, extra});
}

Reporter& Reporter::Shared() {
    std::lock_guard lock(g_sharedMutex);
    // Created on first use, so a reporter installed earlier is returned as it is and the default
    // one is never opened.
    if (!g_shared) g_shared = std::make_unique<Reporter>(Storage::PersistentDataPath());
    return *g_shared;
}

void Reporter::InstallShared(std::unique_ptr<Reporter> reporter) {
    std::lock_guard lock(g_sharedMutex);
    // The previous reporter is destroyed here, which ends references to it. Installing null makes
    // the next Shared call create the default again.
    g_shared = std::move(reporter);
}

} // namespace Engine::Progress
