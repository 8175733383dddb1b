// Delayed calls for the simulated ad network and the ads kit's waits: either pumped by the frame
// loop on a clock it is given (headless runs and tests: deterministic), or run by a worker thread
// after real delays (the window, as a device's SDK does).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace Engine::Ads {

// Contract: After may be called from any thread, also from inside a running call. Calls due at
// the same time run in the order they were scheduled. Destroying the scheduler drops every call
// that has not run; a call that is running finishes first.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    // Runs `call` once, `seconds` from now (0 or less: as soon as possible, never inside After).
    virtual void After(double seconds, std::function<void()> call) = 0;
    // Seconds on this scheduler's clock.
    virtual double Now() const = 0;
    // Drops every call that has not run and waits for a running one to finish; no call runs
    // afterwards. Its owner stops it while what the calls reach is still whole.
    virtual void Stop() {}
};

// Runs calls only inside Pump, on the pumping thread, by the time the pump is given.
class PumpedScheduler final : public Scheduler {
public:
    void After(double seconds, std::function<void()> call) override;
    double Now() const override;
    // Moves the clock to `now` (never backwards) and runs every call due by then, including
    // calls that the running ones schedule for a time already reached.
    void Pump(double now);
    size_t PendingCount() const;

private:
    mutable std::mutex _mutex;
    double _now = 0;
    uint64_t _sequence = 0;
    std::map<std::pair<double, uint64_t>, std::function<void()>> _calls;
};

// Runs calls on a worker thread of its own after real delays.
class ThreadScheduler final : public Scheduler {
public:
    ThreadScheduler();
    ~ThreadScheduler() override;
    ThreadScheduler(const ThreadScheduler&) = delete;
    ThreadScheduler& operator=(const ThreadScheduler&) = delete;

    void After(double seconds, std::function<void()> call) override;
    double Now() const override;
    void Stop() override;

private:
    using Clock = std::chrono::steady_clock;
    void Run();

    const Clock::time_point _start = Clock::now();
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stopping = false;
    uint64_t _sequence = 0;
    std::map<std::pair<Clock::time_point, uint64_t>, std::function<void()>> _calls;
    std::thread _worker;
};

} // namespace Engine::Ads
