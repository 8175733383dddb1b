// Shows the watchdog's measured frame rate, without decimals, on a text element; only in
// development builds.
#pragma once

#include "platform/engine/Object.h"
#include "platform/engine/UI.h"

class FPSDisplayer : public Engine::Component {
public:
    void Start() override;
    void Update() override;

private:
    Engine::Ref<Engine::Text> _fpsText;
};
