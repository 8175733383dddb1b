// Whether the order can still be served from the board as it stands, worked out by the solver on
// a worker thread (a hopeless board means searching every board it can reach, which can take
// longer than a frame); the answer comes back on the main thread through the runtime's
// dispatcher.
#pragma once

#include <atomic>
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

    // When set, Start waits for its worker, so the answer always arrives at the start of the
    // next frame: a scripted playtest then gives the same trace on every machine.
    static void SetWaitForAnswers(bool wait) { _waitForAnswers = wait; }

private:
    Engine::Runtime& _runtime;
    std::thread _thread;
    std::shared_ptr<std::atomic<bool>> _cancel;
    // The number of the check whose answer may still be delivered; read on the main thread only.
    std::shared_ptr<int> _current = std::make_shared<int>(0);
    static inline bool _waitForAnswers = false;
};
