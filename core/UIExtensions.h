// The largest drawing order among the screen layers of the loaded scenes, so a layer can put
// itself above every other one.
#pragma once

#include "platform/engine/Runtime.h"
#include "platform/engine/UI.h"

namespace NuvraGameKit::Extensions::UIExtensions {

// Folds over every active layer from 0, so the result is never below 0. The argument is only
// the object the call is made on; it is not used.
template <class T>
int GetLargerSortOrderInScene(const T& /*self*/) {
    Engine::Runtime* runtime = Engine::Runtime::Current();
    return runtime ? Engine::LargestSortingOrder(*runtime) : 0;
}

} // namespace NuvraGameKit::Extensions::UIExtensions
