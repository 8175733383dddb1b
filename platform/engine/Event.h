// A multicast event: listeners are added and removed by id, and may be changed while the event
// is being raised (a raise walks a copy of the listeners taken when it began).
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace Engine {

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    int Add(Listener listener) {
        int id = _nextId++;
        _listeners.push_back({id, std::move(listener)});
        return id;
    }
    void Remove(int id) {
        std::erase_if(_listeners, [id](const Entry& e) { return e.id == id; });
    }
    void Invoke(Args... args) {
        std::vector<Entry> copy = _listeners;
        for (auto& e : copy) e.fn(args...);
    }
    size_t Count() const { return _listeners.size(); }

private:
    struct Entry {
        int id;
        Listener fn;
    };
    std::vector<Entry> _listeners;
    int _nextId = 1;
};

} // namespace Engine
