// The tween handle.
#include "platform/tween/Tween.h"

namespace Engine {

// Writes to the core that all copies of the handle share; an empty handle is returned unchanged.
Tween Tween::SetEase(Ease ease) const {
    if (_core) _core->ease = ease;
    return *this;
}

Tween Tween::SetLoops(int loops, LoopType type) const {
    if (_core) {
        // Any negative count becomes ENDLESS, and 0 plays once.
        _core->loops = loops < 0 ? ENDLESS : (loops == 0 ? 1 : loops);
        _core->loopType = type;
    }
    return *this;
}

Tween Tween::SetUnscaledTime(bool unscaled) const {
    if (_core) _core->unscaledTime = unscaled;
    return *this;
}

Tween Tween::OnComplete(std::function<void()> callback) const {
    // A finished tween will not call back, so the callback is dropped.
    if (_core && !_core->finished) _core->onComplete = std::move(callback);
    return *this;
}

void Tween::Kill() const {
    if (!_core) return;
    _core->finished = true;
    // Frees what the callback captured now, without waiting for the registry to drop the core.
    _core->onComplete = nullptr;
}

bool Tween::IsActive() const { return _core && !_core->finished && _core->TargetAlive(); }

int Tween::CompletedLoops() const { return _core ? _core->completedLoops : 0; }

} // namespace Engine
