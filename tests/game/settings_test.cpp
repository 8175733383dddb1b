// The settings panel's switches, kept in the preferences store, and what they silence; sound and
// haptics are silent while the app is paused; a reset of progress asks first.
#include "GameFixture.h"
#include "LevelText.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/haptics/HapticsLibrary.h"
#include "platform/prefs/PrefsStore.h"
#include "presentation/ui/PlayBar.h"
#include "presentation/ui/PlayerProgress.h"
#include "presentation/ui/SettingsPanel.h"

namespace {

// Plays a small level and checks which sound effects and haptic calls come out under different
// settings. The fixture listens to the shared audio player and collects effect names in order,
// while haptic calls are counted from the shared library. Both outlive a single test, so Start
// boots the level, waits, then empties the two records, and a test sees just what it causes
// itself. The switches and progress are read back through PlayerProgress.
class SettingsTest : public GameTest {
protected:
    SettingsTest() {
        _listener = Engine::Audio::Player::Shared().AddListener([this](const Engine::Audio::Call& c) { sounds.push_back(c.Effect); });
    }
    // The listener captures this and the player is shared, so a listener left behind would write
    // into a destroyed fixture.
    ~SettingsTest() override { Engine::Audio::Player::Shared().RemoveListener(_listener); }

    // A slide into the rice, which rolls and serves the order.
    void Start() {
        // Rows run from the top down: the salmon starts at (0, 1), the rice at (0, 0), and the
        // order wants the roll in the rice's cell.
        LevelText level;
        level.game = {"s...", "r..."};
        level.target = {"....", "w..."};
        Boot({{"Level_01", level.Text()}});
        UntilPlay();
        driver.AdvanceSeconds(1.2);
        sounds.clear();
        Engine::Haptics::Library::Shared().ClearCalls();
    }
    size_t HapticCalls() { return Engine::Haptics::Library::Shared().Calls().size(); }

    std::vector<std::string> sounds;

private:
    int _listener = 0;
};

TEST_F(SettingsTest, EveryEventHasItsEffect) {
    Start();
    driver.Swipe(0, 0, SwipeDirection::LEFT);  // against the wall
    driver.Swipe(0, 1, SwipeDirection::DOWN);  // onto the rice: a roll that serves the order
    driver.Until(GameState::LEVEL_COMPLETED, "the roll");
    driver.Tap("next");
    EXPECT_EQ(sounds, (std::vector<std::string>{"blocked", "merge", "win", "button"}));
}

TEST_F(SettingsTest, SoundAndHapticsOffAreKeptAndSilenceEverything) {
    Start();
    driver.Tap(BUTTON_SETTINGS);
    driver.Tap(BUTTON_SOUND);
    driver.Tap(BUTTON_HAPTICS);
    driver.Tap(BUTTON_SETTINGS_CLOSE);
    EXPECT_FALSE(PlayerProgress::SoundOn());
    EXPECT_FALSE(PlayerProgress::HapticsOn());
    // A second store opened on the same path shows the value has left the running game's memory.
    EXPECT_EQ(Engine::Prefs::Store(data.Path()).GetInt(PlayerProgress::SOUND_ON), 0) << "written at once";
    // Drops what the taps in the panel caused before the switches were off.
    sounds.clear();
    Engine::Haptics::Library::Shared().ClearCalls();
    driver.Swipe(0, 1, SwipeDirection::DOWN);
    driver.Until(GameState::LEVEL_COMPLETED, "the roll");
    driver.Tap("next");
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(HapticCalls(), 0u);
}

TEST_F(SettingsTest, NothingSoundsOrBuzzesWhileThePlayIsPaused) {
    Start();
    runtime.SendApplicationPause(true);
    driver.Swipe(0, 1, SwipeDirection::DOWN);
    // The level still completes, so the silence isn't for want of events.
    driver.Until(GameState::LEVEL_COMPLETED, "the roll");
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(HapticCalls(), 0u);
    runtime.SendApplicationPause(false);
    driver.Tap("next");
    // Effects missed during the pause aren't played late: only the tap made after it is heard.
    EXPECT_EQ(sounds, (std::vector<std::string>{"button"}));
}

TEST_F(SettingsTest, ResetOfProgressAsksFirstThenForgetsTheStarsAndStartsOver) {
    Start();
    PlayerProgress::RecordStars(0, 3);
    PlayerProgress::MarkReached(4);
    driver.Tap(BUTTON_SETTINGS);
    driver.Tap(BUTTON_RESET_PROGRESS);
    EXPECT_EQ(PlayerProgress::BestStars(0), 3) << "only asked so far";
    driver.Tap(BUTTON_RESET_CANCEL);
    EXPECT_EQ(PlayerProgress::BestStars(0), 3);
    // The panel is still open after the cancel, so the reset can be asked for again directly.
    driver.Tap(BUTTON_RESET_PROGRESS);
    driver.Tap(BUTTON_RESET_CONFIRM);
    EXPECT_EQ(PlayerProgress::BestStars(0), 0);
    EXPECT_EQ(PlayerProgress::LevelReached(), 0);
    EXPECT_TRUE(PlayerProgress::SoundOn()) << "the switches stay as chosen";
    UntilPlay();
    EXPECT_EQ(Game().CurrentLevelIndex().Value(), 0);
}

} // namespace
