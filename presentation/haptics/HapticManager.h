// Turns game events into vibrations: a heavy tap on a merge, a light tap when a block stops, a
// half-second buzz on a win. Keeps a timer of the effect under way so that a new effect can be
// refused while another plays, and falls back to the plain vibration where the library can't
// play the requested pattern.
#pragma once

#include <optional>

#include "core/SingletonComponent.h"
#include "platform/haptics/HapticsLibrary.h"

class HapticManager : public NuvraGameKit::Core::SingletonComponent<HapticManager> {
public:
    static constexpr float DefaultVibrationDuration = 1.0f;
    static constexpr float EmphasisDuration = 0.2f;

    bool IsEffectPlaying() const { return _timeToCurrentEffectEnd > 0 || _loopingEffectRunning; }
    float TimeToCurrentEffectEnd() const { return _timeToCurrentEffectEnd; }

    void PlayPreset(Engine::Haptics::PresetType presetType, bool canOverlap);
    void PlayConstant(float amplitude, float frequency, float duration, bool canOverlap);
    void PlayEmphasis(float amplitude, float frequency, bool canOverlap);
    void StartLoopEffect(const std::optional<Engine::Haptics::Clip>& clip, Engine::Haptics::PresetType fallbackPresetType);
    void StopAllEffects();
    void UpdateTimeToCurrentEffectEnd(float effectDuration);

    void PlayMerge() { PlayPreset(Engine::Haptics::PresetType::HeavyImpact, false); }
    void PlayShake() { PlayPreset(Engine::Haptics::PresetType::LightImpact, false); }
    void PlayWin() { PlayConstant(1, 1, 0.5f, true); }

    void Update() override;
    // No effect starts while the app is paused or the player has switched haptics off.
    void OnApplicationPause(bool paused) override { _paused = paused; }

private:
    bool Muted() const;

    static Engine::Haptics::Library& Lib() { return Engine::Haptics::Library::Shared(); }

    float _timeToCurrentEffectEnd = 0;
    bool _loopingEffectRunning = false;
    bool _paused = false;
};
