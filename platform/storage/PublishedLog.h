// Records a platform stand-in publishes: each is appended to a JSON-lines file, kept in a bounded
// in-memory history and passed to every listener. Shared by the analytics client and the
// game-progress reporter.
#pragma once

#include <algorithm>
#include <filesystem>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/engine/BoundedHistory.h"
#include "platform/storage/JsonLines.h"

namespace Engine::Storage {

// Contract: Record has ToJson(). Any thread; a record is written before any listener sees it,
// and listeners run outside the lock, so one may add or remove listeners.
template <class Record>
class PublishedLog {
public:
    using Listener = std::function<void(const Record&)>;

    explicit PublishedLog(std::filesystem::path file) : _file(std::move(file)) {}
    PublishedLog(const PublishedLog&) = delete;
    PublishedLog& operator=(const PublishedLog&) = delete;

    int AddListener(Listener listener) {
        std::lock_guard lock(_mutex);
        int id = _nextListenerId++;
        _listeners.emplace_back(id, std::move(listener));
        return id;
    }
    void RemoveListener(int id) {
        std::lock_guard lock(_mutex);
        std::erase_if(_listeners, [id](const auto& entry) { return entry.first == id; });
    }
    // The latest records, about HISTORY_CAPACITY of them at most.
    std::vector<Record> Records() const {
        std::lock_guard lock(_mutex);
        return _records;
    }
    void Publish(Record record) {
        std::vector<std::pair<int, Listener>> listeners;
        {
            std::lock_guard lock(_mutex);
            _file.Append(record.ToJson());
            AppendBounded(_records, record);
            listeners = _listeners;
        }
        for (auto& [id, listener] : listeners) listener(record);
    }
    const std::filesystem::path& FilePath() const { return _file.Path(); }

private:
    JsonLinesFile _file;
    mutable std::mutex _mutex;
    std::vector<Record> _records;
    std::vector<std::pair<int, Listener>> _listeners;
    int _nextListenerId = 1;
};

} // namespace Engine::Storage
