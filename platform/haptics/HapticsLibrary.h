// The haptics library: device capability flags, preset patterns, constant and emphasis effects,
// a clip player, and the platform's plain device vibration. Every call is recorded.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/Result.h"

namespace Engine::Haptics {

// The preset patterns, named after the feedback styles phones offer.
enum class PresetType {
    Selection,
    Success,
    Warning,
    Failure,
    LightImpact,
    MediumImpact,
    HeavyImpact,
    RigidImpact,
    SoftImpact,
};
inline constexpr size_t PRESET_COUNT = 9;

std::string_view PresetTypeName(PresetType preset);
std::optional<PresetType> ParsePresetType(std::string_view name);

// What the device offers. Read by the game at every call, so a test may change them at any time.
struct Capabilities {
    bool DeviceSupported = true;            // the device and system version support the library
    bool MeetsAdvancedRequirements = true;  // amplitude and frequency control
    bool EmphasisSupported = true;
    bool CanEmulateEmphasis = true;
    bool CanLoopClips = true;
    bool operator==(const Capabilities&) const = default;
};

struct Config {
    Capabilities Flags;
    // Durations of the presets in seconds, in PresetType order.
    std::array<float, PRESET_COUNT> PresetDurations = {0.03f, 0.3f, 0.35f, 0.5f, 0.1f, 0.15f, 0.2f, 0.08f, 0.12f};
};

// Reads a config data file such as content/platform/haptics.json:
// {"Capabilities":{"DeviceSupported":true,...},"PresetDurations":{"HeavyImpact":0.2,...}}
// Members left out keep the defaults above; unknown names, wrong types and negative durations are
// errors naming the file and the member.
Storage::Result<Config> LoadConfig(const std::filesystem::path& file);

// A haptic clip: named, with its length. The game loads none; tests make their own.
struct Clip {
    std::string Name;
    float DurationSeconds = 0;
};

enum class CallKind {
    PlayPreset,
    PlayConstant,
    PlayEmphasis,
    ClipLoad,
    ClipSetLooping,
    ClipPlay,
    ClipStop,
    DeviceVibrate,
};

std::string_view CallKindName(CallKind kind);

// One recorded call and its arguments; fields a kind does not use keep their zero values.
struct Call {
    CallKind Kind = CallKind::PlayPreset;
    std::optional<PresetType> Preset;
    float Amplitude = 0;
    float Frequency = 0;
    float Duration = 0;  // constant effects: the requested duration; presets: the pattern's
    bool Looping = false;
    std::string ClipName;
    bool operator==(const Call&) const = default;
};

class Library;

// Plays one clip at a time; loading a clip stops the one playing.
class ClipPlayer {
public:
    void Load(const Clip& clip);
    void SetLooping(bool looping);
    void Play();
    void Stop();
    bool IsPlaying() const { return _playing; }
    bool IsLooping() const { return _looping; }
    const std::optional<Clip>& Loaded() const { return _clip; }

private:
    friend class Library;
    explicit ClipPlayer(Library& library) : _library(library) {}
    Library& _library;
    std::optional<Clip> _clip;
    bool _looping = false;
    bool _playing = false;
};

// Contract: main thread only. Each call is appended to Calls() (the latest HISTORY_CAPACITY or
// so are kept) and passed to the listeners, in
// call order; playing is not gated on the capability flags (the caller checks them, as on a
// device). The plain vibration also calls the device vibration hook, which a front-end sets to
// rumble a controller.
class Library {
public:
    using Listener = std::function<void(const Call&)>;

    explicit Library(Config config = {});
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    const Capabilities& Flags() const { return _config.Flags; }
    void SetFlags(const Capabilities& flags) { _config.Flags = flags; }
    bool DeviceSupported() const { return _config.Flags.DeviceSupported; }
    bool MeetsAdvancedRequirements() const { return _config.Flags.MeetsAdvancedRequirements; }
    bool EmphasisSupported() const { return _config.Flags.EmphasisSupported; }
    bool CanEmulateEmphasis() const { return _config.Flags.CanEmulateEmphasis; }
    bool CanLoopClips() const { return _config.Flags.CanLoopClips; }

    float PresetDuration(PresetType preset) const;

    void PlayPreset(PresetType preset);
    void PlayConstant(float amplitude, float frequency, float duration);
    void PlayEmphasis(float amplitude, float frequency);
    ClipPlayer& Clips() { return _clips; }

    // The platform's plain vibration, with no arguments.
    void VibrateDevice();
    void SetDeviceVibrationHook(std::function<void()> hook) { _vibrationHook = std::move(hook); }

    int AddListener(Listener listener);
    void RemoveListener(int id);
    const std::vector<Call>& Calls() const { return _calls; }
    void ClearCalls() { _calls.clear(); }

    // The process's library, with the default config until Configure is called (the app does so
    // at start-up from content/platform/haptics.json). Configure keeps the recorded calls.
    static Library& Shared();
    void Configure(const Config& config) { _config = config; }

private:
    friend class ClipPlayer;
    void Record(Call call);

    Config _config;
    ClipPlayer _clips{*this};
    std::function<void()> _vibrationHook;
    std::vector<Call> _calls;
    std::vector<std::pair<int, Listener>> _listeners;
    int _nextListenerId = 1;
};

} // namespace Engine::Haptics
