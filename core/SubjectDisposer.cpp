// Disposal of the subscriptions of a scene object at its destruction.
#include "core/SubjectDisposer.h"

#include <utility>

namespace NuvraGameKit::Core {

void SubjectDisposer::Add(std::shared_ptr<IDisposer> observer) {
    if (observer) _observers.push_back(std::move(observer));
}

void SubjectDisposer::OnDestroy() {
    _walked = true;
    // By index: an entry's Dispose may add to this list, and what it adds is disposed too.
    for (size_t i = 0; i < _observers.size(); ++i) {
        const auto entry = _observers[i];
        entry->Dispose();
    }
    _observers.clear();
}

SubjectDisposer::~SubjectDisposer() {
    if (_walked) return;  // the destruction walk ran; a failed entry stopped it on purpose
    for (size_t i = 0; i < _observers.size(); ++i) {
        try {
            const auto entry = _observers[i];
            entry->Dispose();
        } catch (...) {
            // A destructor must not throw; the remaining entries are still disposed.
        }
    }
}

} // namespace NuvraGameKit::Core
