// Scene objects, components, their transforms and the liveness-checking reference Ref<T>.
//
// Contract:
// - The runtime owns every GameObject; each GameObject owns its components.
// - Destroy is deferred to the end of the frame. Until then the object answers as before; after
//   it, every Ref to the object or its components reads as empty.
// - Components added while a scene or template is being built get Awake once the whole tree is
//   built; components added at any other time get Awake at once (if their object is active).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/engine/Math.h"

namespace Engine {

class Runtime;
class GameObject;
class Component;

// Shared by an object and every Ref to it; cleared when the object is really destroyed.
struct Life {
    bool alive = true;
};

class Object {
public:
    Object() : _life(std::make_shared<Life>()) {}
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::shared_ptr<Life>& LifeToken() const { return _life; }
    bool IsAlive() const { return _life->alive; }

private:
    std::shared_ptr<Life> _life;
};

// A reference that reads as empty once its target is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) {
            _life = target->LifeToken();
            _ptr = target;
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    T* Get() const { return (_life && _life->alive) ? _ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() {
        _life.reset();
        _ptr = nullptr;
    }

private:
    std::shared_ptr<Life> _life;
    T* _ptr = nullptr;
};

// Position, Euler rotation (degrees) and scale relative to the parent; world x-z is the board
// plane and y points up.
class Transform {
public:
    explicit Transform(GameObject& owner) : _owner(owner) {}

    GameObject& gameObject() const { return _owner; }

    Vector3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(Vector3 p) { _localPosition = p; }
    Vector3 LocalEulerAngles() const { return _localEuler; }
    void SetLocalEulerAngles(Vector3 e) { _localEuler = e; }
    Vector3 LocalScale() const { return _localScale; }
    void SetLocalScale(Vector3 s) { _localScale = s; }

    Vector3 Position() const;
    void SetPosition(Vector3 world);
    // World Euler angles, exact when no parent is rotated (the only case the game uses).
    Vector3 EulerAngles() const;
    void SetEulerAngles(Vector3 world);
    Vector3 LossyScale() const;

    Matrix4 LocalMatrix() const { return Matrix4::TRS(_localPosition, _localEuler, _localScale); }
    Matrix4 LocalToWorldMatrix() const;
    Matrix4 WorldToLocalMatrix() const { return LocalToWorldMatrix().InverseAffine(); }

    Transform* Parent() const;
    // Keeps the world position when worldPositionStays, as a scene graph re-parent does.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    // Moves this object to the end of its parent's children, so it is drawn after its siblings.
    void SetAsLastSibling();
    const std::vector<GameObject*>& Children() const;
    int ChildCount() const;
    Transform* GetChild(int index) const;

private:
    GameObject& _owner;
    Vector3 _localPosition{};
    Vector3 _localEuler{};
    Vector3 _localScale{1, 1, 1};
};

using RoutineId = uint64_t;

class GameObject final : public Object {
public:
    GameObject(Runtime& runtime, std::string name);
    ~GameObject() override;

    const std::string& Name() const { return _name; }
    void SetName(std::string n) { _name = std::move(n); }
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string t) { _tag = std::move(t); }
    bool CompareTag(const std::string& t) const { return _tag == t; }

    Transform& transform() { return _transform; }
    const Transform& transform() const { return _transform; }

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    // The scene this object belongs to; PERSISTENT_SCENE once marked to survive scene loads.
    int SceneHandle() const;
    bool IsDestroyRequested() const { return _destroyRequested; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // This object and its descendants, depth first; inactive ones only when asked.
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;

    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }
    // Calls f(T&) for each T on this object and its active descendants, in the order
    // GetComponentsInChildren lists them, without building a list (the renderer's walk).
    template <class T, class F>
    void ForEachInChildren(F&& f, bool includeInactive = false) const;
    Runtime& runtime() const { return _runtime; }

private:
    friend class Runtime;
    friend class Transform;
    friend class Component;

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const;

    void Attach(std::unique_ptr<Component> component);
    void PropagateActive(bool wasActive);

    Runtime& _runtime;
    std::string _name;
    std::string _tag = "Untagged";
    bool _activeSelf = true;
    bool _destroyRequested = false;
    int _sceneHandle = 0;
    Transform _transform;
    GameObject* _parent = nullptr;
    std::vector<GameObject*> _children;
    std::vector<std::unique_ptr<Component>> _components;
};

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *_gameObject; }
    Transform& transform() const { return _gameObject->transform(); }

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // Hooks, in the order the frame calls them (see Engine.h).
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}

    // Runs the routine at once up to its first wait; it stops when this component is destroyed.
    RoutineId StartCoroutine(class Routine routine);
    void StopCoroutine(RoutineId id);
    void StopAllCoroutines();

    Runtime& runtime() const { return _gameObject->runtime(); }

private:
    friend class GameObject;
    friend class Runtime;

    GameObject* _gameObject = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _enabledCalled = false;  // OnEnable ran and OnDisable has not yet
    bool _destroyRequested = false;
    bool _destroyed = false;
};

// ---- GameObject templates (need the complete Component) ------------------------------------------

// The component as a T, or null: a T of a class nothing derives from (final) is told by its
// exact type, a pointer comparison, instead of a walk of its class tree; scene walks ask this of
// every component every frame.
template <class T>
T* ComponentAs(Component* c) {
    if constexpr (std::is_final_v<T>) {
        return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
    } else {
        return dynamic_cast<T*>(c);
    }
}

template <class T>
T* GameObject::GetComponent() const {
    for (auto& c : _components) {
        if (auto* t = ComponentAs<T>(c.get()); t && !c->_destroyed) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : _components) {
        if (auto* t = ComponentAs<T>(c.get()); t && !c->_destroyed) out.push_back(t);
    }
    return out;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    // The first of GetComponentsInChildren's list, found without building it (asked per frame).
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    for (auto& c : _components) {
        if (auto* t = ComponentAs<T>(c.get()); t && !c->_destroyed) return t;
    }
    for (GameObject* child : _children) {
        if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T, class F>
void GameObject::ForEachInChildren(F&& f, bool includeInactive) const {
    if (!includeInactive && !ActiveSelf()) return;
    for (auto& c : _components) {
        if (auto* t = ComponentAs<T>(c.get()); t && !c->_destroyed) f(*t);
    }
    for (GameObject* child : _children) child->ForEachInChildren<T>(f, includeInactive);
}

template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    for (auto& c : _components) {
        if (auto* t = ComponentAs<T>(c.get()); t && !c->_destroyed) out.push_back(t);
    }
    for (GameObject* child : _children) child->CollectInChildren<T>(out, includeInactive);
}

} // namespace Engine
