// The shared player and its gate.
#include "platform/audio/AudioPlayer.h"

#include <algorithm>

namespace Engine::Audio {

// Hands each effect to the listeners and then to the output, both behind one gate of mute and
// volume.
Player& Player::Shared() {
    static Player player;
    return player;
}

void Player::SetVolume(float volume) { _volume = std::clamp(volume, 0.0f, 1.0f); }

void Player::Play(std::string_view effect) {
    if (_muted || _volume <= 0) return;
    Call call{std::string(effect), _volume};
    // With the copy, a listener removed during the loop still hears this effect.
    auto listeners = _listeners;  // a listener may remove itself
    for (auto& l : listeners) l.fn(call);
    if (_output) _output->Play(effect, _volume);
}

int Player::AddListener(std::function<void(const Call&)> listener) {
    int id = _nextId++;
    _listeners.push_back({id, std::move(listener)});
    return id;
}

void Player::RemoveListener(int id) {
    std::erase_if(_listeners, [id](const Listener& l) { return l.id == id; });
}

// _nextId is kept, so an id from before the reset can't remove a later listener.
void Player::Reset() {
    _output = nullptr;
    _muted = false;
    _volume = 1;
    _listeners.clear();
}

} // namespace Engine::Audio
