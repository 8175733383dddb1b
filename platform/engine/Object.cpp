// Scene objects, components and transforms.
#include "platform/engine/Object.h"

#include <algorithm>
#include <cassert>

#include "platform/engine/Log.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Runtime.h"

namespace Engine {

// Keeps the scene tree and tells the runtime when components gain or lose activity. Parent and
// child links live in GameObject and Transform edits them through its owner, so world position,
// rotation and scale are worked out on request by walking up the parents, not cached. SetActive
// and SetParent both note whether the object was active before the change and hand that to
// PropagateActive, which wakes, enables or disables the subtree through the Runtime. Destroying an
// Object clears the shared Life flag, which empties the Refs to it.
Object::~Object() { _life->alive = false; }

// ---- Transform -------------------------------------------------------------------------------

Transform* Transform::Parent() const { return _owner._parent ? &_owner._parent->transform() : nullptr; }

Matrix4 Transform::LocalToWorldMatrix() const {
    Matrix4 local = LocalMatrix();
    if (!_owner._parent) return local;
    return _owner._parent->transform().LocalToWorldMatrix() * local;
}

Vector3 Transform::Position() const {
    if (!_owner._parent) return _localPosition;
    return _owner._parent->transform().LocalToWorldMatrix().MultiplyPoint(_localPosition);
}

void Transform::SetPosition(Vector3 world) {
    if (!_owner._parent) {
        _localPosition = world;
        return;
    }
    _localPosition = _owner._parent->transform().WorldToLocalMatrix().MultiplyPoint(world);
}

Vector3 Transform::EulerAngles() const {
    Vector3 e = _localEuler;
    for (GameObject* p = _owner._parent; p; p = p->_parent) e += p->transform()._localEuler;
    return e;
}

// World angles are plain sums along the parents: with parents adding up to 30 degrees about y, a
// world request of 45 stores a local 15.
void Transform::SetEulerAngles(Vector3 world) {
    Vector3 parentEuler{};
    for (GameObject* p = _owner._parent; p; p = p->_parent) parentEuler += p->transform()._localEuler;
    _localEuler = world - parentEuler;
}

Vector3 Transform::LossyScale() const {
    Vector3 s = _localScale;
    for (GameObject* p = _owner._parent; p; p = p->_parent) s = Vector3::Scale(s, p->transform()._localScale);
    return s;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject* newParent = parent ? &parent->gameObject() : nullptr;
    if (newParent == _owner._parent) return;
    // The walk starts at newParent itself, so parenting an object to itself is refused too. A
    // cycle would leave the walks up the parents without an end.
    for (GameObject* p = newParent; p; p = p->_parent) {
        if (p == &_owner) {
            Log::Error("Transform.SetParent: an object cannot become a child of its own descendant; call skipped");
            return;
        }
    }
    // Read before the links change, since afterwards the same local values mean another world
    // pose. Only position and angles are restored below; the local scale stays, so the world scale
    // can change with the parent.
    Vector3 world = Position();
    Vector3 worldEuler = EulerAngles();
    bool wasActive = _owner.ActiveInHierarchy();
    if (_owner._parent) std::erase(_owner._parent->_children, &_owner);
    _owner._parent = newParent;
    if (newParent) {
        newParent->_children.push_back(&_owner);
        if (_owner._sceneHandle != newParent->_sceneHandle) {
            // A child always lives in its parent's scene.
            std::vector<GameObject*> stack{&_owner};
            while (!stack.empty()) {
                GameObject* o = stack.back();
                stack.pop_back();
                o->_sceneHandle = newParent->_sceneHandle;
                for (GameObject* c : o->_children) stack.push_back(c);
            }
        }
    }
    if (worldPositionStays) {
        SetPosition(world);
        SetEulerAngles(worldEuler);
    }
    // Moving an active object under an inactive parent turns its subtree off here, and the reverse
    // can turn it on. It comes last so that hooks see the final parent and position.
    _owner.PropagateActive(wasActive);
}

void Transform::SetAsLastSibling() {
    GameObject* parent = _owner._parent;
    if (!parent) return;
    std::erase(parent->_children, &_owner);
    parent->_children.push_back(&_owner);
}

const std::vector<GameObject*>& Transform::Children() const { return _owner._children; }
int Transform::ChildCount() const { return static_cast<int>(_owner._children.size()); }
Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return &_owner._children[static_cast<size_t>(index)]->transform();
}

// ---- GameObject ------------------------------------------------------------------------------

GameObject::GameObject(Runtime& runtime, std::string name)
    : _runtime(runtime), _name(std::move(name)), _transform(*this) {}

GameObject::~GameObject() = default;

bool GameObject::ActiveInHierarchy() const {
    for (const GameObject* o = this; o; o = o->_parent) {
        if (!o->_activeSelf) return false;
    }
    return true;
}

int GameObject::SceneHandle() const { return _sceneHandle; }

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    bool wasActive = ActiveInHierarchy();
    _activeSelf = active;
    PropagateActive(wasActive);
}

void GameObject::PropagateActive(bool wasActive) {
    bool nowActive = ActiveInHierarchy();
    if (wasActive == nowActive) return;
    // Walk the subtree: components of objects whose own flags allow it change state.
    std::vector<GameObject*> stack{this};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (o != this && !o->_activeSelf) continue;  // that subtree was inactive already
        // Indexed because a hook called here may add a component to this object and reallocate
        // _components.
        for (size_t i = 0; i < o->_components.size(); ++i) {
            Component* c = o->_components[i].get();
            if (c->_destroyed) continue;
            if (nowActive) {
                // While a build is open, waking is left to EndBuild; the _awoken test below then
                // holds back OnEnable as well, so it cannot come before Awake.
                if (!c->_awoken && !_runtime.IsBuilding()) _runtime.AwakeComponent(c);
                if (c->_awoken && c->_enabled) _runtime.EnableComponent(c);
            } else {
                _runtime.DisableComponent(c);
            }
        }
        for (GameObject* child : o->_children) stack.push_back(child);
    }
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // The owner must be set before OnComponentAdded, which may run Awake and OnEnable at once, and
    // those reach the object through _gameObject.
    raw->_gameObject = this;
    _components.push_back(std::move(component));
    _runtime.OnComponentAdded(raw);
}

// ---- Component -------------------------------------------------------------------------------

Component::~Component() = default;

bool Component::IsActiveAndEnabled() const {
    return _enabled && !_destroyed && _gameObject->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    // Before Awake, or on an inactive object, only the flag changes; EndBuild or PropagateActive
    // reads it later and calls OnEnable if it is still set.
    if (!_awoken || !_gameObject->ActiveInHierarchy()) return;
    if (enabled)
        runtime().EnableComponent(this);
    else
        runtime().DisableComponent(this);
}

RoutineId Component::StartCoroutine(Routine routine) { return runtime().StartRoutine(*this, std::move(routine)); }
void Component::StopCoroutine(RoutineId id) { runtime().StopRoutine(id); }
void Component::StopAllCoroutines() { runtime().StopRoutines(*this); }

} // namespace Engine
