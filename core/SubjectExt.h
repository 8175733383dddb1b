// Ties a subscription to the lifetime of a scene object.
#pragma once

#include <memory>

#include "core/IDisposer.h"
#include "core/SubjectDisposer.h"
#include "platform/engine/Object.h"

namespace NuvraGameKit::Extensions {

struct SubjectExt {
    // Hands source to the SubjectDisposer of target's scene object, adding one when the object
    // has none, so the subscription is disposed when that object is destroyed:
    //     SubjectExt::DisposeOnDestroy(emitter->Test.Subscribe(...), *this);
    static void DisposeOnDestroy(std::shared_ptr<Core::IDisposer> source, Engine::Component& target);
};

} // namespace NuvraGameKit::Extensions
