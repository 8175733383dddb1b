// Opening the mixer, loading the made effects, playing them.
#include "platform/backend/sdl/SdlMixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>

#ifdef SUSHI_WITH_ALSA
#include <alsa/asoundlib.h>
#endif

#include "platform/audio/EffectSynth.h"
#include "platform/engine/Log.h"

namespace Engine {

namespace {
constexpr int SAMPLE_RATE = 44100;
constexpr int CHANNELS = 8;  // effects that may sound at once

#ifdef SUSHI_WITH_ALSA
// ALSA prints a line to stderr for every step of a failed device search; what matters to the
// player is the one line the game writes when it plays silently.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

void QuietSoundLibraries() {
#ifdef SUSHI_WITH_ALSA
    snd_lib_error_set_handler(QuietAlsa);
#endif
}
} // namespace

struct SdlMixerAudio::Chunks {
    std::map<std::string, Mix_Chunk*, std::less<>> byName;
    ~Chunks() {
        for (auto& [name, chunk] : byName) Mix_FreeChunk(chunk);
    }
};

SdlMixerAudio::SdlMixerAudio() : _chunks(std::make_unique<Chunks>()) {
    QuietSoundLibraries();
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Info(std::string("Sound: no audio device (") + SDL_GetError() + "); playing silently");
            return;
        }
        _ownsAudioSubsystem = true;
    }
    if (Mix_OpenAudio(SAMPLE_RATE, AUDIO_S16SYS, 2, 1024) != 0) {
        Log::Info(std::string("Sound: no audio device (") + Mix_GetError() + "); playing silently");
        if (_ownsAudioSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _ownsAudioSubsystem = false;
        return;
    }
    Mix_AllocateChannels(CHANNELS);
    for (std::string_view name : Audio::EFFECT_NAMES) {
        std::vector<uint8_t> wav = Audio::WavImage(Audio::SynthesizeEffect(name, SAMPLE_RATE), SAMPLE_RATE);
        // The mixer converts the image to the device's format and keeps its own copy.
        Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
        if (!chunk) {
            Log::Error("Sound: the effect '" + std::string(name) + "' could not be made: " + Mix_GetError());
            continue;
        }
        _chunks->byName.emplace(std::string(name), chunk);
    }
    _open = true;
}

SdlMixerAudio::~SdlMixerAudio() {
    if (_open) Mix_HaltChannel(-1);
    _chunks.reset();
    if (_open) Mix_CloseAudio();
    if (_ownsAudioSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlMixerAudio::Play(std::string_view effect, float volume) {
    if (!_open) return;
    auto it = _chunks->byName.find(effect);
    if (it == _chunks->byName.end()) return;
    Mix_VolumeChunk(it->second, static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
    // With every channel busy the effect is dropped: a later one matters more than a queue.
    if (Mix_PlayChannel(-1, it->second, 0) >= 0) ++_started;
}

int SdlMixerAudio::PlayingCount() const { return _open ? Mix_Playing(-1) : 0; }

} // namespace Engine
