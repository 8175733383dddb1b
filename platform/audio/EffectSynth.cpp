// Synthesis of the effects: each is a sum of voices shaped by an envelope.
#include "platform/audio/EffectSynth.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Engine::Audio {

namespace {

// Builds each effect as a mix of doubles and converts it to 16-bit samples at the end. LengthOf
// fixes the size of the mix, and AddTone and AddWhoosh add into it, so voices can overlap and
// clamping waits until all are in. WavImage wraps finished samples in a header; it needs the rate
// they were made at, or they play at the wrong pitch and speed.
constexpr double PI = 3.14159265358979323846;

// A tone whose pitch glides from `from` to `to` Hz, starting at `start` seconds and lasting
// `length`, fading in over 5 ms and out exponentially at `decay` per second.
void AddTone(std::vector<double>& out, int rate, double start, double length, double from, double to, double level,
             double decay) {
    auto first = static_cast<std::size_t>(start * rate);
    auto count = static_cast<std::size_t>(length * rate);
    double phase = 0;
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        double f = from + (to - from) * (t / length);
        // Summing the phase per sample makes the glide end on `to`. Using sin(2 * PI * f * t)
        // instead would overshoot: a glide from 520 to 780 Hz would end at 1040.
        phase += 2 * PI * f / rate;
        double attack = std::min(1.0, t / 0.005);
        // Brings the tail down over the last 10 ms, since the decay alone can leave an audible
        // step: at decay 4, a 0.42 s note still has about 19% of its level.
        double release = std::min(1.0, (length - t) / 0.01);
        out[first + i] += level * attack * release * std::exp(-decay * t) * (std::sin(phase) + 0.25 * std::sin(2 * phase));
    }
}

// Noise through a one-pole low-pass whose cut-off sweeps down; a rise and fall of loudness.
void AddWhoosh(std::vector<double>& out, int rate, double length, double level) {
    auto count = static_cast<std::size_t>(length * rate);
    uint32_t seed = 0x2545F491u;
    double low = 0;
    for (std::size_t i = 0; i < count && i < out.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits, scaled to -1 up to just under 1; the low bits of such a generator
        // repeat quickly.
        double noise = static_cast<double>(seed >> 8) / static_cast<double>(1u << 24) * 2 - 1;
        double t = static_cast<double>(i) / static_cast<double>(count);
        double cutoff = 2400 - 1800 * t;
        double a = 1 - std::exp(-2 * PI * cutoff / rate);
        low += a * (noise - low);
        double shape = std::sin(PI * t);
        out[i] += level * shape * shape * low;
    }
}

// Seconds; 0 marks an unknown name, for which SynthesizeEffect returns no samples.
double LengthOf(std::string_view name) {
    if (name == "slide") return 0.20;
    if (name == "blocked") return 0.14;
    if (name == "merge") return 0.26;
    if (name == "win") return 0.75;
    if (name == "button") return 0.05;
    return 0;
}

} // namespace

std::vector<int16_t> SynthesizeEffect(std::string_view name, int sampleRate) {
    double length = LengthOf(name);
    if (length <= 0 || sampleRate <= 0) return {};
    std::vector<double> mix(static_cast<std::size_t>(length * sampleRate), 0.0);
    if (name == "slide") {
        AddWhoosh(mix, sampleRate, length, 0.9);
    } else if (name == "blocked") {
        AddTone(mix, sampleRate, 0, length, 150, 90, 0.7, 22);
    } else if (name == "merge") {
        AddTone(mix, sampleRate, 0, 0.12, 520, 780, 0.45, 8);
        // Starts 40 ms before the first tone ends and stops at 0.26 s, the length of the mix.
        AddTone(mix, sampleRate, 0.08, 0.18, 780, 1040, 0.40, 12);
    } else if (name == "win") {
        const double notes[] = {523.25, 659.25, 783.99, 1046.5};  // C, E, G, high C
        for (int i = 0; i < 4; ++i) AddTone(mix, sampleRate, 0.11 * i, length - 0.11 * i, notes[i], notes[i], 0.3, 4);
    } else if (name == "button") {
        AddTone(mix, sampleRate, 0, length, 1500, 1100, 0.35, 60);
    }
    std::vector<int16_t> out(mix.size());
    for (std::size_t i = 0; i < mix.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(mix[i], -1.0, 1.0) * 32000.0));
    return out;
}

std::vector<uint8_t> WavImage(const std::vector<int16_t>& samples, int sampleRate) {
    std::vector<uint8_t> wav;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) wav.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        wav.push_back(static_cast<uint8_t>(v));
        wav.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) wav.push_back(static_cast<uint8_t>(t[i]));
    };
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    tag("RIFF");
    // Counts the bytes after this field: 4 for WAVE, 24 for the fmt chunk, 8 for the data chunk's
    // header, then the samples.
    put32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);  // PCM
    put16(1);  // one channel
    put32(static_cast<uint32_t>(sampleRate));
    put32(static_cast<uint32_t>(sampleRate) * 2);
    put16(2);
    put16(16);
    tag("data");
    put32(dataBytes);
    for (int16_t s : samples) put16(static_cast<uint16_t>(s));
    return wav;
}

} // namespace Engine::Audio
