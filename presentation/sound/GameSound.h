// The game's sound effects: which effect a game event plays, and the global component that keeps
// them quiet while the app is paused or the player has switched sound off, and clicks on buttons.
#pragma once

#include <string_view>

#include "core/SingletonComponent.h"

enum class SoundEffect { SLIDE, BLOCKED, MERGE, WIN, BUTTON };

std::string_view SoundEffectName(SoundEffect effect);

class SoundManager : public NuvraGameKit::Core::SingletonComponent<SoundManager> {
public:
    // Plays the effect unless sound is off or the app is paused; without a SoundManager in the
    // scene nothing plays.
    static void Play(SoundEffect effect);

    bool Paused() const { return _paused; }
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

protected:
    void SingletonAwake() override;

private:
    bool _paused = false;
    int _buttonListener = 0;
};

namespace GameSound {
inline void Play(SoundEffect effect) { SoundManager::Play(effect); }
} // namespace GameSound
