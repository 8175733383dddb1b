// Camera sizing, the top marker, the rig and the follower.
#include "presentation/camera/CameraFraming.h"

#include <algorithm>
#include <cmath>

#include "board/GridManager.h"
#include "board/Tags.h"
#include "game/Dependencies.h"
#include "game/LevelManager.h"

GridManager* FindLevelGrid() {
    Engine::Runtime* r = Engine::Runtime::Current();
    Engine::GameObject* grid = r ? r->FindWithTag(Tags::GRID) : nullptr;
    return grid ? grid->GetComponent<GridManager>() : nullptr;
}

void VirtualCamera::LateUpdate() {
    Engine::Camera* cam = _output.Get();
    if (!cam) return;
    cam->orthographicSize = OrthographicSize;
    Engine::Vector3 p = transform().Position();
    Engine::Vector3 c = cam->transform().Position();
    cam->transform().SetPosition({p.x, c.y, p.z});
}

// ---- CameraController ------------------------------------------------------------------------

void CameraController::Start() {
    Engine::Ref<CameraController> self(this);
    _levelLoaded.Subscribe(Dependencies::LevelManager(), [self] {
        if (self) self->_gridManager = FindLevelGrid();
    });
}

void CameraController::OnDestroy() { _levelLoaded.Reset(); }

void CameraController::Update() {
    if (!_gridManager) return;
    if (!(_safeArea == Engine::Screen::safeArea())) ApplyOrthographicSize();
}

void CameraController::ApplyOrthographicSize() {
    GridManager* grid = _gridManager.Get();
    Engine::Camera* camera = _camera.Get();
    VirtualCamera* rig = _virtualCamera.Get();
    if (!grid || !camera || !rig) return;
    const GameSettings& settings = Dependencies::GameSettings();

    _safeArea = Engine::Screen::safeArea();
    float sw = _safeArea.width;
    float sh = _safeArea.height;
    float hs = static_cast<float>(Engine::Screen::height());
    float p = settings.CameraToolbarHeighPercent;
    float z0 = camera->ScreenToWorldPoint({0, 0, 0}).z;
    float z1 = camera->ScreenToWorldPoint({0, sh * p + (hs - sh), 0}).z;
    _cameraOffset = (z1 - z0) + settings.CameraBorderOffset + grid->TargetGridOffset();
    float b = grid->TargetGridOffset() + static_cast<float>(2 * grid->Height());
    float size;
    if (b > static_cast<float>(grid->Width()))
        size = (b + _cameraOffset) * 0.5f;
    else
        size = (hs - _cameraOffset) * static_cast<float>(grid->Width()) / (sw - settings.CameraBorderOffset) * 0.5f;
    rig->OrthographicSize = size;
    OnFramed.Invoke(size, _cameraOffset);
}

// ---- CameraTopTarget -------------------------------------------------------------------------

void CameraTopTarget::Start() {
    Engine::Ref<CameraTopTarget> self(this);
    _levelLoaded.Subscribe(Dependencies::LevelManager(), [self] {
        if (!self) return;
        self->_grid = FindLevelGrid();
        self->ApplyPosition();
    });
}

void CameraTopTarget::OnDestroy() { _levelLoaded.Reset(); }

void CameraTopTarget::Update() { ApplyPosition(); }

void CameraTopTarget::ApplyPosition() {
    CameraController* controller = Dependencies::CameraController();
    GridManager* grid = _grid.Get();
    if (!controller || !grid) return;
    float a = controller->Offset();
    if (a == _offset) return;
    _offset = a;
    float h = a * 0.5f;
    float k = Dependencies::GameSettings().CameraTargetOffset;
    transform().SetPosition({static_cast<float>(grid->Width()) * 0.5f - 0.5f, 0.0f,
                             h + static_cast<float>(grid->Height()) - std::min(k, h)});
}

// ---- Follow --------------------------------------------------------------------------------------

void Follow::Configure(Engine::GameObject* target, Axis x, Axis y, Axis z) {
    _target = target;
    _x = x.follow, _xSpeed = x.speed, _xOffset = x.offset;
    _y = y.follow, _ySpeed = y.speed, _yOffset = y.offset;
    _z = z.follow, _zSpeed = z.speed, _zOffset = z.offset;
}

void Follow::SetTatget(Engine::GameObject* target) {
    _target = target;
    SetPosition();
}

void Follow::SetPosition() {
    Engine::GameObject* target = _target.Get();
    if (!target) return;
    Engine::Vector3 t = target->transform().Position();
    Engine::Vector3 p = transform().Position();
    if (_x) p.x = t.x + _xOffset;
    if (_y) p.y = t.y + _yOffset;
    if (_z) p.z = t.z + _zOffset;
    transform().SetPosition(p);
}

void Follow::Start() { SetPosition(); }

namespace {
float StepTowards(float from, float goal, float speed, float dt) {
    if (speed <= 0) return goal;
    float maxStep = speed * dt;
    float d = goal - from;
    if (std::fabs(d) <= maxStep) return goal;
    return from + (d > 0 ? maxStep : -maxStep);
}
} // namespace

void Follow::LateUpdate() {
    Engine::GameObject* target = _target.Get();
    if (!target) return;
    float dt = Engine::Time::deltaTime();
    Engine::Vector3 t = target->transform().Position();
    Engine::Vector3 p = transform().Position();
    p.x = StepTowards(p.x, _x ? t.x + _xOffset : p.x, _xSpeed, dt);
    transform().SetPosition(p);
    p.y = StepTowards(p.y, _y ? t.y + _yOffset : p.y, _ySpeed, dt);
    transform().SetPosition(p);
    p.z = StepTowards(p.z, _z ? t.z + _zOffset : p.z, _zSpeed, dt);
    transform().SetPosition(p);
}
