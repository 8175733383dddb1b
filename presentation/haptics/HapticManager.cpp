// Haptic effects with overlap control and the plain-vibration fallback.
#include "presentation/haptics/HapticManager.h"

#include <algorithm>

#include "platform/engine/Runtime.h"
#include "presentation/ui/PlayerProgress.h"

using Engine::Haptics::PresetType;

// Each play method drops the request when muted, or when it may not overlap and an effect is
// running, then plays the library's pattern or the plain vibration and records how long that
// lasts. Update counts the time down, which reopens the gate for new effects. A looping clip holds
// the gate with a flag instead, until StopAllEffects clears it.
void HapticManager::PlayPreset(PresetType presetType, bool canOverlap) {
    if (Muted()) return;
    if (!canOverlap && IsEffectPlaying()) return;
    float d;
    if (Lib().DeviceSupported()) {
        Lib().PlayPreset(presetType);
        d = Lib().PresetDuration(presetType);
    } else {
        Lib().VibrateDevice();
        d = DefaultVibrationDuration;
    }
    UpdateTimeToCurrentEffectEnd(d);
}

void HapticManager::PlayConstant(float amplitude, float frequency, float duration, bool canOverlap) {
    if (Muted()) return;
    if (!canOverlap && IsEffectPlaying()) return;
    float d;
    if (Lib().DeviceSupported() && Lib().MeetsAdvancedRequirements()) {
        Lib().PlayConstant(amplitude, frequency, duration);
        d = duration;
    } else {
        Lib().VibrateDevice();
        // The fallback ignores the requested duration, so a half-second request is timed as one
        // second here.
        d = DefaultVibrationDuration;
    }
    UpdateTimeToCurrentEffectEnd(d);
}

void HapticManager::PlayEmphasis(float amplitude, float frequency, bool canOverlap) {
    if (Muted()) return;
    if (!canOverlap && IsEffectPlaying()) return;
    float d;
    if (Lib().DeviceSupported() && Lib().EmphasisSupported() && Lib().CanEmulateEmphasis()) {
        Lib().PlayEmphasis(amplitude, frequency);
        d = EmphasisDuration;
    } else {
        Lib().VibrateDevice();
        d = DefaultVibrationDuration;
    }
    UpdateTimeToCurrentEffectEnd(d);
}

void HapticManager::StartLoopEffect(const std::optional<Engine::Haptics::Clip>& clip, PresetType fallbackPresetType) {
    if (Muted()) return;
    // The clip is dereferenced only after this test, so an empty one leads to the fallback preset,
    // which may not overlap a running effect.
    if (Lib().DeviceSupported() && Lib().MeetsAdvancedRequirements() && Lib().CanLoopClips() && clip) {
        Lib().Clips().Load(*clip);
        Lib().Clips().SetLooping(true);
        Lib().Clips().Play();
        _loopingEffectRunning = true;
        return;
    }
    PlayPreset(fallbackPresetType, false);
}

bool HapticManager::Muted() const { return _paused || !PlayerProgress::HapticsOn(); }

void HapticManager::StopAllEffects() {
    _loopingEffectRunning = false;
    Lib().Clips().Stop();
}

void HapticManager::UpdateTimeToCurrentEffectEnd(float effectDuration) {
    // Keeps the later end: a 0.2 second effect started with 0.5 left leaves 0.5, while a 1 second
    // effect raises it to 1.
    _timeToCurrentEffectEnd = std::max(_timeToCurrentEffectEnd, effectDuration);
}

void HapticManager::Update() {
    _timeToCurrentEffectEnd = std::max(_timeToCurrentEffectEnd - Engine::Time::deltaTime(), 0.0f);
}
