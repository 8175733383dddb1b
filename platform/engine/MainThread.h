// A handle for posting work to the main thread from any thread, safe to use while the runtime
// shuts down and after it is gone: work posted then is dropped, never run on a freed runtime.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

namespace Engine {

class Runtime;

namespace Detail {
// Shared by the runtime and every handle; the runtime closes it when it shuts down.
class DispatchGate {
public:
    explicit DispatchGate(Runtime* runtime) : _runtime(runtime) {}
    bool Post(std::function<void()> work);
    void Close();
    bool IsOpen() const;

private:
    mutable std::mutex _mutex;
    Runtime* _runtime;
};
} // namespace Detail

// Copyable and cheap; a default-constructed handle drops everything.
//
// Contract: Post may be called from any thread. While the runtime is alive the work runs on the
// main thread at the start of the next frame (the runtime's dispatcher); once the runtime has
// shut down, Post returns false and the work is destroyed on the calling thread.
class MainThreadHandle {
public:
    MainThreadHandle() = default;
    explicit MainThreadHandle(std::shared_ptr<Detail::DispatchGate> gate) : _gate(std::move(gate)) {}

    bool Post(std::function<void()> work) const { return _gate && _gate->Post(std::move(work)); }
    bool IsOpen() const { return _gate && _gate->IsOpen(); }

private:
    std::shared_ptr<Detail::DispatchGate> _gate;
};

} // namespace Engine
