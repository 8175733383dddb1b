// What the player chose and earned that the save file does not hold, kept in the preferences
// store: sound and haptics on or off, the best stars of every level, the furthest level reached.
#pragma once

#include <string>

namespace PlayerProgress {

inline constexpr const char* SOUND_ON = "SOUND_ON";
inline constexpr const char* HAPTICS_ON = "HAPTICS_ON";
inline constexpr const char* LEVEL_REACHED = "LEVEL_REACHED";
// Followed by the zero-based level index, as the save file counts levels.
inline constexpr const char* STARS_PREFIX = "STARS_LEVEL_";

// On unless the player switched them off.
bool SoundOn();
bool HapticsOn();
void SetSoundOn(bool on);
void SetHapticsOn(bool on);

// 0 for a level never completed, else 1 to 3.
int BestStars(int levelIndex);
// Keeps `stars` when it beats the level's best; returns the best now kept. Levels past the build's
// level count (replays) keep no stars and return 0.
int RecordStars(int levelIndex, int stars);

// The furthest zero-based level index reached, at least `atLeast` (the save file's level).
int LevelReached(int atLeast = 0);
void MarkReached(int levelIndex);

// Forgets every level's stars and the furthest level; sound and haptics stay as chosen.
void ResetProgress(int levelCount);

std::string StarsKey(int levelIndex);

} // namespace PlayerProgress
