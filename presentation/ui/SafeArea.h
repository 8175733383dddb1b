// Keeps the UI rectangle of its object inside the screen's safe area.
#pragma once

#include "platform/engine/Engine.h"
#include "platform/engine/UILayout.h"

class SafeArea : public Engine::Component {
public:
    void Awake() override;
    void Start() override;
    void Update() override;
    void ApplySafeArea();

    Engine::Vector2 MinAnchor() const { return _minAnchor; }
    Engine::Vector2 MaxAnchor() const { return _maxAnchor; }

private:
    Engine::Ref<Engine::RectTransform> _rectTransform;
    Engine::Rect _safeArea{};
    Engine::Vector2 _minAnchor{};
    Engine::Vector2 _maxAnchor{};
};
