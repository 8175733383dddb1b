// Records game-progress reports to a JSON-lines file and to listeners.
#include "platform/progress/ProgressReporter.h"

#include "platform/engine/BoundedHistory.h"

#include "platform/storage/Storage.h"

namespace Engine::Progress {

namespace {
std::unique_ptr<Reporter> g_shared;
std::mutex g_sharedMutex;
} // namespace

nlohmann::json Report::ToJson() const {
    nlohmann::json line;
    line["type"] = Kind == ReportKind::GameStarted ? "game_started" : "game_finished";
    line["level"] = Level;
    if (Kind == ReportKind::GameFinished) {
        line["level_completed"] = LevelCompleted;
        line["score"] = Score;
    }
    if (!Extra.empty()) {
        nlohmann::json properties = nlohmann::json::object();
        for (const auto& entry : Extra) {
            nlohmann::json& slot = properties[entry.first];
            std::visit([&slot](const auto& v) { slot = v; }, entry.second);
        }
        line["properties"] = std::move(properties);
    }
    return line;
}

Reporter::Reporter(const std::filesystem::path& folder) : _file(folder / "progress.jsonl") {}

void Reporter::GameStarted(std::string_view level, const Properties& extra) {
    Publish(Report{ReportKind::GameStarted, std::string(level), false, 0, extra});
}

void Reporter::GameFinished(bool levelCompleted, double score, std::string_view level, const Properties& extra) {
    Publish(Report{ReportKind::GameFinished, std::string(level), levelCompleted, score, extra});
}

int Reporter::AddListener(Listener listener) {
    std::lock_guard lock(_mutex);
    int id = _nextListenerId++;
    _listeners.emplace_back(id, std::move(listener));
    return id;
}

void Reporter::RemoveListener(int id) {
    std::lock_guard lock(_mutex);
    std::erase_if(_listeners, [id](const auto& entry) { return entry.first == id; });
}

std::vector<Report> Reporter::Reports() const {
    std::lock_guard lock(_mutex);
    return _reports;
}

void Reporter::Publish(Report report) {
    std::vector<std::pair<int, Listener>> listeners;
    {
        std::lock_guard lock(_mutex);
        _file.Append(report.ToJson());
        AppendBounded(_reports, report);
        listeners = _listeners;
    }
    for (auto& [id, listener] : listeners) listener(report);
}

Reporter& Reporter::Shared() {
    std::lock_guard lock(g_sharedMutex);
    if (!g_shared) g_shared = std::make_unique<Reporter>(Storage::PersistentDataPath());
    return *g_shared;
}

void Reporter::InstallShared(std::unique_ptr<Reporter> reporter) {
    std::lock_guard lock(g_sharedMutex);
    g_shared = std::move(reporter);
}

} // namespace Engine::Progress
