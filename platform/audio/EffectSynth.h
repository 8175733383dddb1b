// The game's sound effects, made by code rather than shipped as recordings: short tones, sweeps
// and filtered noise, as 16-bit mono samples, and a WAV file image of them for the mixer.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Engine::Audio {

// Every effect the game plays: a slide, a swipe that cannot move, a merge, a win, a button.
inline constexpr std::array<std::string_view, 5> EFFECT_NAMES = {"slide", "blocked", "merge", "win", "button"};

// The samples of the named effect at `sampleRate`; empty for a name not in EFFECT_NAMES.
std::vector<int16_t> SynthesizeEffect(std::string_view name, int sampleRate);

// A complete RIFF/WAVE file (16-bit PCM, one channel) holding `samples`.
std::vector<uint8_t> WavImage(const std::vector<int16_t>& samples, int sampleRate);

} // namespace Engine::Audio
