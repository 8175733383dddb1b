// The frame loop, object registry, routines, tasks, scenes and the static facades.
#include "platform/engine/Runtime.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>

#include "platform/engine/Camera.h"
#include "platform/engine/Log.h"
#include "platform/engine/Task.h"
#include "platform/storage/EchoText.h"

namespace Engine {
namespace {

// Owns the scene objects and drives them one frame at a time. Step is the centre: it advances the
// clocks, runs posted work and input, finishes scene loads, calls the component hooks, resumes
// routines and tasks, and only at the end frees what was destroyed and tears down scenes for a
// single load. Calls made during a frame therefore mostly queue something that a later stage picks
// up. g_current points to the one Runtime; the detail functions and the static facades at the
// bottom reach it through that pointer, so they depend on its lifetime.
Runtime* g_current = nullptr;

// Game-time waits compare accumulated frame times; allow for rounding of the fixed steps.
constexpr double TIME_EPSILON = 1e-9;

// Runs one component hook and turns an exception into a log line, so a failing component does not
// end the frame for the others. The handlers still read c, which works because Destroy only queues
// and c outlives its own hook.
template <class F>
void Guarded(const char* hook, Component* c, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error(std::string("Exception in ") + hook + " of '" + c->gameObject().Name() + "': " + e.what());
    } catch (...) {
        Log::Error(std::string("Unknown exception in ") + hook + " of '" + c->gameObject().Name() + "'");
    }
}

// Drops folder and extension: "scenes/Main.scene" gives "Main".
std::string SceneNameOfPath(const std::string& path) {
    return std::filesystem::path(path).stem().string();
}

} // namespace

// ---- detail hooks used by headers --------------------------------------------------------------

namespace detail {
// Without a Runtime the three clocks read 0, so a wait can still be set up.
long long CurrentFrame() { return g_current ? g_current->frameCount : 0; }
double CurrentGameTime() { return g_current ? g_current->time : 0; }
double CurrentRealTime() { return g_current ? g_current->unscaledTime : 0; }
void RegisterTaskFrame(std::coroutine_handle<> h) {
    if (g_current) g_current->RegisterTaskFrame(h);
}
void UnregisterTaskFrame(std::coroutine_handle<> h) {
    if (g_current) g_current->UnregisterTaskFrame(h);
}
void ScheduleYield(std::coroutine_handle<> h) {
    assert(g_current && "Yield needs a running Runtime");
    g_current->ScheduleYield(h);
}
void ReportUnobservedTaskError(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        Log::Error(std::string("Unhandled error in a background task: ") + ex.what());
    } catch (...) {
        Log::Error("Unhandled error in a background task");
    }
}
} // namespace detail

// ---- Runtime -----------------------------------------------------------------------------------

Runtime::Runtime() {
    assert(!g_current && "only one Runtime may exist at a time");
    g_current = this;
    qualityLevels = {{"Low", 0.5f, 16, false}, {"Medium", 0.75f, 32, true}, {"High", 1.0f, 64, true}};
    qualityLevel = 2;
}

Runtime::~Runtime() {
    // The gate closes first so that other threads can no longer post while objects go down.
    // g_current is cleared last because OnDestroy hooks and the destructors of task frames still
    // reach the runtime through it during Shutdown.
    _dispatchGate->Close();
    Shutdown();
    g_current = nullptr;
}

Runtime* Runtime::Current() { return g_current; }

GameObject* Runtime::CreateObject(std::string name, GameObject* parent) {
    auto owned = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* o = owned.get();
    _objects.push_back(std::move(owned));
    if (_buildingScene != 0) {
        o->_sceneHandle = _buildingScene;
    } else {
        // Outside a scene build, objects join the most recently loaded scene.
        o->_sceneHandle = _scenes.empty() ? 0 : _scenes.back().handle;
    }
    // Passing false keeps the local values, so a new child starts at its parent's origin.
    // SetParent also moves the object to the parent's scene, which overrides the handle chosen
    // above.
    if (parent) o->transform().SetParent(&parent->transform(), false);
    return o;
}

void Runtime::BeginBuild() { ++_buildDepth; }

void Runtime::EndBuild() {
    assert(_buildDepth > 0 && "EndBuild without BeginBuild");
    // Builds nest; only the outermost EndBuild wakes what was queued.
    if (--_buildDepth > 0) return;
    // An Awake may run a build of its own, whose EndBuild wakes the rest of this queue and clears
    // it. Index and size are read afresh on each turn, so the outer loop then simply ends.
    for (size_t i = 0; i < _awakeQueue.size(); ++i) {
        Component* c = _awakeQueue[i];
        if (c->_destroyed || c->_awoken) continue;
        if (!c->gameObject().ActiveInHierarchy()) continue;  // woken when first activated
        AwakeComponent(c);
        // Awake may have deactivated or destroyed its own object.
        if (c->_enabled && !c->_destroyed && c->gameObject().ActiveInHierarchy()) EnableComponent(c);
    }
    _awakeQueue.clear();
}

void Runtime::OnComponentAdded(Component* c) {
    // The position in this list sets the order in which Start, Update and LateUpdate reach the
    // component.
    _components.push_back(c);
    if (IsBuilding()) {
        _awakeQueue.push_back(c);
        return;
    }
    if (c->gameObject().ActiveInHierarchy()) {
        AwakeComponent(c);
        if (c->_enabled && !c->_destroyed && c->gameObject().ActiveInHierarchy()) EnableComponent(c);
    }
}

void Runtime::AwakeComponent(Component* c) {
    if (c->_awoken) return;
    // Set before the hook, so an Awake that toggles its own object does not run twice, and one
    // that throws is not tried again.
    c->_awoken = true;
    Guarded("Awake", c, [c] { c->Awake(); });
}

void Runtime::EnableComponent(Component* c) {
    if (c->_enabledCalled || c->_destroyed) return;
    // This flag pairs the two hooks: OnEnable runs only when none is outstanding, and
    // DisableComponent does nothing unless OnEnable came first. Callers may therefore repeat
    // either call without harm.
    c->_enabledCalled = true;
    Guarded("OnEnable", c, [c] { c->OnEnable(); });
}

void Runtime::DisableComponent(Component* c) {
    if (!c->_enabledCalled) return;
    c->_enabledCalled = false;
    Guarded("OnDisable", c, [c] { c->OnDisable(); });
}

// Only queues the object; the storage stays until ApplyDestroys. Null, a second request and an
// object already gone are ignored, so an object enters the queue once this way.
void Runtime::Destroy(GameObject* object) {
    if (!object || object->_destroyRequested || !object->IsAlive()) return;
    object->_destroyRequested = true;
    _destroyQueue.push_back(object);
}

void Runtime::Destroy(Component* component) {
    if (!component || component->_destroyRequested || !component->IsAlive()) return;
    component->_destroyRequested = true;
    _componentDestroyQueue.push_back(component);
}

void Runtime::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    GameObject* root = object;
    while (root->_parent) root = root->_parent;
    // The whole tree is marked from its root, because ApplySingleLoad looks at the scene handle of
    // roots only. Marking just a child would let it go down with its root.
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->_sceneHandle = PERSISTENT_SCENE;
        for (GameObject* c : o->_children) stack.push_back(c);
    }
}

GameObject* Runtime::FindWithTag(const std::string& tag) const {
    for (auto& o : _objects) {
        if (o->_tag == tag && !o->_destroyRequested && o->ActiveInHierarchy()) return o.get();
    }
    return nullptr;
}

std::vector<GameObject*> Runtime::FindAllWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    for (auto& o : _objects) {
        if (o->_tag == tag && !o->_destroyRequested && o->ActiveInHierarchy()) out.push_back(o.get());
    }
    return out;
}

std::vector<GameObject*> Runtime::RootObjects() const {
    std::vector<GameObject*> out;
    for (auto& o : _objects) {
        if (!o->_parent) out.push_back(o.get());
    }
    return out;
}

void Runtime::ApplyDestroys() {
    // OnDestroy hooks may request further destroys. Swapping each queue out keeps the list being
    // walked stable, and the outer loop repeats until a round adds nothing.
    while (!_destroyQueue.empty() || !_componentDestroyQueue.empty()) {
        std::vector<Component*> components;
        components.swap(_componentDestroyQueue);
        for (Component* c : components) {
            if (c->_destroyed) continue;
            DisableComponent(c);
            if (c->_awoken) Guarded("OnDestroy", c, [c] { c->OnDestroy(); });
            c->_destroyed = true;
            // Routine entries hold a raw pointer to their owner, so they are marked stopped before
            // the component's storage goes.
            StopRoutines(*c);
            GameObject& owner = c->gameObject();
            std::erase(_components, c);
            std::erase(_awakeQueue, c);
            auto it = std::find_if(owner._components.begin(), owner._components.end(),
                                   [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
            // Erasing the unique_ptr frees the component, and its destructor clears the Life flag,
            // so c must not be used after this.
            if (it != owner._components.end()) owner._components.erase(it);
        }
        std::vector<GameObject*> objects;
        objects.swap(_destroyQueue);
        for (GameObject* o : objects) DestroyNow(o);
    }
}

void Runtime::DestroyNow(GameObject* object) {
    // Skip objects already gone with a destroyed ancestor.
    auto owner = std::find_if(_objects.begin(), _objects.end(),
                              [object](const std::unique_ptr<GameObject>& p) { return p.get() == object; });
    // The search compares addresses only and does not read through object, which may already have
    // been freed along with an ancestor.
    if (owner == _objects.end()) return;

    std::vector<GameObject*> subtree{object};
    // The list grows while it is read, which collects the tree level by level: A with children B
    // and C, and D under B, gives A, B, C, D. The hooks below run in that order, parents before
    // children.
    for (size_t i = 0; i < subtree.size(); ++i) {
        for (GameObject* child : subtree[i]->_children) subtree.push_back(child);
    }
    for (GameObject* o : subtree) {
        o->_destroyRequested = true;
        for (auto& c : o->_components) {
            if (c->_destroyed) continue;
            DisableComponent(c.get());
            if (c->_awoken) Guarded("OnDestroy", c.get(), [&c] { c->OnDestroy(); });
            c->_destroyed = true;
            StopRoutines(*c);
        }
    }
    if (object->_parent) std::erase(object->_parent->_children, object);
    object->_parent = nullptr;
    // The registry and both queues hold raw pointers into this subtree. They are purged while the
    // components still exist, since the test itself reads each component's object.
    std::unordered_set<const GameObject*> doomed(subtree.begin(), subtree.end());
    std::erase_if(_components, [&](Component* c) { return doomed.count(&c->gameObject()) > 0; });
    std::erase_if(_awakeQueue, [&](Component* c) { return doomed.count(&c->gameObject()) > 0; });
    std::erase_if(_componentDestroyQueue, [&](Component* c) { return doomed.count(&c->gameObject()) > 0; });
    // Children first, so no object outlives its parent's storage while referring to it.
    std::vector<std::unique_ptr<GameObject>> dying;
    std::erase_if(_objects, [&](std::unique_ptr<GameObject>& p) {
        if (doomed.count(p.get()) == 0) return false;
        dying.push_back(std::move(p));
        return true;
    });
    // Every Life flag in the subtree is cleared before the first object is freed, so a destructor
    // that follows a Ref to a neighbour finds it empty.
    for (auto& d : dying) {
        for (auto& c : d->_components) c->LifeToken()->alive = false;
        d->LifeToken()->alive = false;
    }
    dying.clear();
}

// ---- Routines ----------------------------------------------------------------------------------

RoutineId Runtime::StartRoutine(Component& owner, Routine routine) {
    // Takes the coroutine frame out of the Routine, whose destructor would otherwise destroy it on
    // return. From here on the entry in _routines stands for it, and SweepRoutines destroys it.
    Routine::Handle h = routine.Release();
    if (!h) return 0;
    if (owner._destroyed) {
        Log::Error("StartCoroutine on a destroyed component '" + owner.gameObject().Name() + "'; routine not started");
        h.destroy();
        // An id of 0 tells the caller that nothing was started.
        return 0;
    }
    RoutineId id = _nextRoutineId++;
    _routines.push_back({id, h, &owner, owner.LifeToken()});
    // Run at once up to the first wait. Find the entry by id: the body may start routines.
    ResumeRoutine(_routines.back());
    return id;
}

void Runtime::ResumeRoutine(RoutineEntry& entry) {
    RoutineId id = entry.id;
    Routine::Handle h = entry.handle;
    // While this is set, ResumeRoutines will not enter the routine again and SweepRoutines will
    // not destroy its frame, even if the body stops itself.
    entry.running = true;
    // Forgets the wait that just ended; the next WaitAwaiter fills in a new kind when the body
    // suspends again.
    h.promise().waitKind = WaitKind::None;
    h.resume();
    // The vector may have grown while the routine ran.
    auto it = std::find_if(_routines.begin(), _routines.end(), [id](const RoutineEntry& e) { return e.id == id; });
    if (it == _routines.end()) return;
    it->running = false;
    // The coroutine suspends at its end instead of freeing itself, so the stored error can still
    // be read here. The frame goes in a later sweep, once the entry is marked stopped.
    if (h.done()) {
        if (auto err = h.promise().error) {
            try {
                std::rethrow_exception(err);
            } catch (const std::exception& e) {
                Log::Error("Exception in a routine of '" + it->owner->gameObject().Name() + "': " + e.what());
            } catch (...) {
                Log::Error("Unknown exception in a routine of '" + it->owner->gameObject().Name() + "'");
            }
        }
        it->stopped = true;
    }
}

// Only marks the entry. A routine that stops itself therefore runs on to its next wait or its end,
// and is not resumed after that.
void Runtime::StopRoutine(RoutineId id) {
    for (auto& e : _routines) {
        if (e.id == id) e.stopped = true;
    }
}

void Runtime::StopRoutines(const Component& owner) {
    for (auto& e : _routines) {
        if (e.owner == &owner) e.stopped = true;
    }
}

bool Runtime::IsRoutineRunning(RoutineId id) const {
    return std::any_of(_routines.begin(), _routines.end(),
                       [id](const RoutineEntry& e) { return e.id == id && !e.stopped; });
}

void Runtime::SweepRoutines() {
    // A routine is never destroyed while it runs; stopped ones go once their body has returned.
    auto it = std::remove_if(_routines.begin(), _routines.end(), [](RoutineEntry& e) {
        if (!e.stopped || e.running) return false;
        e.handle.destroy();
        return true;
    });
    _routines.erase(it, _routines.end());
}

void Runtime::ResumeRoutines(bool endOfFrame) {
    // Routines started during this pass have already run to their first wait, so they are left for
    // the next pass. The second bound covers a list that shrinks meanwhile.
    size_t count = _routines.size();
    for (size_t i = 0; i < count && i < _routines.size(); ++i) {
        RoutineEntry& e = _routines[i];
        if (e.stopped || e.running) continue;
        // The Life flag is tested first because the owner may already be freed; its _destroyed
        // field may be read only while the flag is still set.
        if (!e.ownerLife->alive || e.owner->_destroyed) {
            e.stopped = true;
            continue;
        }
        auto& p = e.handle.promise();
        bool ready = false;
        if (endOfFrame) {
            // There is no later-frame test here, so a wait for the end of the frame begun in
            // Update finishes in the same Step. Each entry is visited once, so a routine that
            // waits this way in a loop gets one turn per frame.
            ready = p.waitKind == WaitKind::EndOfFrame;
        } else {
            // Even a wait of zero seconds lasts until the next frame. A 0.5 s wait begun at time
            // 2.0 ends at 2.5: with frames of 0.25 s it is not ready at 2.25 and resumes one frame
            // later.
            bool laterFrame = frameCount > p.waitFrame;
            switch (p.waitKind) {
            case WaitKind::NextFrame: ready = laterFrame; break;
            case WaitKind::GameSeconds: ready = laterFrame && time + TIME_EPSILON >= p.waitUntil; break;
            case WaitKind::RealSeconds: ready = laterFrame && unscaledTime + TIME_EPSILON >= p.waitUntil; break;
            case WaitKind::Until: ready = laterFrame && p.predicate && p.predicate(); break;
            case WaitKind::None: ready = laterFrame; break;
            case WaitKind::EndOfFrame: ready = false; break;
            }
        }
        // Indexed again instead of using e, because a predicate may have started a routine and
        // moved the vector's storage.
        if (ready) ResumeRoutine(_routines[i]);
    }
    SweepRoutines();
}

// ---- Scenes ------------------------------------------------------------------------------------

void Runtime::SetBuildScenes(std::vector<std::string> paths) { _buildScenes = std::move(paths); }

std::vector<std::string> Runtime::ScanBuildScenes(const std::string& contentDir) {
    std::vector<std::string> out;
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::path(contentDir) / "scenes";
    // Every entry named *.scene is listed, whatever it is: one that is a folder or a broken link
    // is then reported by name when it is checked or loaded, not passed over in silence. The
    // error-code forms keep a link loop from throwing.
    for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        if (it->path().extension() == ".scene") out.push_back("scenes/" + it->path().filename().string());
    }
    // Directory order is unspecified, and positions in this list become build indices, so sorting
    // keeps them the same between machines.
    std::sort(out.begin(), out.end());
    return out;
}

std::string Runtime::ScenePathByBuildIndex(int index) const {
    if (index < 0 || index >= SceneCountInBuild()) return {};
    return _buildScenes[static_cast<size_t>(index)];
}

int Runtime::FindBuildIndex(const std::string& name) const {
    for (size_t i = 0; i < _buildScenes.size(); ++i) {
        // Accepts the bare name or the listed path, so "Main" and "scenes/Main.scene" find the
        // same entry; the first match wins.
        if (SceneNameOfPath(_buildScenes[i]) == name || _buildScenes[i] == name) return static_cast<int>(i);
    }
    return -1;
}

void Runtime::LoadScene(const std::string& name, LoadSceneMode mode) {
    if (FindBuildIndex(name) < 0) {
        Log::Error("Scene " + Storage::Quoted(name, '\'') + " couldn't be loaded because it is not in the build's scene list");
        return;
    }
    if (mode == LoadSceneMode::Additive) {
        LoadSceneAsync(name, mode);
        return;
    }
    auto op = std::make_shared<AsyncOperation>();
    if (!_ranFrame) {
        // Before the first frame there is no old scene to tear down at a frame's end, so the load
        // goes straight to the queue. A request frame of -1 lies below the frame count, which lets
        // the first Step build it.
        _pendingLoads.push_back({name, mode, op, -1});
        return;
    }
    // Replaces an earlier single load still waiting, so the last request wins. Asked for in frame
    // 10, the old scenes go at the end of frame 10 and the new one is built in frame 11.
    _pendingSingle = std::make_unique<PendingLoad>(PendingLoad{name, mode, op, frameCount});
}

std::shared_ptr<AsyncOperation> Runtime::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    if (FindBuildIndex(name) < 0) {
        Log::Error("Scene " + Storage::Quoted(name, '\'') + " couldn't be loaded because it is not in the build's scene list");
        return op;
    }
    if (mode == LoadSceneMode::Single) {
        _pendingSingle = std::make_unique<PendingLoad>(PendingLoad{name, mode, op, frameCount});
        return op;
    }
    _pendingLoads.push_back({name, mode, op, frameCount});
    return op;
}

std::vector<Scene> Runtime::LoadedScenes() const { return _scenes; }

void Runtime::FinishLoads() {
    if (_pendingLoads.empty()) return;
    std::vector<PendingLoad> ready;
    std::vector<PendingLoad> later;
    // A load asked for in this frame waits for the next one. The queue is replaced before anything
    // is built, so loads requested by a builder or a listener join it without disturbing the walk
    // over ready.
    for (auto& p : _pendingLoads) (p.requestFrame < frameCount ? ready : later).push_back(std::move(p));
    _pendingLoads = std::move(later);
    for (auto& p : ready) {
        BuildScene(p.name, p.mode);
        p.op->isDone = true;
    }
}

void Runtime::BuildScene(const std::string& name, LoadSceneMode mode) {
    int index = FindBuildIndex(name);
    Scene scene;
    scene.handle = _nextSceneHandle++;
    scene.name = name;
    scene.path = ScenePathByBuildIndex(index);
    scene.buildIndex = index;
    scene.isLoaded = true;
    _scenes.push_back(scene);

    int previous = _buildingScene;
    // CreateObject stamps new objects with this handle during the build. The previous value is put
    // back afterwards, which keeps nested builds apart.
    _buildingScene = scene.handle;
    // Holds back Awake until EndBuild, so components wake with the whole tree in place and a
    // failed build can be dropped before its components wake.
    BeginBuild();
    bool ok = true;
    if (_sceneBuilder) {
        try {
            ok = _sceneBuilder(*this, scene);
        } catch (const std::exception& e) {
            Log::Error("Scene " + Storage::Quoted(name, '\'') + " failed to build: " + e.what());
            ok = false;
        }
    }
    if (!ok) {
        // Never leave a half-built scene: drop what the builder made before anything woke.
        for (auto& o : _objects) {
            if (o->_sceneHandle == scene.handle && !o->_parent) Destroy(o.get());
        }
        std::vector<GameObject*> doomed;
        doomed.swap(_destroyQueue);
        for (GameObject* o : doomed) DestroyNow(o);
    }
    EndBuild();
    _buildingScene = previous;
    // Runs after EndBuild, so listeners find the scene's active components awake; their Start
    // follows later in the same Step. A failed build is not announced.
    if (ok) _sceneLoaded.Invoke(scene, mode);
}

void Runtime::ApplySingleLoad() {
    if (!_pendingSingle) return;
    // Taken out first, because an OnDestroy hook below may ask for another single load, which then
    // waits for the end of the next frame.
    std::unique_ptr<PendingLoad> load = std::move(_pendingSingle);
    for (auto& o : _objects) {
        if (!o->_parent && o->_sceneHandle != PERSISTENT_SCENE) Destroy(o.get());
    }
    ApplyDestroys();
    _scenes.clear();
    // Routines of survivors keep running; pending additive loads of the old scenes are dropped.
    _pendingLoads.clear();
    // Stamped with the current frame, so FinishLoads accepts it in the next Step.
    load->requestFrame = frameCount;
    _pendingLoads.push_back(std::move(*load));
}

// ---- The frame ---------------------------------------------------------------------------------

int Runtime::AddFrameHook(FrameStage stage, std::function<void()> hook) {
    int id = _nextHookId++;
    _hooks.push_back({id, stage, std::make_shared<std::function<void()>>(std::move(hook))});
    return id;
}

void Runtime::RemoveFrameHook(int id) {
    for (auto& h : _hooks) {
        // Emptied rather than erased, since RunHooks may be walking the list by index. RunHooks
        // removes the empty entries when it finishes.
        if (h.id == id) h.fn = nullptr;
    }
}

void Runtime::RunHooks(FrameStage stage) {
    // A hook added while this stage runs waits for the stage's next run.
    size_t count = _hooks.size();
    for (size_t i = 0; i < count && i < _hooks.size(); ++i) {
        if (_hooks[i].stage != stage || !_hooks[i].fn) continue;
        std::shared_ptr<std::function<void()>> fn = _hooks[i].fn;  // the list may grow meanwhile
        (*fn)();
    }
    std::erase_if(_hooks, [](const Hook& h) { return !h.fn; });
}

void Runtime::QueuePointerEvent(const PointerEvent& e) { _queuedPointerEvents.push_back(e); }

bool Detail::DispatchGate::Post(std::function<void()> work) {
    // The lock is held across the runtime's own Post, so Close cannot return while a post is under
    // way. After Close the gate no longer touches the runtime, and callers get false for refused
    // work.
    std::lock_guard lock(_mutex);
    if (!_runtime) return false;
    _runtime->Post(std::move(work));
    return true;
}

void Detail::DispatchGate::Close() {
    std::lock_guard lock(_mutex);
    _runtime = nullptr;
}

bool Detail::DispatchGate::IsOpen() const {
    std::lock_guard lock(_mutex);
    return _runtime != nullptr;
}

void Runtime::Post(std::function<void()> work) {
    std::lock_guard lock(_dispatchMutex);
    _dispatch.push_back(std::move(work));
}

void Runtime::Step(double realDelta) {
    _ranFrame = true;
    ++frameCount;
    unscaledDeltaTime = realDelta;
    unscaledTime += realDelta;
    // At an effective scale of 0.5, a frame of 0.02 s adds 0.01 s to game time and 0.02 s to
    // unscaled time. At 0, game time stands still while the unscaled clock goes on.
    deltaTime = realDelta * EffectiveTimeScale();
    time += deltaTime;

    // Tasks that yielded during the previous frame resume in this one.
    _resumeNow.swap(_yielded);
    // Tasks that yield from here on collect for the next Step, so a task that yields in a loop
    // gets one turn per frame and cannot hold this one up.
    _yielded.clear();

    // 1. Work posted from other threads.
    {
        // The lock covers only the swap. Work can then call Post itself without deadlock, and what
        // it posts runs in the next Step.
        std::lock_guard lock(_dispatchMutex);
        _dispatchWork.swap(_dispatch);
    }
    for (auto& work : _dispatchWork) {
        try {
            work();
        } catch (const std::exception& e) {
            Log::Error(std::string("Exception in main-thread work: ") + e.what());
        }
    }
    _dispatchWork.clear();

    // 2. Input.
    _framePointerEvents.swap(_queuedPointerEvents);
    _queuedPointerEvents.clear();
    // Events apply in order, so the last one decides: a Down and an Up in one frame leave
    // pointerPressed false, though both events are still in _framePointerEvents when the Input
    // hooks run.
    for (auto& e : _framePointerEvents) {
        pointerPosition = e.position;
        if (e.phase == PointerPhase::Down) pointerPressed = true;
        if (e.phase == PointerPhase::Up) pointerPressed = false;
    }
    _frameKeys.swap(_queuedKeys);
    _queuedKeys.clear();
    RunHooks(FrameStage::Input);

    // 3. Scene loads.
    FinishLoads();

    // 4. Start.
    size_t count = _components.size();
    // Components of a scene built just above get Start in this same frame, before any Update. One
    // that is inactive or disabled now is tried again each frame until its single Start has run;
    // one added by a Start here waits for the next frame.
    for (size_t i = 0; i < count && i < _components.size(); ++i) {
        Component* c = _components[i];
        if (c->_started || c->_destroyed || !c->_awoken || !c->IsActiveAndEnabled()) continue;
        c->_started = true;
        Guarded("Start", c, [c] { c->Start(); });
    }

    // 5. Update.
    count = _components.size();
    // Destroy only queues, so entries stay in place until ApplyDestroys at the end of the frame.
    // Components added by an Update land beyond count and wait.
    for (size_t i = 0; i < count; ++i) {
        Component* c = _components[i];
        if (!c->_started || c->_destroyed || !c->IsActiveAndEnabled()) continue;
        Guarded("Update", c, [c] { c->Update(); });
    }

    // 6. Routines and tasks.
    ResumeRoutines(false);
    for (auto h : _resumeNow) {
        // A task frame may have been destroyed since it yielded; it is then no longer registered,
        // and resuming its handle would touch freed memory.
        if (_taskFrames.count(h.address())) h.resume();
    }
    _resumeNow.clear();

    // 7. Tweens.
    RunHooks(FrameStage::Tweens);

    // 8. LateUpdate.
    count = _components.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = _components[i];
        if (!c->_started || c->_destroyed || !c->IsActiveAndEnabled()) continue;
        Guarded("LateUpdate", c, [c] { c->LateUpdate(); });
    }

    // 9. Render.
    RunHooks(FrameStage::Render);

    // 10. End of frame.
    ResumeRoutines(true);
    RunHooks(FrameStage::EndOfFrame);
    // Freed only now, when the component passes of this frame are over. The single load comes
    // after it, so the old scenes have had their full frame before they go.
    ApplyDestroys();
    ApplySingleLoad();
}

void Runtime::SendApplicationPause(bool paused) {
    size_t count = _components.size();
    for (size_t i = 0; i < count && i < _components.size(); ++i) {
        Component* c = _components[i];
        if (c->_destroyed || !c->_awoken) continue;
        Guarded("OnApplicationPause", c, [c, paused] { c->OnApplicationPause(paused); });
    }
}

const char* TimeStopName(TimeStop reason) {
    switch (reason) {
        case TimeStop::OfflineCard: return "OfflineCard";
        case TimeStop::FullScreenAd: return "FullScreenAd";
        case TimeStop::AppPaused: return "AppPaused";
        case TimeStop::AdLandingPage: return "AdLandingPage";
    }
    return "?";
}

void Runtime::SetTimeStops(unsigned stops) {
    if (stops == _timeStops) return;
    // Stored before the event fires, so listeners that ask for the stops read the new set. Setting
    // the same mask again fires nothing.
    _timeStops = stops;
    TimeStopsChanged.Invoke();
}

std::vector<TimeStop> Runtime::TimeStops() const {
    std::vector<TimeStop> out;
    // Bit i stands for the enumerator of value i, so a mask of 5 (bits 0 and 2) lists the reasons
    // with values 0 and 2.
    for (unsigned i = 0; i < 8 * sizeof _timeStops; ++i)
        if (_timeStops & (1u << i)) out.push_back(static_cast<TimeStop>(i));
    return out;
}

void Runtime::SetApplicationPaused(bool paused) {
    // A repeated report of the same state is dropped, so components hear OnApplicationPause once
    // per change.
    if (paused == IsTimeStoppedBy(TimeStop::AppPaused)) return;
    if (paused)
        StopTime(TimeStop::AppPaused);
    else
        ResumeTime(TimeStop::AppPaused);
    SendApplicationPause(paused);
}

void Runtime::Shutdown() {
    // Work posted from now on is dropped, and work still queued never runs.
    _dispatchGate->Close();
    {
        std::lock_guard lock(_dispatchMutex);
        _dispatch.clear();
    }
    // Goes through the normal destroy path, persistent objects included, so that OnDestroy still
    // runs. Roots are enough, since DestroyNow takes their subtrees.
    for (auto& o : _objects) {
        if (!o->_parent) Destroy(o.get());
    }
    ApplyDestroys();
    for (auto& e : _routines) e.stopped = true;
    SweepRoutines();
    _routines.clear();
    // Destroy task frames still pending; each unregisters itself from its destructor.
    while (!_taskFrames.empty()) {
        // Takes the first entry afresh each time, because destroying one frame may destroy others
        // that it holds and change the set, which would invalidate an iterator.
        void* address = *_taskFrames.begin();
        _taskFrames.erase(_taskFrames.begin());
        std::coroutine_handle<>::from_address(address).destroy();
    }
    _yielded.clear();
    _resumeNow.clear();
    _scenes.clear();
    _pendingLoads.clear();
    _pendingSingle.reset();
}

void Runtime::SetScreen(int width, int height) {
    screenWidth = width;
    screenHeight = height;
    // Resets the safe area to the full screen, so a narrower one has to be set after this call.
    safeArea = {0, 0, static_cast<float>(width), static_cast<float>(height)};
}

void Runtime::SetQualityLevel(int level) {
    if (qualityLevels.empty()) return;
    // Out-of-range levels are clamped: with three levels, 7 gives 2 and -1 gives 0. Dropping
    // _renderConfig below makes CurrentQuality read from the table again, since that value takes
    // precedence while it is set.
    qualityLevel = std::clamp(level, 0, static_cast<int>(qualityLevels.size()) - 1);
    _renderConfig.reset();
}

const QualityLevel& Runtime::CurrentQuality() const {
    static const QualityLevel fallback{"Default"};
    if (_renderConfig) return *_renderConfig;
    if (qualityLevels.empty()) return fallback;
    // An index left pointing past a shortened list reads the last level, not past the end.
    return qualityLevels[static_cast<size_t>(std::clamp(qualityLevel, 0, static_cast<int>(qualityLevels.size()) - 1))];
}

// ---- Static facades ----------------------------------------------------------------------------

namespace {
Runtime& R() {
    assert(g_current && "no Runtime exists");
    return *g_current;
}
} // namespace

float Time::time() { return static_cast<float>(R().time); }
float Time::deltaTime() { return static_cast<float>(R().deltaTime); }
float Time::unscaledTime() { return static_cast<float>(R().unscaledTime); }
float Time::unscaledDeltaTime() { return static_cast<float>(R().unscaledDeltaTime); }
// The clock moves only in Step, so two reads within one frame give the same value.
float Time::realtimeSinceStartup() { return static_cast<float>(R().unscaledTime); }
float Time::timeScale() { return static_cast<float>(R().EffectiveTimeScale()); }
// A negative scale is stored as 0, so game time cannot run backwards. The getter reports the
// effective scale, which need not be the value set here.
void Time::SetTimeScale(float scale) { R().timeScale = scale < 0 ? 0 : scale; }
long long Time::frameCount() { return R().frameCount; }

int Screen::width() { return R().screenWidth; }
int Screen::height() { return R().screenHeight; }
Rect Screen::safeArea() { return R().safeArea; }
float Screen::density() {
    const Runtime& r = R();
    // A density of zero or less counts as not set, and one is worked out from the screen size
    // instead.
    return r.screenDensity > 0 ? r.screenDensity : ScreenDensityOfSize(r.screenWidth, r.screenHeight);
}

bool Application::isDevelopmentBuild() { return R().app.isDevelopmentBuild; }
RuntimePlatform Application::platform() { return R().app.platform; }
const std::string& Application::persistentDataPath() { return R().app.persistentDataPath; }
const std::string& Application::contentPath() { return R().app.contentPath; }
const std::string& Application::version() { return R().app.version; }
int Application::targetFrameRate() { return R().app.targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { R().app.targetFrameRate = fps; }
void Application::SetCursorVisible(bool visible) { R().app.cursorVisible = visible; }

int SceneManager::sceneCountInBuildSettings() { return R().SceneCountInBuild(); }
std::string SceneManager::GetScenePathByBuildIndex(int index) { return R().ScenePathByBuildIndex(index); }
void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) { R().LoadScene(name, mode); }
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    return R().LoadSceneAsync(name, mode);
}
SceneLoadedEvent& SceneManager::sceneLoaded() { return R().SceneLoaded(); }

// xorshift128, seeded through the usual linear recurrence so nearby seeds diverge.
namespace {
struct RandomState {
    // Fixed starting values: until InitState is called, every run draws the same sequence. The
    // state is shared by all users of Random.
    uint32_t s[4] = {123456789u, 362436069u, 521288629u, 88675123u};
};
RandomState& Rng() {
    static RandomState state;
    return state;
}
uint32_t NextRandom() {
    auto& st = Rng().s;
    uint32_t t = st[0] ^ (st[0] << 11);
    st[0] = st[1];
    st[1] = st[2];
    st[2] = st[3];
    st[3] = st[3] ^ (st[3] >> 19) ^ t ^ (t >> 8);
    return st[3];
}
} // namespace

void Random::InitState(uint32_t seed) {
    auto& st = Rng().s;
    st[0] = seed;
    // Each word mixes the one before it and adds its index. Seed 0 gives s[1] = 1 and s[2] =
    // 1812433253 * 1 + 2 = 1812433255, so even a zero seed fills the state.
    for (uint32_t i = 1; i < 4; ++i) st[i] = 1812433253u * (st[i - 1] ^ (st[i - 1] >> 30)) + i;
    // From an all-zero state the shifts and xors would yield zero for ever.
    if ((st[0] | st[1] | st[2] | st[3]) == 0) st[3] = 1;
}

uint32_t Random::FreshSeed() {
    static std::mutex mutex;
    static std::optional<std::random_device> source;
    static uint32_t last = 0;
    static uint64_t counter = 0;
    std::lock_guard lock(mutex);
    uint32_t seed = 0;
    // Draws again until the seed differs from the previous one. As last starts at 0, the first
    // seed is never 0. The mutex lets several threads ask at once.
    do {
        try {
            if (!source) source.emplace();
            seed = static_cast<uint32_t>((*source)());
        } catch (const std::exception& e) {
            // No random source on this system: a counter through a mixing function still gives
            // a new seed every time, though the same sequence every run.
            if (counter == 0) Log::Error(std::string("Random: no system random source (") + e.what() + "); seeds repeat from run to run");
            uint64_t z = ++counter * 0x9E3779B97F4A7C15ull;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            seed = static_cast<uint32_t>(z ^ (z >> 31));
        }
    } while (seed == last);
    last = seed;
    return seed;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Computed in 64 bits because the distance between two ints can exceed an int: from
    // -2147483648 to 2147483647 it is 4294967295, which still fits the unsigned span.
    uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Range(2, 5) has a span of 3, so a draw of 7 gives 7 % 3 = 1 and the result 3; 5 itself is
    // not returned. An empty or reversed range returns minInclusive without drawing.
    return static_cast<int>(minInclusive + static_cast<int64_t>(NextRandom() % span));
}

// Uses 24 bits because a float holds integers of that size exactly. Dividing by the largest of
// them makes both 0 and 1 possible results.
float Random::Value() { return static_cast<float>(NextRandom() & 0xFFFFFFu) / static_cast<float>(0xFFFFFFu); }

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * Value();
}

} // namespace Engine
