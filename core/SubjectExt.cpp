// Attaching subscriptions to the shared disposer of a scene object.
#include "core/SubjectExt.h"

#include <utility>

namespace NuvraGameKit::Extensions {

void SubjectExt::DisposeOnDestroy(std::shared_ptr<Core::IDisposer> source, Engine::Component& target) {
    Engine::GameObject& owner = target.gameObject();
    auto* disposer = owner.GetComponent<Core::SubjectDisposer>();
    if (!disposer) disposer = owner.AddComponent<Core::SubjectDisposer>();
    disposer->Add(std::move(source));
}

} // namespace NuvraGameKit::Extensions
