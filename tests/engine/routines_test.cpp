// Routines and tasks: waits in game and real time, stopping, ownership, and yields.
#include <thread>
#include <vector>

#include "EngineFixture.h"

namespace {

using Engine::Routine;
using Engine::Task;

// Starts routines and tasks on a headless runtime and moves them on frame by frame, checking at
// which frame each one resumes. Waiter's routines push a different number at each step into a log
// kept in the component itself, so the log shows who ran and in what order; the tasks count their
// steps through a pointer instead. Either kind runs synchronously up to its first suspension when
// started, and after that the tests push it forward with backend.Advance.
struct Waiter : Engine::Component {
    std::vector<int> log;
    Routine GameWait(double s) {
        log.push_back(0);
        co_await Engine::WaitForSeconds(s);
        log.push_back(1);
    }
    Routine RealWait(double s) {
        co_await Engine::WaitForSecondsRealtime(s);
        log.push_back(2);
    }
    Routine Forever() {
        while (true) {
            log.push_back(3);
            co_await Engine::NextFrame();
        }
    }
};

TEST_F(EngineTest, GameTimeWaitsHoldAtTimeScaleZeroRealTimeWaitsDoNot) {
    auto* w = runtime.CreateObject("w")->AddComponent<Waiter>();
    w->StartCoroutine(w->GameWait(1.0));
    w->StartCoroutine(w->RealWait(1.0));
    EXPECT_EQ(w->log, (std::vector<int>{0})) << "a routine runs at once up to its first wait";

    runtime.timeScale = 0;
    // Two seconds pass in real time while game time stands still, so RealWait adds its 2 and
    // GameWait stays suspended.
    backend.AdvanceSeconds(2.0);
    EXPECT_EQ(w->log, (std::vector<int>{0, 2}));

    runtime.timeScale = 1;
    // The pause added nothing to the game-time wait: after 59 frames of 1/60 s it is still one
    // frame short.
    backend.Advance(59);
    EXPECT_EQ(w->log, (std::vector<int>{0, 2}));
    backend.Advance(1);
    EXPECT_EQ(w->log, (std::vector<int>{0, 2, 1}));
}

TEST_F(EngineTest, WaitForOneSecondEndsOnTheSixtiethFrame) {
    auto* w = runtime.CreateObject("w")->AddComponent<Waiter>();
    w->StartCoroutine(w->GameWait(1.0));
    // Guards the rounding at the end: sixty additions of 1/60 can fall just short of 1.0, and a
    // wait that took this literally would end on frame 61.
    backend.Advance(59);
    EXPECT_EQ(w->log.size(), 1u);
    backend.Advance(1);
    EXPECT_EQ(w->log.size(), 2u);
}

TEST_F(EngineTest, RoutinesStopByIdAndWithTheirOwner) {
    Engine::GameObject* o = runtime.CreateObject("w");
    auto* w = o->AddComponent<Waiter>();
    Engine::RoutineId id = w->StartCoroutine(w->Forever());
    // One entry comes from the start and one from each frame: 1 + 2 = 3.
    backend.Advance(2);
    EXPECT_EQ(w->log.size(), 3u);
    w->StopCoroutine(id);
    EXPECT_FALSE(runtime.IsRoutineRunning(id));
    backend.Advance(2);
    EXPECT_EQ(w->log.size(), 3u);

    w->StartCoroutine(w->Forever());
    // Forever writes to the log inside w, so resuming it after this would touch freed memory. From
    // here on w and o dangle, which is why the check below asks the runtime instead.
    runtime.Destroy(o);
    backend.Advance(3);  // must not touch the destroyed owner
    EXPECT_EQ(runtime.ObjectCount(), 0u);
}

// steps points into the caller's stack frame and must outlive the task. It reads 1 after the call,
// 2 after one frame and 3 after two.
Task<int> YieldTwiceThen(int value, int* steps) {
    ++*steps;
    co_await Engine::Yield();
    ++*steps;
    co_await Engine::Yield();
    ++*steps;
    co_return value;
}

// Taken by value, so the inner task lives in this coroutine's frame while it is awaited.
Task<int> AddOne(Task<int> inner) {
    int v = co_await inner;
    co_return v + 1;
}

TEST_F(EngineTest, TasksYieldOncePerFrameAndChain) {
    int steps = 0;
    Task<int> t = AddOne(YieldTwiceThen(41, &steps));
    EXPECT_EQ(steps, 1) << "a task runs at once until it yields";
    EXPECT_FALSE(t.IsCompleted());
    backend.Advance(1);
    EXPECT_EQ(steps, 2);
    // The inner task ends and the outer one resumes within this same frame, giving 41 + 1 = 42;
    // chaining costs no extra frame.
    backend.Advance(1);
    ASSERT_TRUE(t.IsCompleted());
    EXPECT_EQ(t.Result(), 42);
}

Task<void> Fails() {
    co_await Engine::Yield();
    throw std::runtime_error("lost");
}

TEST_F(EngineTest, UnobservedTaskErrorIsLoggedAndPendingFramesDieWithTheRuntime) {
    Engine::LogCapture log;
    { Fails(); }
    // The task object was a discarded temporary, so when the throw happens on this frame nobody
    // holds a handle to read the error from.
    backend.Advance(1);
    EXPECT_TRUE(log.ContainsError("lost"));

    int steps = 0;
    Task<int> never = YieldTwiceThen(1, &steps);
    EXPECT_EQ(runtime.PendingTaskCount(), 1u);
    runtime.Shutdown();  // frees the pending frame (the sanitizer build checks for leaks)
    EXPECT_EQ(runtime.PendingTaskCount(), 0u);
}

TEST_F(EngineTest, PostedWorkRunsOnTheMainThreadAtTheStartOfTheNextFrame) {
    std::vector<int> order;
    struct Upd : Engine::Component {
        std::vector<int>* order;
        void Update() override { order->push_back(2); }
    };
    runtime.CreateObject("u")->AddComponent<Upd>()->order = &order;
    std::thread worker([&] { runtime.Post([&] { order.push_back(1); }); });
    // Joining first makes the next check meaningful: Post has certainly been called, so an empty
    // vector shows that the work was queued and not run on the worker.
    worker.join();
    EXPECT_TRUE(order.empty());
    backend.Advance(1);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

} // namespace
