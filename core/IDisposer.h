// Something that can be released once its owner no longer needs it, such as a subscription.
#pragma once

namespace NuvraGameKit::Core {

// Dispose releases the held resource. Calling it again, or after the resource has already gone
// away on its own, does nothing.
class IDisposer {
public:
    virtual ~IDisposer() = default;
    virtual void Dispose() = 0;
};

} // namespace NuvraGameKit::Core
