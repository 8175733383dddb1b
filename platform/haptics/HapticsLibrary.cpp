// The haptics library stand-in: records every call; flags and preset durations come from data.
#include "platform/haptics/HapticsLibrary.h"

#include "platform/engine/BoundedHistory.h"

#include "platform/storage/JsonFields.h"
#include "platform/storage/Storage.h"

namespace Engine::Haptics {

namespace {

// Indexed by PresetType, so the order must follow the enum. These are also the member names read
// from PresetDurations in the config file, so renaming one changes the file format.
constexpr std::array<std::string_view, PRESET_COUNT> PRESET_NAMES = {
    "Selection", "Success", "Warning", "Failure", "LightImpact", "MediumImpact", "HeavyImpact", "RigidImpact",
    "SoftImpact",
};

// Indexed by CallKind in enum order. A new kind needs a name here and a larger size, or
// CallKindName throws std::out_of_range for it.
constexpr std::array<std::string_view, 8> CALL_NAMES = {
    "PlayPreset", "PlayConstant", "PlayEmphasis", "ClipLoad", "ClipSetLooping", "ClipPlay", "ClipStop",
    "DeviceVibrate",
};

} // namespace

std::string_view PresetTypeName(PresetType preset) { return PRESET_NAMES.at(static_cast<size_t>(preset)); }

std::optional<PresetType> ParsePresetType(std::string_view name) {
    // The match is exact, case included: "HeavyImpact" gives index 6 and so
    // PresetType::HeavyImpact, while "heavyimpact" gives nullopt.
    for (size_t i = 0; i < PRESET_COUNT; ++i) {
        if (PRESET_NAMES[i] == name) return static_cast<PresetType>(i);
    }
    return std::nullopt;
}

std::string_view CallKindName(CallKind kind) { return CALL_NAMES.at(static_cast<size_t>(kind)); }

namespace {

// Fills a config that already holds the defaults, so an absent section changes nothing. A section
// of the wrong type is reported and skipped, and the other one is still read.
void ReadConfig(Storage::JsonFields& fields, std::vector<std::string>& errors, Config& config) {
    if (const nlohmann::json* flags = fields.Take("Capabilities")) {
        if (!flags->is_object()) {
            fields.Error("Capabilities", "expected an object, got " + Storage::JsonKindName(*flags));
        } else {
            Storage::JsonFields flagFields(fields.File(), *flags, errors, "Capabilities");
            flagFields.Bool("DeviceSupported", config.Flags.DeviceSupported);
            flagFields.Bool("MeetsAdvancedRequirements", config.Flags.MeetsAdvancedRequirements);
            flagFields.Bool("EmphasisSupported", config.Flags.EmphasisSupported);
            flagFields.Bool("CanEmulateEmphasis", config.Flags.CanEmulateEmphasis);
            flagFields.Bool("CanLoopClips", config.Flags.CanLoopClips);
            flagFields.Finish();
        }
    }
    if (const nlohmann::json* durations = fields.Take("PresetDurations")) {
        if (!durations->is_object()) {
            fields.Error("PresetDurations", "expected an object, got " + Storage::JsonKindName(*durations));
        } else {
            Storage::JsonFields durationFields(fields.File(), *durations, errors, "PresetDurations");
            for (size_t i = 0; i < PRESET_COUNT; ++i) {
                // Name and slot share the index: "HeavyImpact" is index 6 and sets
                // PresetDurations[6], 0.2 by default. The bounds 0 and 10 are seconds.
                durationFields.DurationIn(PRESET_NAMES[i], 0, 10, config.PresetDurations[i]);
            }
            durationFields.Finish();
        }
    }
}

} // namespace

Storage::Result<Config> LoadConfig(const std::filesystem::path& file) {
    return Storage::LoadFieldsFile<Config>(file, ReadConfig);
}

void ClipPlayer::Load(const Clip& clip) {
    // Loading ends playback without recording a ClipStop. The looping setting carries over to the
    // new clip, though the ClipLoad record itself says false.
    _playing = false;
    _clip = clip;
    _library.Record(Call{CallKind::ClipLoad, std::nullopt, 0, 0, clip.DurationSeconds, false, clip.Name});
}

void ClipPlayer::SetLooping(bool looping) {
    _looping = looping;
    _library.Record(Call{CallKind::ClipSetLooping, std::nullopt, 0, 0, 0, looping, _clip ? _clip->Name : ""});
}

void ClipPlayer::Play() {
    // Playing with no clip loaded does nothing on a device; the call is still recorded.
    _playing = _clip.has_value();
    // No timer runs here: IsPlaying() stays true past the clip's length, until Stop or Load clears
    // it.
    _library.Record(Call{CallKind::ClipPlay, std::nullopt, 0, 0, _clip ? _clip->DurationSeconds : 0, _looping,
                         _clip ? _clip->Name : ""});
}

void ClipPlayer::Stop() {
    // The clip stays loaded, so Play can start it again. The state changes before the call is
    // recorded, so a listener asking IsPlaying() gets the new answer.
    _playing = false;
    _library.Record(Call{CallKind::ClipStop, std::nullopt, 0, 0, 0, _looping, _clip ? _clip->Name : ""});
}

Library::Library(Config config) : _config(config) {}

float Library::PresetDuration(PresetType preset) const {
    return _config.PresetDurations.at(static_cast<size_t>(preset));
}

void Library::PlayPreset(PresetType preset) {
    // The duration is looked up now and stored in the record, so a later Configure doesn't alter
    // calls already recorded.
    Record(Call{CallKind::PlayPreset, preset, 0, 0, PresetDuration(preset), false, ""});
}

void Library::PlayConstant(float amplitude, float frequency, float duration) {
    // Arguments are recorded as given, neither clamped nor checked against the capability flags.
    Record(Call{CallKind::PlayConstant, std::nullopt, amplitude, frequency, duration, false, ""});
}

void Library::PlayEmphasis(float amplitude, float frequency) {
    Record(Call{CallKind::PlayEmphasis, std::nullopt, amplitude, frequency, 0, false, ""});
}

void Library::VibrateDevice() {
    Record(Call{CallKind::DeviceVibrate, std::nullopt, 0, 0, 0, false, ""});
    // Listeners have run by the time the hook is called. The test is needed because calling an
    // empty std::function throws.
    if (_vibrationHook) _vibrationHook();
}

int Library::AddListener(Listener listener) {
    // Ids count up from 1 and aren't handed out again, so a stale id can't remove a newer
    // listener.
    int id = _nextListenerId++;
    _listeners.emplace_back(id, std::move(listener));
    return id;
}

void Library::RemoveListener(int id) {
    std::erase_if(_listeners, [id](const auto& entry) { return entry.first == id; });
}

void Library::Record(Call call) {
    // Stored before the listeners run, so one that reads Calls() finds this call there. They are
    // passed the parameter, not the stored element, so ClearCalls() inside a listener leaves their
    // reference valid.
    AppendBounded(_calls, call);
    // A copy, so that a listener may remove itself or others while being called.
    auto listeners = _listeners;
    // A listener removed during this loop still gets this call, and one added gets only later
    // calls. A listener that plays an effect re-enters Record, so the listeners after it hear the
    // inner call first.
    for (auto& [id, listener] : listeners) listener(call);
}

Library& Library::Shared() {
    // Built on first use with the default config, and it lives until the process exits.
    static Library shared;
    return shared;
}

} // namespace Engine::Haptics
