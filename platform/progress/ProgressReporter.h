// The publisher's game-progress reporting: game started and game finished, as JSON lines.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/storage/PublishedLog.h"

namespace Engine::Progress {

using PropertyValue = std::variant<std::string, int64_t, double, bool>;
using Properties = std::map<std::string, PropertyValue>;

enum class ReportKind { GameStarted, GameFinished };

struct Report {
    ReportKind Kind = ReportKind::GameStarted;
    std::string Level;
    bool LevelCompleted = false;  // finished reports only
    double Score = 0;             // finished reports only
    Properties Extra;
    bool operator==(const Report&) const = default;
    // {"type":"game_started","level":"0"} or
    // {"type":"game_finished","level":"0","level_completed":true,"score":1.0,"properties":{...}}
    nlohmann::json ToJson() const;
};

// Contract: reports are written to `folder`/progress.jsonl, kept in memory in order and passed to
// every listener after they are written. Any thread; listeners run outside the lock.
class Reporter {
public:
    using Listener = std::function<void(const Report&)>;

    explicit Reporter(const std::filesystem::path& folder);
    Reporter(const Reporter&) = delete;
    Reporter& operator=(const Reporter&) = delete;

    void GameStarted(std::string_view level, const Properties& extra = {});
    void GameFinished(bool levelCompleted, double score, std::string_view level, const Properties& extra = {});

    int AddListener(Listener listener) { return _log.AddListener(std::move(listener)); }
    void RemoveListener(int id) { _log.RemoveListener(id); }
    // The latest reports, about HISTORY_CAPACITY of them at most.
    std::vector<Report> Reports() const { return _log.Records(); }
    const std::filesystem::path& FilePath() const { return _log.FilePath(); }

    // The process's reporter, in the persistent data folder until another one is installed.
    // Install before anything holds a reference to the shared reporter.
    static Reporter& Shared();
    static void InstallShared(std::unique_ptr<Reporter> reporter);

private:
    void Publish(Report report) { _log.Publish(std::move(report)); }

    Storage::PublishedLog<Report> _log;
};

} // namespace Engine::Progress
