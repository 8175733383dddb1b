// The worker thread of a check and the hand-over of its answer.
#include "board/DeadEndCheck.h"

DeadEndCheck::DeadEndCheck(Engine::Runtime& runtime) : _runtime(runtime) {}

DeadEndCheck::~DeadEndCheck() { Cancel(); }

void DeadEndCheck::Cancel() {
    ++*_current;
    if (_cancel) _cancel->store(true);
    if (_thread.joinable()) _thread.join();
    _cancel = nullptr;
}

void DeadEndCheck::Start(HintSearch search, std::function<void(Answer)> onAnswer) {
    Cancel();
    int number = *_current;
    _cancel = std::make_shared<std::atomic<bool>>(false);
    std::weak_ptr<int> current = _current;
    Engine::Runtime* runtime = &_runtime;
    _thread = std::thread([runtime, search = std::move(search), onAnswer = std::move(onAnswer), cancel = _cancel,
                           current = std::move(current), number]() mutable {
        Hint hint = RunHintSearch(search, cancel.get());
        if (cancel->load()) return;
        Answer answer = hint.kind == Hint::Kind::UNWINNABLE ? Answer::DEAD_END
                        : hint.kind == Hint::Kind::NOT_FOUND ? Answer::UNKNOWN
                                                              : Answer::SERVABLE;
        // The check's owner joins this thread before it goes, so the runtime is still there.
        runtime->Post([current = std::move(current), number, answer, onAnswer = std::move(onAnswer)] {
            auto live = current.lock();
            if (live && *live == number) onAnswer(answer);
        });
    });
    if (_waitForAnswers) _thread.join();
}
