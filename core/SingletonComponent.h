// Bases for components that exist once: globally and across scene loads (SingletonComponent),
// or once per loaded scene (SceneSingletonComponent).
//
//     class HapticManager : public NuvraGameKit::Core::SingletonComponent<HapticManager> { ... };
//     if (auto* haptics = HapticManager::Instance()) haptics->Play(...);
//     HapticManager* h = co_await HapticManager::AwaitInstance();
//
// Contract:
// - Registration runs in the creation hook (Awake), which the bases keep for themselves
//   (derived classes override SingletonAwake instead). The first component of type T to be
//   created takes the slot; a later one, while the registered instance is alive, destroys its
//   whole scene object with all its components, and its SingletonAwake does not run.
// - The duplicate object is deactivated as well as destroyed: the engine's destroy waits for the
//   end of the frame, and deactivating it keeps its components from waking, starting or
//   updating in the meantime, as if it were gone at once.
// - The slot holds an Engine::Ref, so a destroyed instance counts as absent: Instance() is then
//   nullptr and the next component of type T to be created registers.
// - A SingletonComponent's scene object is marked to survive scene loads; a
//   SceneSingletonComponent's is not, and is replaced by the copy in each newly loaded scene.
#pragma once

#include "platform/engine/Object.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Task.h"

namespace NuvraGameKit::Core {

namespace Detail {

template <class T, bool SurvivesSceneLoads>
class SingletonBase : public Engine::Component {
public:
    // The registered instance, or nullptr. Doesn't wait and doesn't create anything.
    static T* Instance() { return _instance.Get(); }

    // Completes with the instance as soon as one is registered: at once when there is one,
    // otherwise at the first of its once-per-frame checks after registration. No time limit.
    static Engine::Task<T*> AwaitInstance() {
        while (Instance() == nullptr) co_await Engine::Yield();
        co_return Instance();
    }

    void Awake() final {
        if (T* registered = Instance(); registered != nullptr && registered != this) {
            Engine::GameObject& duplicate = gameObject();
            duplicate.SetActive(false);
            runtime().Destroy(&duplicate);
            return;
        }
        _instance = Engine::Ref<T>(static_cast<T*>(this));
        if constexpr (SurvivesSceneLoads) runtime().DontDestroyOnLoad(&gameObject());
        SingletonAwake();
    }

protected:
    SingletonBase() = default;
    // The creation hook for derived classes; runs only for the registered instance.
    virtual void SingletonAwake() {}

private:
    static inline Engine::Ref<T> _instance;
};

} // namespace Detail

template <class T>
class SingletonComponent : public Detail::SingletonBase<T, true> {};

template <class T>
class SceneSingletonComponent : public Detail::SingletonBase<T, false> {};

} // namespace NuvraGameKit::Core
