// A component that disposes the subscriptions handed to it when its scene object is destroyed.
#pragma once

#include <memory>
#include <vector>

#include "core/IDisposer.h"
#include "platform/engine/Object.h"

namespace NuvraGameKit::Core {

// All components of one scene object share one disposer (see SubjectExt::DisposeOnDestroy).
// On destruction every entry is disposed in order of addition, including entries added by an
// earlier entry's Dispose, and the list is then emptied. An exception from an entry stops the
// walk and passes on to the engine, which logs it.
class SubjectDisposer final : public Engine::Component {
public:
    void Add(std::shared_ptr<IDisposer> observer);
    size_t Count() const { return _observers.size(); }

    void OnDestroy() override;
    // A disposer on an object that was never active never wakes, so the engine skips its
    // OnDestroy; whatever is left is disposed here instead, errors dropped.
    ~SubjectDisposer() override;

private:
    std::vector<std::shared_ptr<IDisposer>> _observers;
    bool _walked = false;
};

} // namespace NuvraGameKit::Core
