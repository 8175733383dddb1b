// Camera sizing, the top marker, the rig and the follower.
#include "presentation/camera/CameraFraming.h"

#include <algorithm>
#include <cmath>

#include "ads/AdsManager.h"
#include "board/GridManager.h"
#include "platform/engine/UILayout.h"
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
    // The boards are framed on the first update after their scene is in (once its own lines
    // that raise the band have started), before the frame first draws them, so that their looks
    // are made once at the size they are shown at, not at the last framing and then again. They
    // are framed again once the level is announced ready.
    auto frameOnNextUpdate = [self] {
        if (!self) return;
        self->_gridManager = FindLevelGrid();
        self->_framingDue = true;
    };
    _sceneLoaded.Subscribe(Dependencies::LevelManager(), frameOnNextUpdate, &LevelManager::OnLevelSceneLoaded);
    _levelLoaded.Subscribe(Dependencies::LevelManager(), frameOnNextUpdate);
}

void CameraController::OnDestroy() {
    _sceneLoaded.Reset();
    _levelLoaded.Reset();
}

void CameraController::Update() {
    if (!_gridManager) return;
    if (_framingDue || !(_safeArea == Engine::Screen::safeArea()) || !(_band == CurrentClearBand()))
        ApplyOrthographicSize();
}

namespace {
// The play display's own controls; the completed screen's offer lies over the dimmed board.
bool IsOnPlayLayer(const Engine::RectTransform& rect) {
    for (const Engine::Transform* t = &rect.transform(); t; t = t->Parent())
        if (t->gameObject().Name() == "Game") return true;
    return false;
}
} // namespace

CameraController::ClearBand CameraController::CurrentClearBand() {
    Engine::Rect safe = Engine::Screen::safeArea();
    float hs = static_cast<float>(Engine::Screen::height());
    ClearBand band{safe.y, safe.y + safe.height, safe.x, safe.x + safe.width};
    // The banner strip sits on the safe area's lower edge whenever the ad policy runs.
    if (AdsManager::Instance())
        band.bottom += static_cast<float>(AdsManager::BannerStripHeight(Engine::Screen::width(), Engine::Screen::height()));
    // The bars at the top, by their real drawn height; without them a share of the safe height.
    // The first level's goal line and the notice strip, while they show, raise the bottom edge
    // above them.
    auto RaiseBottomAbove = [&band](const Engine::Rect& shown) {
        if (shown.height > 0) band.bottom = std::max(band.bottom, shown.y + shown.height);
    };
    bool found = false;
    float lowest = band.top;
    if (Engine::Runtime* r = Engine::Runtime::Current()) {
        // Asked every frame: one list kept for the main thread, so a frame allocates nothing.
        static std::vector<Engine::RectTransform*> rects;
        r->FindObjectsOfType(rects, true);
        for (Engine::RectTransform* rect : rects) {
            const std::string& name = rect->gameObject().Name();
            if (name == "FirstLevelGoal") {
                // The first level's goal line at the bottom, while its level shows it.
                for (Engine::GameObject* line : rect->gameObject().transform().Children()) {
                    auto* lineRect = line->ActiveSelf() ? line->GetComponent<Engine::RectTransform>() : nullptr;
                    RaiseBottomAbove(lineRect ? lineRect->ScreenRect() : Engine::Rect{0, 0, 0, 0});
                }
                continue;
            }
            if (name == "NoticeStrip") {
                RaiseBottomAbove(rect->gameObject().ActiveInHierarchy() ? rect->ScreenRect() : Engine::Rect{0, 0, 0, 0});
                continue;
            }
            if (name != "Toolbar" && name != "PlayBar" && !(name == "CoinOffer" && IsOnPlayLayer(*rect))) continue;
            // A bar the compact toolbar leaves out is switched off itself (its layer may be
            // hidden still while the loading cover shows: that one counts).
            if (!rect->gameObject().ActiveSelf()) continue;
            Engine::Rect screen = rect->ScreenRect();
            if (screen.height <= 0) continue;
            lowest = std::min(lowest, screen.y);
            found = true;
        }
    }
    band.top = found ? lowest : band.top - safe.height * Dependencies::GameSettings().CameraToolbarHeighPercent;
    band.top = std::min(band.top, hs);
    return band;
}

void CameraController::ApplyOrthographicSize() {
    GridManager* grid = _gridManager.Get();
    Engine::Camera* camera = _camera.Get();
    VirtualCamera* rig = _virtualCamera.Get();
    if (!grid || !camera || !rig) return;
    _framingDue = false;
    const GameSettings& settings = Dependencies::GameSettings();

    _safeArea = Engine::Screen::safeArea();
    _band = CurrentClearBand();
    float hs = static_cast<float>(Engine::Screen::height());
    float ws = static_cast<float>(Engine::Screen::width());
    float border = settings.CameraBorderOffset;
    // Both boards with the gap, from the game board's lower edge to the target board's upper
    // edge, and a border all round.
    float w = static_cast<float>(grid->Width());
    float zLow = -0.5f, zHigh = grid->TargetGridOffset() + static_cast<float>(2 * grid->Height()) - 0.5f;
    float worldWidth = w + 2 * border;
    float worldHeight = zHigh - zLow + 2 * border;
    float bandHeight = std::max(1.0f, _band.top - _band.bottom);
    float bandWidth = std::max(1.0f, _band.right - _band.left);
    // Pixels per world unit: the largest that fits the boards in the band both ways.
    float ppu = std::min(bandHeight / worldHeight, bandWidth / worldWidth);
    float size = hs / (2.0f * ppu);
    float centreX = (w - 1.0f) * 0.5f + (ws * 0.5f - (_band.left + _band.right) * 0.5f) / ppu;
    float centreZ = (zLow + zHigh) * 0.5f + (hs * 0.5f - (_band.bottom + _band.top) * 0.5f) / ppu;
    _framedCentre = {centreX, centreZ};
    _pixelsPerUnit = ppu;
    _cameraOffset = (hs - _band.top) / ppu + border;
    rig->OrthographicSize = size;
    OnFramed.Invoke(size, _cameraOffset);
}

// ---- CameraTopTarget -------------------------------------------------------------------------

void CameraTopTarget::Start() {
    Engine::Ref<CameraTopTarget> self(this);
    auto follow = [self] {
        if (!self) return;
        self->_grid = FindLevelGrid();
        self->ApplyPosition();
    };
    // From the frame the level scene is in, as the framing it follows.
    _sceneLoaded.Subscribe(Dependencies::LevelManager(), follow, &LevelManager::OnLevelSceneLoaded);
    _levelLoaded.Subscribe(Dependencies::LevelManager(), follow);
}

void CameraTopTarget::OnDestroy() {
    _sceneLoaded.Reset();
    _levelLoaded.Reset();
}

void CameraTopTarget::Update() { ApplyPosition(); }

void CameraTopTarget::ApplyPosition() {
    CameraController* controller = Dependencies::CameraController();
    GridManager* grid = _grid.Get();
    if (!controller || !grid) return;
    float a = controller->Offset();
    Engine::Vector2 centre = controller->FramedCentre();
    if (a == _offset && centre.x == _centre.x && centre.y == _centre.y) return;
    _offset = a;
    _centre = centre;
    // The rig follows the marker: it stands where the camera frames both boards in the clear band.
    transform().SetPosition({centre.x, 0.0f, centre.y});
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
