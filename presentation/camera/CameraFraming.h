// Camera framing: sizing the camera so both boards fit below the toolbar band, the marker at
// the top of the framed area, the virtual camera rig that drives the rendering camera, and a
// general axis-by-axis follower.
#pragma once

#include "game/LevelManager.h"
#include "platform/engine/Engine.h"

class GridManager;

// The camera rig: its orthographic lens size and position drive the rendering camera after
// every frame's updates.
class VirtualCamera : public Engine::Component {
public:
    float OrthographicSize = 5.0f;
    void SetOutput(Engine::Camera* camera) { _output = camera; }
    void LateUpdate() override;

private:
    Engine::Ref<Engine::Camera> _output;
};

class CameraController : public Engine::Component {
public:
    void Wire(VirtualCamera* virtualCamera, Engine::Camera* camera) {
        _virtualCamera = virtualCamera;
        _camera = camera;
    }
    float Offset() const { return _cameraOffset; }
    // Where the camera's centre goes on the board plane (x, z) for the last sizing.
    Engine::Vector2 FramedCentre() const { return _framedCentre; }
    // Screen pixels per world unit, and the clear band the boards were framed into, at the last
    // sizing: with FramedCentre they map the board plane to the screen.
    float PixelsPerUnit() const { return _pixelsPerUnit; }
    void ApplyOrthographicSize();

    // The screen band, in pixels from the bottom, that the boards must stay inside: above the
    // banner strip and the bottom safe-area inset, below the toolbar and the bar under it.
    struct ClearBand {
        float bottom = 0, top = 0, left = 0, right = 0;
        bool operator==(const ClearBand&) const = default;
    };
    static ClearBand CurrentClearBand();
    const ClearBand& FramedBand() const { return _band; }

    // Raised after each sizing with the orthographic size and the offset.
    Engine::Event<float, float> OnFramed;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    Engine::Ref<VirtualCamera> _virtualCamera;
    Engine::Ref<Engine::Camera> _camera;
    Engine::Rect _safeArea{0, 0, 0, 0};
    float _cameraOffset = 0;
    Engine::Vector2 _framedCentre{};
    float _pixelsPerUnit = 0;
    ClearBand _band{};
    bool _framingDue = false;  // the level was announced ready: framed again on the next update
    Engine::Ref<GridManager> _gridManager;
    LevelLoadedSubscription _sceneLoaded, _levelLoaded;
};

class CameraTopTarget : public Engine::Component {
public:
    void ApplyPosition();
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    Engine::Ref<GridManager> _grid;
    float _offset = 0;
    Engine::Vector2 _centre{};
    LevelLoadedSubscription _sceneLoaded, _levelLoaded;
};

class Follow : public Engine::Component {
public:
    struct Axis {
        bool follow = false;
        float speed = 1;
        float offset = 0;
    };
    void Configure(Engine::GameObject* target, Axis x, Axis y, Axis z);
    void SetTatget(Engine::GameObject* target);
    void SetPosition();

    void Start() override;
    void LateUpdate() override;

private:
    Engine::Ref<Engine::GameObject> _target;
    float _xSpeed = 1, _ySpeed = 1, _zSpeed = 1;
    bool _x = false, _y = false, _z = false;
    float _xOffset = 0, _yOffset = 0, _zOffset = 0;
};

// The grid of the level scene now loaded, or none.
GridManager* FindLevelGrid();
