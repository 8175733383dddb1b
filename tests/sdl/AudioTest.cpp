// Sound through SDL2_mixer on SDL's dummy audio driver: the made effects reach the mixer's
// channels, muting stops them before the mixer, and a machine without a sound device plays
// silently after one log line.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/AudioPlayer.h"
#include "platform/audio/EffectSynth.h"
#include "platform/backend/sdl/SdlMixerAudio.h"
#include "platform/engine/Log.h"

namespace Engine {
namespace {

// Runs the shared audio player against a real SDL mixer output and counts the effects that arrive
// there. A mixer test chooses its driver through the environment first, then builds the mixer,
// hands it to the process-wide player, and takes it away again before the local mixer is
// destroyed. Setup and teardown reset that shared player and put the driver variable back, so
// tests do not affect one another. Log text is collected through a sink for the checks on
// messages. The synthesizer test needs no device and inspects samples and wave bytes directly.
class MixerTest : public ::testing::Test {
protected:
    void UseDriver(const char* driver) { setenv("SDL_AUDIODRIVER", driver, 1); }
    void SetUp() override {
        const char* old = std::getenv("SDL_AUDIODRIVER");
        // Copied into a string because a later setenv may invalidate the pointer from getenv. If
        // the variable was unset, the string stays empty and TearDown unsets it.
        if (old) _oldDriver = old;
        Audio::Player::Shared().Reset();
        Log::SetEcho(false);
        // The sink captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        _sink = Log::AddSink([this](LogLevel, std::string_view text) { lines.emplace_back(text); });
    }
    void TearDown() override {
        Log::RemoveSink(_sink);
        Audio::Player::Shared().Reset();
        if (_oldDriver.empty())
            unsetenv("SDL_AUDIODRIVER");
        else
            setenv("SDL_AUDIODRIVER", _oldDriver.c_str(), 1);
    }
    std::vector<std::string> lines;

private:
    std::string _oldDriver;
    int _sink = 0;
};

TEST_F(MixerTest, EveryEffectReachesAMixerChannelAndMutingStopsThemBeforeTheMixer) {
    UseDriver("dummy");
    SdlMixerAudio mixer;
    ASSERT_TRUE(mixer.IsOpen()) << (lines.empty() ? "" : lines.front());
    Audio::Player& player = Audio::Player::Shared();
    player.SetOutput(&mixer);
    for (std::string_view name : Audio::EFFECT_NAMES) player.Play(name);
    EXPECT_EQ(mixer.StartedCount(), static_cast<int>(Audio::EFFECT_NAMES.size()));
    EXPECT_GT(mixer.PlayingCount(), 0) << "the effects sound on the mixer's channels";

    player.Play("no_such_effect");
    EXPECT_EQ(mixer.StartedCount(), static_cast<int>(Audio::EFFECT_NAMES.size())) << "an unknown name plays nothing";

    player.SetMuted(true);
    player.Play("merge");
    // Mute is lifted before the volume goes to 0, so each of the two switches has to stop an
    // effect without the other's help.
    player.SetMuted(false);
    player.SetVolume(0);
    player.Play("win");
    EXPECT_EQ(mixer.StartedCount(), static_cast<int>(Audio::EFFECT_NAMES.size())) << "sound off: the mixer is never asked";
    player.SetVolume(1);
    player.Play("button");
    EXPECT_EQ(mixer.StartedCount(), static_cast<int>(Audio::EFFECT_NAMES.size()) + 1);
    // The player outlives this local mixer, so its pointer is cleared before the mixer goes out of
    // scope.
    player.SetOutput(nullptr);
}

TEST_F(MixerTest, WithoutASoundDeviceItPlaysSilentlyAfterOneLogLine) {
    UseDriver("no_such_audio_driver");
    SdlMixerAudio mixer;
    EXPECT_FALSE(mixer.IsOpen());
    Audio::Player::Shared().SetOutput(&mixer);
    Audio::Player::Shared().Play("slide");
    Audio::Player::Shared().Play("merge");
    EXPECT_EQ(mixer.StartedCount(), 0);
    // One line in total: it comes from the failed open, and the two Play calls add none.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("no audio device"), std::string::npos) << lines[0];
    Audio::Player::Shared().SetOutput(nullptr);
}

TEST(EffectSynthTest, EveryEffectIsShortAudibleAndAValidWaveFile) {
    for (std::string_view name : Audio::EFFECT_NAMES) {
        std::vector<int16_t> samples = Audio::SynthesizeEffect(name, 44100);
        ASSERT_FALSE(samples.empty()) << name;
        EXPECT_LE(samples.size(), 44100u) << name << " lasts under a second";
        int peak = 0;
        // Widened to int before abs, because -32768 has no positive counterpart in 16 bits.
        for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 3000) << name << " can be heard";
        std::vector<uint8_t> wav = Audio::WavImage(samples, 44100);
        // A 44-byte header plus two bytes a sample: 1000 samples give 2044 bytes.
        ASSERT_EQ(wav.size(), 44 + samples.size() * 2);
        EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
        EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 12), "WAVE");
    }
    EXPECT_TRUE(Audio::SynthesizeEffect("no_such_effect", 44100).empty());
}

} // namespace
} // namespace Engine
