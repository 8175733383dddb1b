// Subscriptions tied to a scene object: SubjectExt::DisposeOnDestroy and the example pair.
#include "core/SubjectDisposer.h"
#include "core/SubjectExt.h"
#include "core/examples/SubjectExample.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "HeadlessFixture.h"

using NuvraGameKit::Core::IDisposer;
using NuvraGameKit::Core::PublishSubject;
using NuvraGameKit::Core::SubjectDisposer;
using NuvraGameKit::Extensions::SubjectExt;

namespace {

// Holds a reference to the caller's list, so that list must still exist when Dispose runs.
struct NamedDisposer : IDisposer {
    NamedDisposer(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    void Dispose() override {
        // Logged before the throw, so a failing entry shows up in the list too.
        log.push_back(name);
        if (name == "throws") throw std::runtime_error("dispose failed");
    }
    std::vector<std::string>& log;
    std::string name;
};

// Has no behaviour of its own; it lets one object carry two components of the same type.
struct Listener : Engine::Component {};

class SubjectDisposerTest : public HeadlessTest {};

TEST_F(SubjectDisposerTest, TwoComponentsOfOneObjectShareOneDisposerDisposedInOrder) {
    // With replay 0, subscribing delivers nothing, so what is received comes from the submits
    // below.
    PublishSubject<int> subject(0);
    std::vector<std::string> received;
    Engine::GameObject* object = runtime.CreateObject("listener");
    auto* first = object->AddComponent<Listener>();
    auto* second = object->AddComponent<Listener>();

    std::vector<std::string> disposed;
    auto firstObserver = subject.Subscribe([&](int v) { received.push_back("first:" + std::to_string(v)); });
    auto secondObserver = subject.Subscribe([&](int v) { received.push_back("second:" + std::to_string(v)); });
    // The calls for the two components are mixed with both kinds of disposable, a subscription and
    // a custom disposer. All of them must land in the one list kept by the object.
    SubjectExt::DisposeOnDestroy(firstObserver, *first);
    SubjectExt::DisposeOnDestroy(std::make_shared<NamedDisposer>(disposed, "a"), *first);
    SubjectExt::DisposeOnDestroy(secondObserver, *second);
    SubjectExt::DisposeOnDestroy(std::make_shared<NamedDisposer>(disposed, "b"), *second);

    EXPECT_EQ(object->GetComponents<SubjectDisposer>().size(), 1u);
    // Two subscriptions and two named disposers, whichever component they were given for.
    EXPECT_EQ(object->GetComponent<SubjectDisposer>()->Count(), 4u);

    subject.Submit(1);
    runtime.Destroy(object);
    backend.Advance(1);
    // Sent after the object is gone. Both subscriptions have ended by now, so neither "first:2"
    // nor "second:2" appears.
    subject.Submit(2);

    EXPECT_EQ(received, (std::vector<std::string>{"first:1", "second:1"}));
    EXPECT_EQ(disposed, (std::vector<std::string>{"a", "b"}));
}

TEST_F(SubjectDisposerTest, FailingEntryStopsTheWalkAndIsLogged) {
    Engine::LogCapture log;
    Engine::GameObject* object = runtime.CreateObject("listener");
    auto* listener = object->AddComponent<Listener>();
    std::vector<std::string> disposed;
    for (const char* name : {"a", "throws", "c"}) {
        SubjectExt::DisposeOnDestroy(std::make_shared<NamedDisposer>(disposed, name), *listener);
    }
    runtime.Destroy(object);
    backend.Advance(1);
    // "c" is never disposed: the exception ends the walk, so a disposer that may throw puts those
    // added after it at risk.
    EXPECT_EQ(disposed, (std::vector<std::string>{"a", "throws"}));
    // The exception doesn't come out of Destroy or Advance; it ends up in the log.
    EXPECT_TRUE(log.ContainsError("dispose failed"));
}

TEST_F(SubjectDisposerTest, ReceiverLogsEachCountUntilItsObjectIsDestroyed) {
    Engine::LogCapture log;
    auto* emitter = runtime.CreateObject("emitter")->AddComponent<NuvraGameKit::Examples::Emitter>();
    Engine::GameObject* receiverObject = runtime.CreateObject("receiver");
    auto* receiver = receiverObject->AddComponent<NuvraGameKit::Examples::Receiver>();
    // Connected before the first frame, so the emitter is in place when the receiver first runs.
    receiver->Emitter = emitter;

    backend.Advance(1);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"1"})) << "the first pass submits at once";
    backend.AdvanceSeconds(2.0);
    // Two simulated seconds add two counts, so the emitter submits about once a second after its
    // first.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"1", "2", "3"}));

    runtime.Destroy(receiverObject);
    backend.AdvanceSeconds(2.0);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"1", "2", "3"}));
    // Three counts were logged and two more seconds passed: 3 + 2 = 5.
    EXPECT_EQ(emitter->Test.Value(), 5) << "the emitter keeps counting with nobody listening";
}

} // namespace

namespace {

// A disposer attached while its object is inactive never wakes; destroying the object must
// still end the subscription.
TEST(SubjectDisposerInactive, DisposesWhenTheObjectWasNeverActive) {
    Engine::Runtime runtime;
    // Declared after the runtime it refers to, so it is destroyed first.
    Engine::HeadlessBackend backend(runtime);
    NuvraGameKit::Core::BehaviorSubject<int> subject{0};
    int calls = 0;
    Engine::GameObject* o = runtime.CreateObject("sleeper");
    auto* owner = o->AddComponent<Engine::Component>();
    // Must come before DisposeOnDestroy, so that the disposer is added to an object that is
    // already inactive.
    o->SetActive(false);
    NuvraGameKit::Extensions::SubjectExt::DisposeOnDestroy(subject.Subscribe([&](int) { ++calls; }), *owner);
    // Subscribe has just replayed the initial 0 and raised the counter. The reset leaves only a
    // call made after the destruction to be counted.
    calls = 0;
    runtime.Destroy(o);
    backend.Advance(1);
    subject.Submit(1);
    EXPECT_EQ(calls, 0);
}

} // namespace
