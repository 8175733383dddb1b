// The kit's example pair for subjects: an Emitter counting once a second and a Receiver that
// writes each count to the log.
#pragma once

#include "core/Subject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace NuvraGameKit::Examples {

class Emitter : public Engine::Component {
public:
    Core::BehaviorSubject<int> Test{0};

    // Starts the counting routine: 1 at once, then one more every second of game time.
    void Start() override;

private:
    Engine::Routine Count();
};

class Receiver : public Engine::Component {
public:
    // Set in the scene.
    Engine::Ref<NuvraGameKit::Examples::Emitter> Emitter;

    // Subscribes to Emitter.Test and leaves the disposal to the scene object's SubjectDisposer.
    void Start() override;
};

} // namespace NuvraGameKit::Examples
