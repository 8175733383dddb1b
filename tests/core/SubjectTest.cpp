// Subjects: replay, broadcast order, completion and the re-entrant cases of a broadcast.
#include "core/Subject.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace NuvraGameKit::Core;

namespace {

// The subscriber's side of the tests: each call is written down as "name:value" or "name:done".
struct Recorder {
    // Shared by all the callables made from one recorder, so the order of calls across several
    // observers can be checked as a single list.
    std::vector<std::string> calls;

    // The callable copies the name but keeps a pointer to the recorder, which must stay alive and
    // in place for as long as a subject may call it.
    auto Update(std::string name) {
        return [this, name](const int& value) { calls.push_back(name + ":" + std::to_string(value)); };
    }
    auto Done(std::string name) {
        return [this, name] { calls.push_back(name + ":done"); };
    }
};

using Calls = std::vector<std::string>;

// The read-only views hand out subscription, never submission.
template <class View>
concept CanSubmit = requires(View& view) { view.Submit(1); };
template <class View>
concept CanComplete = requires(View& view) { view.Complete(); };
static_assert(!CanSubmit<IBehaviorSubject<int>> && !CanComplete<IBehaviorSubject<int>>);
static_assert(!CanSubmit<ISubject<int>> && !CanComplete<ISubject<int>>);
// The checks above would also pass if the concepts were never satisfied. This one shows that they
// do recognise the full subjects.
static_assert(CanSubmit<BehaviorSubject<int>> && CanComplete<PublishSubject<int>>);

// One row: the late subscriber is expected to get the last values submitted, as many as replay
// allows or as many as there are.
struct ReplayCase {
    const char* name;
    int replay;
    std::vector<int> submits;
    std::vector<int> lateSubscriberGets;
};

class PublishReplayTest : public testing::TestWithParam<ReplayCase> {};

TEST_P(PublishReplayTest, LateSubscriberGetsTheLastValuesOldestFirst) {
    const auto& c = GetParam();
    PublishSubject<int> subject(c.replay);
    std::vector<int> early;
    // Subscribed while the buffer is still empty, so this observer gets its values by broadcast.
    // The one added after the loop can get them by replay alone.
    auto earlyObserver = subject.Subscribe([&](int v) { early.push_back(v); });
    for (int v : c.submits) subject.Submit(v);

    std::vector<int> late;
    auto lateObserver = subject.Subscribe([&](int v) { late.push_back(v); });

    EXPECT_EQ(late, c.lateSubscriberGets);
    EXPECT_EQ(early, c.submits) << "an observer registered before the submits sees every value";
}

// With replay 3, submitting 1 to 5 leaves 3, 4, 5 for a late subscriber. With two submits the
// buffer is not yet full, so both are replayed and nothing is padded.
INSTANTIATE_TEST_SUITE_P(
    Subjects, PublishReplayTest,
    testing::Values(ReplayCase{"replay1_nothing_submitted", 1, {}, {}},
                    ReplayCase{"replay1_two_submits", 1, {10, 20}, {20}},
                    ReplayCase{"replay3_five_submits", 3, {1, 2, 3, 4, 5}, {3, 4, 5}},
                    ReplayCase{"replay3_two_submits", 3, {1, 2}, {1, 2}},
                    ReplayCase{"replay0_never_replays", 0, {1, 2, 3}, {}}),
    [](const testing::TestParamInfo<ReplayCase>& info) { return std::string(info.param.name); });

TEST(BehaviorSubjectTest, ReplaysTheCurrentValueAndFollowsSubmits) {
    BehaviorSubject<int> subject(0);
    Recorder r;
    auto first = subject.Subscribe(r.Update("a"));
    EXPECT_EQ(r.calls, (Calls{"a:0"})) << "called inside Subscribe with the initial value";

    // Broadcasts 5 to "a" and makes it the current value. "b" then starts with that 5 and never
    // sees the initial 0.
    subject.Submit(5);
    EXPECT_EQ(subject.Value(), 5);
    auto second = subject.Subscribe(r.Update("b"));
    EXPECT_EQ(r.calls, (Calls{"a:0", "a:5", "b:5"}));
}

TEST(SubjectTest, NegativeReplayIsRejectedWithItsMessage) {
    // Written out by hand because the text of the exception is checked as well as its type. FAIL
    // ends the test if the constructor returns.
    try {
        PublishSubject<int> subject(-1);
        FAIL() << "a negative replay was accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "replay must be a positive int");
    }
    // Zero is the lowest number accepted and switches replay off.
    EXPECT_NO_THROW(PublishSubject<int>(0));
}

// Subjects don't merge equal callables. The same one subscribed twice is called twice for a value,
// and each handle ends just its own subscription.
TEST(SubjectTest, EachSubscriptionIsItsOwnObserverCalledInSubscriptionOrder) {
    PublishSubject<int> subject(0);
    std::vector<int> seen;
    auto update = [&](int v) { seen.push_back(v); };
    auto a = subject.Subscribe(update);
    auto b = subject.Subscribe(update);
    EXPECT_NE(a, b);
    subject.Submit(7);
    EXPECT_EQ(seen, (std::vector<int>{7, 7}));

    a->Dispose();
    subject.Submit(8);
    EXPECT_EQ(seen, (std::vector<int>{7, 7, 8})) << "disposing one leaves the other";
}

// --- Completion -----------------------------------------------------------------------------

TEST(SubjectCompleteTest, CallsCompletionsInOrderThenForgetsEveryObserver) {
    BehaviorSubject<int> subject(1);
    Recorder r;
    auto a = subject.Subscribe(r.Update("a"), r.Done("a"));
    // Has no completion callable; Complete has to pass over it and carry on to "b".
    auto silent = subject.Subscribe([](int) {});
    auto b = subject.Subscribe(r.Update("b"), r.Done("b"));
    // Drops the initial values replayed by Subscribe, leaving the completion calls to be compared.
    r.calls.clear();

    subject.Complete();
    EXPECT_TRUE(subject.IsCompleted());
    EXPECT_EQ(r.calls, (Calls{"a:done", "b:done"}));

    // Ignored without an error: nobody is called and the current value stays 1. Code that must
    // know whether a value went through has to ask IsCompleted().
    subject.Submit(2);
    EXPECT_EQ(r.calls, (Calls{"a:done", "b:done"})) << "a completed subject ignores Submit";
    EXPECT_EQ(subject.Value(), 1) << "the buffer keeps the last value from before completion";
    EXPECT_NO_THROW(a->Dispose()) << "disposing an observer the subject already forgot";
}

TEST(SubjectCompleteTest, SubscribeAfterCompleteReplaysAndOnlyASecondCompleteEndsIt) {
    // Both values submitted below fit in the buffer, so they are still there to be replayed after
    // completion.
    PublishSubject<int> subject(2);
    subject.Submit(1);
    subject.Submit(2);
    Recorder r;
    auto before = subject.Subscribe(r.Update("before"), r.Done("before"));
    subject.Complete();
    r.calls.clear();

    // Completion stops Submit, not Subscribe. The newcomer gets the buffered values and is
    // registered, but isn't told that the subject is already complete; it would have to check
    // IsCompleted() itself.
    auto after = subject.Subscribe(r.Update("after"), r.Done("after"));
    EXPECT_EQ(r.calls, (Calls{"after:1", "after:2"})) << "replayed, and no completion call";

    // Not a no-op on a completed subject: it calls the completion of whoever has joined since.
    // "before" was forgotten by the first call, so it isn't told twice.
    subject.Complete();
    EXPECT_EQ(r.calls, (Calls{"after:1", "after:2", "after:done"}))
        << "the second Complete reaches only those who subscribed since the first";
}

TEST(SubjectCompleteTest, WalkFollowsTheLiveListWhenACompletionChangesIt) {
    PublishSubject<int> subject(0);
    Recorder r;
    // Declared ahead of the callable that captures them by reference. They are used when Complete
    // runs, by which time third has been assigned.
    std::shared_ptr<Observer<int>> third;
    std::shared_ptr<Observer<int>> joiner;
    auto first = subject.Subscribe(r.Update("first"), [&] {
        r.calls.push_back("first:done");
        third->Dispose();
        joiner = subject.Subscribe(r.Update("joiner"), r.Done("joiner"));
    });
    auto second = subject.Subscribe(r.Update("second"), r.Done("second"));
    third = subject.Subscribe(r.Update("third"), r.Done("third"));

    // The first completion removes third and appends joiner, so the walk goes on to second and
    // then joiner. This differs from Submit, which keeps to the observers present when it began.
    subject.Complete();
    EXPECT_EQ(r.calls, (Calls{"first:done", "second:done", "joiner:done"}))
        << "a removed observer is not called; one subscribed during the walk is reached";
}

TEST(SubjectCompleteTest, CompleteFromACompletionCallableDoesNotRestartTheWalk) {
    PublishSubject<int> subject(0);
    Recorder r;
    auto a = subject.Subscribe(r.Update("a"), [&] {
        r.calls.push_back("a:done");
        // Calls back into the subject in the middle of its walk. If that started again from the
        // front with "a" still listed, "a" would call Complete again without end. Instead both
        // observers are completed once, in order.
        subject.Complete();
    });
    auto b = subject.Subscribe(r.Update("b"), r.Done("b"));
    subject.Complete();
    EXPECT_EQ(r.calls, (Calls{"a:done", "b:done"}));
}

// --- Dispose and re-entrancy during a broadcast ------------------------------------------------

// Three observers a, b, c on one subject; each test gives one of them a callable that meddles.
class BroadcastTest : public testing::Test {
protected:
    // Replay is off, so subscribing records nothing and the lists show broadcasts alone.
    PublishSubject<int> subject{0};
    Recorder r;
    // Members, so that a test's callable can reach the handles even though they are assigned after
    // it was written.
    std::shared_ptr<Observer<int>> a, b, c;

    // The given callable is subscribed first, so whatever it changes happens before b and c are
    // reached in the same broadcast.
    void SubscribeAll(std::function<void(int)> aUpdate) {
        a = subject.Subscribe(std::move(aUpdate));
        b = subject.Subscribe(r.Update("b"));
        c = subject.Subscribe(r.Update("c"));
    }
};

TEST_F(BroadcastTest, DisposingTwiceHasNoFurtherEffect) {
    SubscribeAll(r.Update("a"));
    b->Dispose();
    b->Dispose();
    // The subject's own Dispose takes the same handle and accepts one that is already removed, so
    // either way in can be used without tracking what was disposed.
    subject.Dispose(b);
    subject.Submit(1);
    EXPECT_EQ(r.calls, (Calls{"a:1", "c:1"}));
}

TEST_F(BroadcastTest, SelfDisposeStopsLaterValuesButNotThisBroadcast) {
    SubscribeAll([&](int v) {
        r.calls.push_back("a:" + std::to_string(v));
        // Ends the subscription while its callable is running. The callable must be able to return
        // normally, and b and c must not be skipped because the list became shorter.
        a->Dispose();
    });
    subject.Submit(1);
    subject.Submit(2);
    EXPECT_EQ(r.calls, (Calls{"a:1", "b:1", "c:1", "b:2", "c:2"}));
}

TEST_F(BroadcastTest, ObserverDisposedByAnEarlierOneIsStillCalledInTheSameBroadcast) {
    SubscribeAll([&](int v) {
        r.calls.push_back("a:" + std::to_string(v));
        // The broadcast of 1 still reaches c, and the removal shows from 2 on. An observer can
        // thus be called once more after its Dispose, so its callable must not rely on things
        // released at that moment.
        c->Dispose();
    });
    subject.Submit(1);
    subject.Submit(2);
    EXPECT_EQ(r.calls, (Calls{"a:1", "b:1", "c:1", "a:2", "b:2"}));
}

TEST_F(BroadcastTest, DisposeAllDuringABroadcastLetsItFinish) {
    SubscribeAll([&](int v) {
        r.calls.push_back("a:" + std::to_string(v));
        // Even removing everyone doesn't cut the running broadcast short: b and c get the 1, and
        // the 2 finds nobody.
        subject.DisposeAll();
    });
    subject.Submit(1);
    subject.Submit(2);
    EXPECT_EQ(r.calls, (Calls{"a:1", "b:1", "c:1"}));
}

TEST_F(BroadcastTest, ThrowingCallableStopsTheBroadcastAndKeepsTheValue) {
    // A separate subject with replay 1, since the fixture's own keeps no values and the test has
    // to look into the buffer afterwards.
    PublishSubject<int> replaying(1);
    Recorder rr;
    // Lets 1 through and fails on 2, which shows that "later" works until the observer ahead of it
    // throws.
    auto thrower = replaying.Subscribe([](int v) {
        if (v == 2) throw std::runtime_error("boom");
    });
    auto later = replaying.Subscribe(rr.Update("later"));
    replaying.Submit(1);
    EXPECT_THROW(replaying.Submit(2), std::runtime_error);
    EXPECT_EQ(rr.calls, (Calls{"later:1"})) << "observers after the thrower miss the value";

    // The value is stored before the observers are called, so a failed Submit is not undone: a new
    // subscriber gets the 2 that "later" missed.
    auto fresh = replaying.Subscribe(rr.Update("fresh"));
    EXPECT_EQ(rr.calls, (Calls{"later:1", "fresh:2"})) << "the value stayed in the buffer";
}

TEST(SubjectReentrancyTest, ThrowingReplayLeavesTheObserverRegistered) {
    BehaviorSubject<int> subject(1);
    int calls = 0;
    std::shared_ptr<Observer<int>> observer;
    auto subscribe = [&] {
        // Registration comes before replay. When the replay of 1 throws, Subscribe never returns,
        // so the handle stays empty while the subject goes on calling the observer. The caller
        // then has no handle to dispose; DisposeAll or Complete can still remove it.
        observer = subject.Subscribe([&](int v) {
            ++calls;
            if (v == 1) throw std::runtime_error("replay");
        });
    };
    EXPECT_THROW(subscribe(), std::runtime_error);
    subject.Submit(2);
    // One call from the replay that threw and one from Submit(2).
    EXPECT_EQ(calls, 2) << "the observer that threw in its replay still gets later values";
}

TEST(SubjectReentrancyTest, SubscriberAddedDuringABroadcastGetsOnlyItsReplay) {
    BehaviorSubject<int> subject(0);
    Recorder r;
    std::shared_ptr<Observer<int>> joiner;
    auto host = subject.Subscribe([&](int v) {
        // The host gets 0 by replay first, so the test for 5 delays the new subscription until a
        // broadcast is running. The value is already in the buffer at that point, which is how the
        // joiner gets it.
        if (v == 5 && !joiner) joiner = subject.Subscribe(r.Update("joiner"));
    });
    subject.Submit(5);
    EXPECT_EQ(r.calls, (Calls{"joiner:5"})) << "once, by replay, not again by the broadcast";

    // The same situation without a buffer: the newcomer is not part of the running broadcast and
    // there is nothing to replay, so the 1 passes it by.
    PublishSubject<int> noReplay(0);
    std::shared_ptr<Observer<int>> quiet;
    auto noReplayHost = noReplay.Subscribe([&](int) {
        if (!quiet) quiet = noReplay.Subscribe(r.Update("quiet"));
    });
    noReplay.Submit(1);
    EXPECT_EQ(r.calls, (Calls{"joiner:5"})) << "with replay 0 the late subscriber gets nothing";
}

TEST(SubjectReentrancyTest, SubmitDuringAReplayReachesTheNewObserverByBroadcast) {
    PublishSubject<int> subject(2);
    subject.Submit(1);
    subject.Submit(2);
    std::vector<int> seen;
    auto observer = subject.Subscribe([&](int v) {
        seen.push_back(v);
        // Runs in the middle of the replay of 1, 2. The new observer is already registered, so the
        // nested broadcast delivers 3 at once, and then the replay goes on with 2. The 3 isn't
        // replayed on top of that. Values can therefore arrive out of submission order.
        if (v == 1) subject.Submit(3);
    });
    EXPECT_EQ(seen, (std::vector<int>{1, 3, 2})) << "the replay walks the buffer as it was";
}

TEST(SubjectReentrancyTest, ReplayStopsOnceTheNewObserverIsRemoved) {
    PublishSubject<int> subject(3);
    for (int v : {1, 2, 3}) subject.Submit(v);
    std::vector<int> seen;
    auto observer = subject.Subscribe([&](int v) {
        seen.push_back(v);
        // Removes the new observer after its first value, and 2 and 3 are then not delivered.
        // Replay looks at the registration before going on, whereas a broadcast finishes with the
        // observers it started with.
        subject.DisposeAll();
    });
    EXPECT_EQ(seen, (std::vector<int>{1}));
}

// --- Lifetimes --------------------------------------------------------------------------------

TEST(SubjectLifetimeTest, DisposingAnObserverOfADestroyedSubjectDoesNothing) {
    // Outlives the subject in the block below, as a handle kept by a longer-lived owner would.
    std::shared_ptr<Observer<int>> observer;
    {
        BehaviorSubject<int> subject(3);
        observer = subject.Subscribe([](int) {});
    }
    // A handle doesn't depend on its subject being alive, so owners may be torn down in either
    // order.
    EXPECT_NO_THROW(observer->Dispose());
}

TEST(SubjectLifetimeTest, SubjectDestroyedByItsOwnCallableFinishesTheBroadcast) {
    auto subject = std::make_unique<PublishSubject<int>>(1);
    Recorder r;
    // Nothing has been submitted yet, so Subscribe replays nothing and the subject isn't destroyed
    // too early. Submit then loses its own object halfway through, and "after" must still be
    // called, so from there on the broadcast can't rely on the subject's members.
    auto killer = subject->Subscribe([&](int) { subject.reset(); });
    auto after = subject->Subscribe(r.Update("after"));
    subject->Submit(4);
    EXPECT_EQ(subject, nullptr);
    EXPECT_EQ(r.calls, (Calls{"after:4"}));
    EXPECT_NO_THROW(after->Dispose());
}

TEST(SubjectLifetimeTest, ObserverWhoseLastHandleIsDroppedInItsCallableSurvivesTheCall) {
    BehaviorSubject<int> subject(0);
    std::shared_ptr<Observer<int>> handle;
    // Copied into the callable, so it lives exactly as long as the callable does. Reading it late
    // shows whether the callable is still there.
    std::string captured = "kept alive while running";
    std::string seen;
    handle = subject.Subscribe([&, captured](int v) {
        // Skips the initial 0, which is replayed before Subscribe has returned. The handle is
        // still empty then, and calling Dispose through it would dereference null.
        if (v != 1) return;
        handle->Dispose();
        // The subject has let go of the observer and this was the last outside handle, so the
        // running broadcast itself must hold the observer until the callable returns.
        handle.reset();
        seen = captured;  // reads the callable's own capture after the last handle went away
    });
    subject.Submit(1);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(seen, "kept alive while running");
}

TEST(SubjectTest, SharedRecordsAreSharedNotCopied) {
    struct SaveData {
        int Level = 0;
    };
    auto record = std::make_shared<SaveData>();
    // Starts with a null record, which counts as a value like any other; subscribers must be ready
    // to receive it.
    BehaviorSubject<std::shared_ptr<SaveData>> data(nullptr);
    std::shared_ptr<SaveData> received;
    auto observer = data.Subscribe([&](const std::shared_ptr<SaveData>& d) { received = d; });
    EXPECT_EQ(received, nullptr) << "an empty initial record is replayed as it is";
    data.Submit(record);
    // The same object on both sides: a change made through one pointer is visible to every holder
    // without another Submit, and without any notice to the observers.
    EXPECT_EQ(received, record);
    EXPECT_EQ(data.Value(), record);
}

} // namespace
