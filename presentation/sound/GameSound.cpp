// Effects by game event, and their gate.
#include "presentation/sound/GameSound.h"

#include "platform/audio/AudioPlayer.h"
#include "platform/engine/UI.h"
#include "presentation/ui/PlayerProgress.h"

// Turns an effect into the name the shared audio player is asked for, once the manager's checks
// pass. The manager also plays the button effect on clicks, from its awakening until it is
// destroyed.
std::string_view SoundEffectName(SoundEffect effect) {
    switch (effect) {
        case SoundEffect::SLIDE: return "slide";
        case SoundEffect::BLOCKED: return "blocked";
        case SoundEffect::MERGE: return "merge";
        case SoundEffect::WIN: return "win";
        case SoundEffect::BUTTON: return "button";
    }
    // Reached only by a value outside the enum, as each enumerator has a case.
    return "";
}

void SoundManager::Play(SoundEffect effect) {
    SoundManager* sound = Instance();
    if (!sound || sound->_paused || !PlayerProgress::SoundOn()) return;
    Engine::Audio::Player::Shared().Play(SoundEffectName(effect));
}

void SoundManager::SingletonAwake() {
    _buttonListener = Engine::Button::AnyClicked.Add([](const Engine::Button&) { Play(SoundEffect::BUTTON); });
}

void SoundManager::OnApplicationPause(bool paused) { _paused = paused; }

void SoundManager::OnDestroy() {
    // Zero marks no listener, so a repeated call removes nothing.
    if (_buttonListener) Engine::Button::AnyClicked.Remove(_buttonListener);
    _buttonListener = 0;
}
