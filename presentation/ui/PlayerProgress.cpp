// Preferences keys and their defaults; every change is written at once.
#include "presentation/ui/PlayerProgress.h"

#include <algorithm>

#include "game/SceneUtils.h"
#include "platform/prefs/PrefsStore.h"

namespace PlayerProgress {

namespace {
Engine::Prefs::Store& Prefs() { return Engine::Prefs::Store::Shared(); }

bool Switch(const char* key) { return !Prefs().HasKey(key) || Prefs().GetInt(key) != 0; }

void Store(const std::string& key, int value) {
    Prefs().SetInt(key, value);
    Prefs().Save();
}
} // namespace

bool SoundOn() { return Switch(SOUND_ON); }
bool HapticsOn() { return Switch(HAPTICS_ON); }
void SetSoundOn(bool on) { Store(SOUND_ON, on ? 1 : 0); }
void SetHapticsOn(bool on) { Store(HAPTICS_ON, on ? 1 : 0); }

std::string StarsKey(int levelIndex) { return STARS_PREFIX + std::to_string(levelIndex); }

int BestStars(int levelIndex) { return std::clamp(Prefs().GetInt(StarsKey(levelIndex)), 0, 3); }

int RecordStars(int levelIndex, int stars) {
    // Only the build's levels are listed with their stars; the orders after them replay those
    // levels, and a key for each would grow the preferences by one entry per level for ever.
    if (levelIndex < 0 || levelIndex >= SceneUtils::GetTotalLevelCount()) return 0;
    int best = BestStars(levelIndex);
    if (stars > best) {
        Store(StarsKey(levelIndex), stars);
        best = stars;
    }
    return best;
}

int LevelReached(int atLeast) { return std::max(Prefs().GetInt(LEVEL_REACHED), atLeast); }

void MarkReached(int levelIndex) {
    if (levelIndex > Prefs().GetInt(LEVEL_REACHED)) Store(LEVEL_REACHED, levelIndex);
}

void ResetProgress(int levelCount) {
    for (int i = 0; i < levelCount; ++i) Prefs().DeleteKey(StarsKey(i));
    Prefs().DeleteKey(LEVEL_REACHED);
    Prefs().Save();
}

} // namespace PlayerProgress
