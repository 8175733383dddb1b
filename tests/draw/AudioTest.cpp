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
#include "presentation/ui/PlayBar.h"
#include "presentation/ui/SettingsPanel.h"
#include "tests/game/GameFixture.h"
#include "tests/game/LevelText.h"

namespace Engine {
namespace {

// The audio player is one shared object, so it is reset before and after each test to keep volume,
// muting or output from leaking into the next. Log text is collected through a sink instead of
// echoed.
class MixerTest : public ::testing::Test {
protected:
    // Call it before constructing the mixer: SDL reads the variable when its audio starts. The
    // last argument overwrites a value already set.
    void UseDriver(const char* driver) { setenv("SDL_AUDIODRIVER", driver, 1); }
    void SetUp() override {
        // Copied into a string, since a later setenv may invalidate the pointer getenv returned.
        const char* old = std::getenv("SDL_AUDIODRIVER");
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
        // Empty stands for a variable that was unset, so it is removed again rather than set to an
        // empty string.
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
    // Each name is played once, so the running count of starts must equal the number of names.
    for (std::string_view name : Audio::EFFECT_NAMES) player.Play(name);
    EXPECT_EQ(mixer.StartedCount(), static_cast<int>(Audio::EFFECT_NAMES.size()));
    EXPECT_GT(mixer.PlayingCount(), 0) << "the effects sound on the mixer's channels";

    player.Play("no_such_effect");
    EXPECT_EQ(mixer.StartedCount(), static_cast<int>(Audio::EFFECT_NAMES.size())) << "an unknown name plays nothing";

    player.SetMuted(true);
    player.Play("merge");
    // Unmuted before the volume drops to zero, so that "win" is stopped by the volume alone and
    // "merge" by muting alone.
    player.SetMuted(false);
    player.SetVolume(0);
    player.Play("win");
    EXPECT_EQ(mixer.StartedCount(), static_cast<int>(Audio::EFFECT_NAMES.size())) << "sound off: the mixer is never asked";
    player.SetVolume(1);
    player.Play("button");
    EXPECT_EQ(mixer.StartedCount(), static_cast<int>(Audio::EFFECT_NAMES.size()) + 1);
    // The mixer is a local that dies before TearDown runs, so the player must let go of it here.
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
    // Counts all that was logged since SetUp: opening the mixer and both plays together give one
    // line.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("no audio device"), std::string::npos) << lines[0];
    Audio::Player::Shared().SetOutput(nullptr);
}

// The real game on the dummy driver: play makes the mixer sound, and the settings' switch stops it.
class GameMixerTest : public GameTest {
protected:
    GameMixerTest() {
        // The driver name is needed only while the mixer opens.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        mixer = std::make_unique<SdlMixerAudio>();
        unsetenv("SDL_AUDIODRIVER");
        Audio::Player::Shared().SetOutput(mixer.get());
    }
    // This body runs before the mixer member is destroyed, so the player is never left pointing at
    // a dead output.
    ~GameMixerTest() override { Audio::Player::Shared().SetOutput(nullptr); }
    std::unique_ptr<SdlMixerAudio> mixer;
};

TEST_F(GameMixerTest, TheGameSoundsThroughTheMixerUntilThePlayerSwitchesSoundOff) {
    ASSERT_TRUE(mixer->IsOpen());
    LevelText level;
    // The top text row is z = 1: the s slides from x = 0 to x = 3, then drops onto the r at z = 0,
    // where the target has its w.
    level.game = {"s...", "...r"};
    level.target = {"....", "...w"};
    Boot({{"Level_01", level.Text()}});
    UntilPlay();
    driver.AdvanceSeconds(1.2);
    int before = mixer->StartedCount();
    driver.Swipe(0, 1, SwipeDirection::RIGHT);  // a slide along the top row
    UntilPlay();
    EXPECT_GT(mixer->StartedCount(), before) << "the slide reached the mixer";

    driver.Tap(BUTTON_SETTINGS);
    driver.Tap(BUTTON_SOUND);
    driver.Tap(BUTTON_SETTINGS_CLOSE);
    // Read after the settings taps, so sounds they may start are not counted against the switch.
    int off = mixer->StartedCount();
    driver.Swipe(3, 1, SwipeDirection::DOWN);  // onto the rice: a roll and a win
    driver.Until(GameState::LEVEL_COMPLETED, "the roll");
    driver.Tap("next");
    EXPECT_EQ(mixer->StartedCount(), off) << "sound off: no slide, merge, win or button reaches the mixer";
}

TEST(EffectSynthTest, EveryEffectIsShortAudibleAndAValidWaveFile) {
    for (std::string_view name : Audio::EFFECT_NAMES) {
        std::vector<int16_t> samples = Audio::SynthesizeEffect(name, 44100);
        ASSERT_FALSE(samples.empty()) << name;
        // At 44100 samples a second, 44100 samples last exactly one second.
        EXPECT_LE(samples.size(), 44100u) << name << " lasts under a second";
        int peak = 0;
        for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 3000) << name << " can be heard";
        std::vector<uint8_t> wav = Audio::WavImage(samples, 44100);
        // A 44-byte header, then two bytes a sample: 1000 samples make 2044 bytes.
        ASSERT_EQ(wav.size(), 44 + samples.size() * 2);
        EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
        EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 12), "WAVE");
    }
    EXPECT_TRUE(Audio::SynthesizeEffect("no_such_effect", 44100).empty());
}

} // namespace
} // namespace Engine
