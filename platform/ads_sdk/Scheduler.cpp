// The two ways delayed calls run.
#include "platform/ads_sdk/Scheduler.h"

#include <algorithm>

namespace Engine::Ads {

// The key pairs the due time with a running number, so calls due at the same moment keep their
// scheduling order and never collide in the map. The time base is the last pumped time: after
// Pump(10), a delay of 0.5 is due at 10.5 and a delay of -1 at 10.
void PumpedScheduler::After(double seconds, std::function<void()> call) {
    std::lock_guard lock(_mutex);
    _calls.emplace(std::make_pair(_now + std::max(0.0, seconds), _sequence++), std::move(call));
}

double PumpedScheduler::Now() const {
    std::lock_guard lock(_mutex);
    return _now;
}

size_t PumpedScheduler::PendingCount() const {
    std::lock_guard lock(_mutex);
    return _calls.size();
}

void PumpedScheduler::Pump(double now) {
    while (true) {
        std::function<void()> call;
        {
            std::lock_guard lock(_mutex);
            _now = std::max(_now, now);
            auto first = _calls.begin();
            if (first == _calls.end() || first->first.first > _now) return;
            call = std::move(first->second);
            _calls.erase(first);
        }
        // Runs with the lock released, because the call may itself use After, Now or PendingCount.
        // Each turn looks at the map afresh, so a call that keeps rescheduling itself with no
        // delay keeps Pump from returning.
        call();
    }
}

// The thread starts in Run at once, so _worker has to stay the last member: the mutex, the map and
// the flag are then already constructed.
ThreadScheduler::ThreadScheduler() : _worker([this] { Run(); }) {}

ThreadScheduler::~ThreadScheduler() { Stop(); }

void ThreadScheduler::Stop() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    // The worker must retake the lock to leave its wait, so the join comes after the lock is
    // released. A second Stop finds nothing joinable. A scheduled call must not call Stop, since
    // the worker would be joining itself.
    if (_worker.joinable()) _worker.join();
    // Calls that never ran are destroyed with the scheduler, on the destroying thread.
}

double ThreadScheduler::Now() const { return std::chrono::duration<double>(Clock::now() - _start).count(); }

void ThreadScheduler::After(double seconds, std::function<void()> call) {
    auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(0.0, seconds)));
    {
        std::lock_guard lock(_mutex);
        _calls.emplace(std::make_pair(due, _sequence++), std::move(call));
    }
    // The new call may be due before the one the worker is sleeping towards, so the worker is
    // woken to look at the front of the map again.
    _wake.notify_all();
}

void ThreadScheduler::Run() {
    std::unique_lock lock(_mutex);
    while (!_stopping) {
        if (_calls.empty()) {
            _wake.wait(lock);
            continue;
        }
        auto first = _calls.begin();
        if (first->first.first > Clock::now()) {
            _wake.wait_until(lock, first->first.first);
            continue;
        }
        std::function<void()> call = std::move(first->second);
        _calls.erase(first);
        lock.unlock();
        call();
        call = nullptr;  // whatever the call captured goes before the lock is taken again
        lock.lock();
    }
}

} // namespace Engine::Ads
