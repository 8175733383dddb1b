// The worker thread of a check, or its slices on the frame loop, and the hand-over of its answer.
#include "board/DeadEndCheck.h"

#include <algorithm>
#include <chrono>

DeadEndCheck::DeadEndCheck(Engine::Runtime& runtime) : _runtime(runtime) {}

DeadEndCheck::~DeadEndCheck() { Cancel(); }

DeadEndCheck::Answer DeadEndCheck::AnswerOf(const Hint& hint) {
    return hint.kind == Hint::Kind::UNWINNABLE  ? Answer::DEAD_END
           : hint.kind == Hint::Kind::NOT_FOUND ? Answer::UNKNOWN
                                                : Answer::SERVABLE;
}

void DeadEndCheck::Cancel() {
    ++*_current;
    if (_cancel) _cancel->store(true);
    if (_thread.joinable()) _thread.join();
    _cancel = nullptr;
    if (_hook) _runtime.RemoveFrameHook(_hook);
    _hook = 0;
    _slices.reset();
}

void DeadEndCheck::Start(HintSearch search, std::function<void(Answer)> onAnswer) {
    Cancel();
    if (!_runtime.app.workerThreads) {
        StartSlices(std::move(search), std::move(onAnswer));
        return;
    }
    int number = *_current;
    _cancel = std::make_shared<std::atomic<bool>>(false);
    std::weak_ptr<int> current = _current;
    Engine::Runtime* runtime = &_runtime;
    _thread = std::thread([runtime, search = std::move(search), onAnswer = std::move(onAnswer), cancel = _cancel,
                           current = std::move(current), number]() mutable {
        Hint hint = RunHintSearch(search, cancel.get());
        if (cancel->load()) return;
        Answer answer = AnswerOf(hint);
        // The check's owner joins this thread before it goes, so the runtime is still there.
        runtime->Post([current = std::move(current), number, answer, onAnswer = std::move(onAnswer)] {
            auto live = current.lock();
            if (live && *live == number) onAnswer(answer);
        });
    });
    if (_waitForAnswers) _thread.join();
}

bool DeadEndCheck::SliceOfFrame(HintSearchInSlices& search) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point started = Clock::now();
    for (std::size_t done = 0; done < STATES_PER_FRAME; done += STATES_PER_STEP) {
        if (search.Step(std::min(STATES_PER_STEP, STATES_PER_FRAME - done))) return true;
        if (std::chrono::duration<double, std::milli>(Clock::now() - started).count() >= SLICE_MS) return false;
    }
    return false;
}

void DeadEndCheck::StartSlices(HintSearch search, std::function<void(Answer)> onAnswer) {
    _slicesRun = 0;
    if (_waitForAnswers) {
        // The whole search now, the answer at the start of the next frame, as a joined thread
        // gives it.
        Answer answer = AnswerOf(RunHintSearch(search));
        std::weak_ptr<int> current = _current;
        _runtime.Post([current = std::move(current), number = *_current, answer, onAnswer = std::move(onAnswer)] {
            auto live = current.lock();
            if (live && *live == number) onAnswer(answer);
        });
        return;
    }
    _slices = std::make_unique<HintSearchInSlices>(std::move(search));
    // The hook runs at the start of each frame, beside the answers other checks post; it ends
    // itself with the answer. Cancel (and the destructor) remove it first.
    _hook = _runtime.AddFrameHook(Engine::FrameStage::Input, [this, onAnswer = std::move(onAnswer)] {
        ++_slicesRun;
        if (!SliceOfFrame(*_slices)) return;
        Answer answer = AnswerOf(*_slices->Answer());
        // The runtime keeps this hook alive until it returns.
        _runtime.RemoveFrameHook(_hook);
        _hook = 0;
        _slices.reset();
        onAnswer(answer);
    });
}
