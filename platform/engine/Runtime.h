// The runtime: owns the scene graph, runs the frame, and backs the static facades
// (Time, SceneManager, Screen, Application, Random, Quality, MainThread, Pointer).
//
// One frame, in this order, on the main thread:
//   1. Drain the main-thread dispatcher (work posted by other threads).
//   2. Deliver input events (pointer events queued by the backend) to the input hooks.
//   3. Finish pending scene loads: build each scene, run Awake/OnEnable of its objects, then
//      raise the scene-loaded notification.
//   4. Start of every component that has not started.
//   5. Update of every active component.
//   6. Resume routines whose wait is over (frame, game time, real time, predicate) and tasks
//      that yielded on an earlier frame.
//   7. Frame hooks of the Tweens stage (tweens advance, completion callbacks run).
//   8. LateUpdate.
//   9. Render (the backend reads the scene graph).
//  10. Resume routines waiting for the end of the frame; apply deferred destroys; apply a
//      pending single-mode scene load (which destroys every object not marked to survive).
//
// Time: game time and delta are scaled by the time scale; real time is not. Game time also
// stands still while any stop reason is held (the offline card, a full-screen ad, the app's
// pause): each holder stops and resumes only its own reason, so time runs again only when the
// last one lets go, whatever order they come and go in.
#pragma once

#include <coroutine>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scene.h"

namespace Engine {

enum class FrameStage { Input, Tweens, Render, EndOfFrame };

enum class PointerPhase { Down, Move, Up };

// A key pressed on a desktop keyboard, by name: "Left", "Right", "Up", "Down", "Tab", "Space",
// "Return", "Escape", "PageUp", "PageDown", "Home", "End" and letters as upper-case "A" to "Z".
struct KeyEvent {
    std::string key;
    bool shift = false;
};

struct PointerEvent {
    PointerPhase phase = PointerPhase::Move;
    Vector2 position;  // pixels from the lower-left corner
    double time = 0;   // seconds on the input clock (real time)
};

enum class RuntimePlatform { Android, IPhonePlayer, Other };

// Why game time stands still. A new reason takes the next value; the set is a bit mask.
enum class TimeStop : unsigned {
    OfflineCard = 0,     // the connection card covers the game
    FullScreenAd = 1,    // a full-screen ad covers the game
    AppPaused = 2,       // the app is in the background (window minimised, script's pause)
    AdLandingPage = 3,   // the player is on a banner's landing page, away from the game
};

// "OfflineCard", "FullScreenAd", "AppPaused", "AdLandingPage".
const char* TimeStopName(TimeStop reason);

// A rendering configuration per graphics quality level.
struct QualityLevel {
    std::string name;
    float renderScale = 1.0f;      // fraction of the screen resolution drawn
    int particleBudget = 64;       // most particles one burst may emit
    bool shadows = true;
};

// Facts about the app the game may ask.
struct ApplicationInfo {
    bool isDevelopmentBuild = false;
    // Whether the game may start worker threads. Every owner of one reads this (the ad network,
    // the analytics client, reachability's watcher, the dead-end check): without threads their
    // work runs in slices on the frame loop (a browser build has no threads).
    bool workerThreads = true;
    RuntimePlatform platform = RuntimePlatform::Other;
    std::string persistentDataPath;
    std::string contentPath;         // the app's own resources (settings and templates)
    std::string version = "1.0.0";   // the game's version, as a store listing shows it
    int targetFrameRate = -1;
    bool cursorVisible = true;
};

class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime the static facades use; there is at most one at a time.
    static Runtime* Current();

    // ---- Objects -------------------------------------------------------------------------
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    // Deferred to the end of the frame; destroys the children too and calls OnDestroy once on
    // every component.
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    void DontDestroyOnLoad(GameObject* object);
    GameObject* FindWithTag(const std::string& tag) const;
    std::vector<GameObject*> FindAllWithTag(const std::string& tag) const;
    std::vector<GameObject*> RootObjects() const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        FindObjectsOfType(out, includeInactive);
        return out;
    }
    // The same list written into `out`, whose storage is reused: a caller that looks every
    // frame keeps one vector and allocates nothing once it has grown.
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive) const {
        out.clear();
        for (auto& o : _objects) {
            if (!o->_parent) o->CollectInChildren<T>(out, includeInactive);
        }
    }
    // The first object FindAllWithTag would list for which pred(GameObject&) holds, found
    // without building the list.
    template <class F>
    GameObject* FindWithTag(const std::string& tag, F&& pred) const {
        for (auto& o : _objects) {
            if (o->_tag == tag && !o->_destroyRequested && o->ActiveInHierarchy() && pred(*o)) return o.get();
        }
        return nullptr;
    }
    // Calls f(T&) for every T that FindObjectsOfType lists, in its order, without building a
    // list: the renderer walks the scene this way every frame.
    template <class T, class F>
    void ForEachObjectOfType(F&& f, bool includeInactive = false) const {
        for (auto& o : _objects) {
            if (!o->_parent) o->ForEachInChildren<T>(f, includeInactive);
        }
    }
    size_t ObjectCount() const { return _objects.size(); }

    // Objects created inside a build scope get Awake/OnEnable only when the outermost scope
    // ends, so a template or scene can wire its references first.
    void BeginBuild();
    void EndBuild();
    bool IsBuilding() const { return _buildDepth > 0; }

    // ---- Routines and tasks --------------------------------------------------------------
    RoutineId StartRoutine(Component& owner, Routine routine);
    void StopRoutine(RoutineId id);
    void StopRoutines(const Component& owner);
    bool IsRoutineRunning(RoutineId id) const;

    // ---- Scenes ----------------------------------------------------------------------------
    void SetBuildScenes(std::vector<std::string> paths);
    // Lists the *.scene files under dir/scenes, sorted, as paths "scenes/<file>".
    static std::vector<std::string> ScanBuildScenes(const std::string& contentDir);
    int SceneCountInBuild() const { return static_cast<int>(_buildScenes.size()); }
    std::string ScenePathByBuildIndex(int index) const;
    void SetSceneBuilder(SceneBuilder builder) { _sceneBuilder = std::move(builder); }
    // Single mode: at the end of this frame every object not marked to survive is destroyed and
    // the scene is built on the next frame. Unknown names log an error and load nothing.
    void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    // Completes on a later frame (step 3).
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name, LoadSceneMode mode);
    SceneLoadedEvent& SceneLoaded() { return _sceneLoaded; }
    std::vector<Scene> LoadedScenes() const;
    // The scene objects are being built into (valid during a SceneBuilder call).
    int BuildingSceneHandle() const { return _buildingScene; }

    // ---- The frame -------------------------------------------------------------------------
    // Runs one frame that advanced real time by realDelta seconds.
    void Step(double realDelta);
    int AddFrameHook(FrameStage stage, std::function<void()> hook);
    void RemoveFrameHook(int id);
    // A service of this runtime (the tween registry, the input system): made on first use with
    // the runtime, ticked every frame at `stage`, and gone with the runtime.
    template <class T>
    std::shared_ptr<T> Service(FrameStage stage, void (T::*tick)()) {
        auto& slot = _services[std::type_index(typeid(T))];
        if (!slot) {
            auto service = std::make_shared<T>(*this);
            AddFrameHook(stage, [service, tick] { ((*service).*tick)(); });
            slot = service;
        }
        return std::static_pointer_cast<T>(slot);
    }
    void QueuePointerEvent(const PointerEvent& e);
    void QueueKeyEvent(KeyEvent e) { _queuedKeys.push_back(std::move(e)); }
    // The keys pressed since the previous frame, readable during this frame.
    const std::vector<KeyEvent>& FrameKeyEvents() const { return _frameKeys; }
    const std::vector<PointerEvent>& FramePointerEvents() const { return _framePointerEvents; }
    void SendApplicationPause(bool paused);
    // Destroys everything (calling OnDestroy) and every pending task frame.
    void Shutdown();

    // ---- Time --------------------------------------------------------------------------------
    double time = 0;              // game time, scaled
    double deltaTime = 0;
    double unscaledTime = 0;      // real time since start
    double unscaledDeltaTime = 0;
    double timeScale = 1.0;       // the designer's scale; see EffectiveTimeScale
    long long frameCount = 0;

    // Holds (or, with Resume, lets go of) one reason for game time to stand still; holding a
    // reason twice is holding it once. Time runs only while no reason is held.
    void StopTime(TimeStop reason) { SetTimeStops(_timeStops | TimeStopBit(reason)); }
    void ResumeTime(TimeStop reason) { SetTimeStops(_timeStops & ~TimeStopBit(reason)); }
    bool IsTimeStopped() const { return _timeStops != 0; }
    bool IsTimeStoppedBy(TimeStop reason) const { return (_timeStops & TimeStopBit(reason)) != 0; }
    // The reasons held now, in the order of their values.
    std::vector<TimeStop> TimeStops() const;
    // Raised whenever a reason is held or let go of (not when one is held again).
    Event<> TimeStopsChanged;
    // The scale game time runs at this frame: 0 while stopped, else timeScale.
    double EffectiveTimeScale() const { return IsTimeStopped() ? 0.0 : timeScale; }
    // The app goes to the background or comes back: holds or lets go of TimeStop::AppPaused and
    // sends the pause notification when the state changes.
    void SetApplicationPaused(bool paused);

    // ---- Screen, app, quality, pointer -------------------------------------------------------
    int screenWidth = 1080;
    int screenHeight = 2400;
    Rect safeArea{0, 0, 1080, 2400};
    // Screen pixels per density-independent unit as the platform reports it (a browser's device
    // pixel ratio); 0 when the platform gives none, and a phone's is assumed (Screen::density).
    float screenDensity = 0;
    ApplicationInfo app;
    std::vector<QualityLevel> qualityLevels;
    int qualityLevel = 0;
    Vector2 pointerPosition;
    bool pointerPressed = false;

    void SetScreen(int width, int height);
    // Sets the quality level index and makes its rendering configuration the active one.
    void SetQualityLevel(int level);
    // Makes another configuration active while the quality level index stays as it is.
    void SetRenderConfig(const QualityLevel& config) { _renderConfig = config; }
    // The rendering configuration in force, which the renderer reads.
    const QualityLevel& CurrentQuality() const;

    // ---- Main-thread dispatcher ---------------------------------------------------------------
    // Safe from any thread; run at the start of the next frame. Code that may outlive the
    // runtime (an SDK's worker thread) posts through MainThread() instead.
    void Post(std::function<void()> work);
    // A handle that drops its work once this runtime has shut down.
    MainThreadHandle MainThread() const { return MainThreadHandle(_dispatchGate); }

    // ---- Internal --------------------------------------------------------------------------------
    void RegisterTaskFrame(std::coroutine_handle<> h) { _taskFrames.insert(h.address()); }
    void UnregisterTaskFrame(std::coroutine_handle<> h) { _taskFrames.erase(h.address()); }
    void ScheduleYield(std::coroutine_handle<> h) { _yielded.push_back(h); }
    size_t PendingTaskCount() const { return _taskFrames.size(); }

private:
    friend class GameObject;
    friend class Component;

    struct RoutineEntry {
        RoutineId id;
        Routine::Handle handle;
        Component* owner;
        std::shared_ptr<Life> ownerLife;
        bool running = false;
        bool stopped = false;
    };
    struct PendingLoad {
        std::string name;
        LoadSceneMode mode;
        std::shared_ptr<AsyncOperation> op;
        long long requestFrame;
    };
    struct Hook {
        int id;
        FrameStage stage;
        // Shared so that a hook running while another is added keeps its own function alive.
        std::shared_ptr<std::function<void()>> fn;
    };

    void OnComponentAdded(Component* c);
    void AwakeComponent(Component* c);
    void EnableComponent(Component* c);
    void DisableComponent(Component* c);
    void ResumeRoutine(RoutineEntry& e);
    void SweepRoutines();
    void ResumeRoutines(bool endOfFrame);
    void ApplyDestroys();
    void DestroyNow(GameObject* object);
    void FinishLoads();
    void BuildScene(const std::string& name, LoadSceneMode mode);
    void ApplySingleLoad();
    void RunHooks(FrameStage stage);
    int FindBuildIndex(const std::string& name) const;

    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<Component*> _components;  // creation order; compacted after destroys
    std::vector<Component*> _awakeQueue;
    std::vector<GameObject*> _destroyQueue;
    std::vector<Component*> _componentDestroyQueue;
    int _buildDepth = 0;

    std::vector<RoutineEntry> _routines;
    RoutineId _nextRoutineId = 1;
    std::unordered_set<void*> _taskFrames;
    std::vector<std::coroutine_handle<>> _yielded;
    std::vector<std::coroutine_handle<>> _resumeNow;

    std::vector<std::string> _buildScenes;
    std::vector<Scene> _scenes;
    int _nextSceneHandle = 1;
    int _buildingScene = 0;
    SceneBuilder _sceneBuilder;
    SceneLoadedEvent _sceneLoaded;
    std::vector<PendingLoad> _pendingLoads;
    std::unique_ptr<PendingLoad> _pendingSingle;
    bool _ranFrame = false;

    static unsigned TimeStopBit(TimeStop reason) { return 1u << static_cast<unsigned>(reason); }
    void SetTimeStops(unsigned stops);
    unsigned _timeStops = 0;

    std::vector<Hook> _hooks;
    int _nextHookId = 1;
    std::vector<PointerEvent> _queuedPointerEvents;
    std::vector<PointerEvent> _framePointerEvents;
    std::vector<KeyEvent> _queuedKeys;
    std::vector<KeyEvent> _frameKeys;

    std::optional<QualityLevel> _renderConfig;
    std::unordered_map<std::type_index, std::shared_ptr<void>> _services;

    std::mutex _dispatchMutex;
    std::shared_ptr<Detail::DispatchGate> _dispatchGate = std::make_shared<Detail::DispatchGate>(this);
    std::vector<std::function<void()>> _dispatch;
    std::vector<std::function<void()>> _dispatchWork;
};

// Static views of the current runtime, for game code.
struct Time {
    static float time();
    static float deltaTime();
    static float unscaledTime();
    static float unscaledDeltaTime();
    static float realtimeSinceStartup();
    // The scale in force: 0 while a stop reason holds game time (see Runtime::StopTime).
    static float timeScale();
    // Sets the designer's scale; it applies whenever no stop reason is held.
    static void SetTimeScale(float scale);
    static long long frameCount();
};

struct Screen {
    static int width();
    static int height();
    static Rect safeArea();
    // Pixels per density-independent unit (sp for text): the platform's figure when it gives
    // one, else what a phone or tablet of this many pixels has (ScreenDensityOfSize).
    static float density();
};

struct Application {
    static bool isDevelopmentBuild();
    static RuntimePlatform platform();
    static const std::string& persistentDataPath();
    static const std::string& contentPath();
    static const std::string& version();
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    static void SetCursorVisible(bool visible);
};

// The global random generator; the same seed gives the same sequence on every machine.
struct Random {
    static void InitState(uint32_t seed);
    // A seed from the system's random source, never from a clock (a browser's clock counts whole
    // milliseconds): two seeds drawn one after the other always differ.
    static uint32_t FreshSeed();
    // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // A float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    static float Value();
};

struct SceneManager {
    static int sceneCountInBuildSettings();
    static std::string GetScenePathByBuildIndex(int index);
    static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name, LoadSceneMode mode);
    static SceneLoadedEvent& sceneLoaded();
};

} // namespace Engine
