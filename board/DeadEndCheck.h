// Whether the order can still be served from the board as it stands, worked out by the solver
// (a hopeless board means searching every board it can reach, which can take longer than a
// frame): on a worker thread, or, where the game's configuration allows no worker threads, a
// slice of the search per frame on the frame loop so that no frame waits for it. Either way the
// answer comes back on the main thread at the start of a later frame.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>

#include "board/HintAdvisor.h"
#include "platform/engine/Runtime.h"

class DeadEndCheck {
public:
    enum class Answer {
        SERVABLE,  // some sequence of swipes still wins
        DEAD_END,  // no sequence of swipes wins any more
        UNKNOWN,   // the search gave up first
    };

    // Boards a check on the frame loop explores per frame: a millisecond or two of work on a
    // desktop. A slower machine (a phone's browser) explores fewer: a frame's slice stops once it
    // has taken SLICE_MS, checked every STATES_PER_STEP boards.
    static constexpr std::size_t STATES_PER_FRAME = 1500;
    static constexpr std::size_t STATES_PER_STEP = 100;
    static constexpr double SLICE_MS = 2.0;

    // Reads the runtime's `app.workerThreads` to choose between a thread and frame slices.
    explicit DeadEndCheck(Engine::Runtime& runtime);
    // Cancels a check under way and waits for its thread.
    ~DeadEndCheck();
    DeadEndCheck(const DeadEndCheck&) = delete;
    DeadEndCheck& operator=(const DeadEndCheck&) = delete;

    // Checks `search`; `onAnswer` runs on the main thread at the start of a later frame. A check
    // already under way is cancelled first, and its answer is never delivered.
    void Start(HintSearch search, std::function<void(Answer)> onAnswer);
    // Stops the check under way; its answer is never delivered.
    void Cancel();
    // Frames a check on the frame loop has taken so far (the frame that delivered it included).
    int SlicesRun() const { return _slicesRun; }

    // When set, Start finishes the search before it returns, so the answer always arrives at the
    // start of the next frame: a scripted playtest then gives the same trace on every machine,
    // with worker threads or without.
    static void SetWaitForAnswers(bool wait) { _waitForAnswers = wait; }

private:
    static Answer AnswerOf(const Hint& hint);
    void StartSlices(HintSearch search, std::function<void(Answer)> onAnswer);
    // One frame's slice of the search; true once it has its answer.
    static bool SliceOfFrame(HintSearchInSlices& search);

    Engine::Runtime& _runtime;
    std::thread _thread;
    std::shared_ptr<std::atomic<bool>> _cancel;
    // The number of the check whose answer may still be delivered; read on the main thread only.
    std::shared_ptr<int> _current = std::make_shared<int>(0);
    // A check on the frame loop: its search and the frame hook that runs a slice of it.
    std::unique_ptr<HintSearchInSlices> _slices;
    int _hook = 0;
    int _slicesRun = 0;
    static inline bool _waitForAnswers = false;
};
