// The sound device through SDL2_mixer: the game's effects made once as WAV images and played on
// free mixer channels. Without a sound device it stays silent and says so in one log line.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio/AudioPlayer.h"

namespace Engine {

class SdlMixerAudio : public Audio::Output {
public:
    // Opens the sound device (SDL's audio subsystem and the mixer) and makes every effect.
    SdlMixerAudio();
    ~SdlMixerAudio() override;
    SdlMixerAudio(const SdlMixerAudio&) = delete;
    SdlMixerAudio& operator=(const SdlMixerAudio&) = delete;

    void Play(std::string_view effect, float volume) override;

    // False when no sound device could be opened; every Play is then silent.
    bool IsOpen() const { return _open; }
    // Effects the mixer accepted onto a channel since the device opened.
    int StartedCount() const { return _started; }
    // Mixer channels playing now.
    int PlayingCount() const;

private:
    struct Chunks;
    std::unique_ptr<Chunks> _chunks;
    bool _open = false;
    bool _ownsAudioSubsystem = false;
    int _started = 0;
};

} // namespace Engine
