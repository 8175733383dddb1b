// The haptics library: capability flags and durations from data, and the record of calls.
#include <gtest/gtest.h>

#include "platform/haptics/HapticsLibrary.h"
#include "tests/support/TempFolder.h"

using namespace Engine;
using Haptics::Call;
using Haptics::CallKind;
using Haptics::PresetType;

namespace {

// Checks how haptics settings get from JSON into the library and how the library records what it
// is asked to do. Config tests load a file, build a Library from the result and query its flags
// and preset durations; broken files must give one exact error instead. Library tests need no
// file: they start from a default Library, make calls and compare its call log with what listeners
// heard. Clip playback is reached through the same library, so its calls land in the same log.
const std::filesystem::path HAPTICS_CONTENT = std::filesystem::path(SUSHI_TEST_FIXTURES) / ".." / ".." / "content";

TEST(HapticsConfig, ShippedFileLoadsWithAHeavyTapLongerThanALightOne) {
    auto config = Haptics::LoadConfig(HAPTICS_CONTENT / "platform" / "haptics.json");
    ASSERT_TRUE(config.IsOk()) << config.Error();
    Haptics::Library library(config.Value());
    EXPECT_TRUE(library.DeviceSupported());
    // Two merges 0.1 s apart must overlap for the second tap to be dropped.
    EXPECT_GT(library.PresetDuration(PresetType::HeavyImpact), 0.1f);
    EXPECT_GT(library.PresetDuration(PresetType::HeavyImpact), library.PresetDuration(PresetType::LightImpact));
}

TEST(HapticsConfig, FlagsAndDurationsComeFromTheFileAndOthersKeepDefaults) {
    TempFolder temp;
    auto file = temp.Path() / "haptics.json";
    WriteText(file, R"({"Capabilities": {"DeviceSupported": true, "EmphasisSupported": false, "CanLoopClips": false},
                        "PresetDurations": {"HeavyImpact": 0.4}})");
    auto config = Haptics::LoadConfig(file);
    ASSERT_TRUE(config.IsOk()) << config.Error();
    Haptics::Library library(config.Value());

    EXPECT_TRUE(library.DeviceSupported());
    // The file does not mention this capability, and switching emphasis off does not take it away.
    EXPECT_TRUE(library.MeetsAdvancedRequirements());
    EXPECT_FALSE(library.EmphasisSupported());
    EXPECT_TRUE(library.CanEmulateEmphasis());
    EXPECT_FALSE(library.CanLoopClips());
    EXPECT_FLOAT_EQ(library.PresetDuration(PresetType::HeavyImpact), 0.4f);
    // Slot 4 of the array belongs to LightImpact, so reordering the presets would break this line.
    // The expected number is taken from a default Config, so tuning the default does not.
    EXPECT_FLOAT_EQ(library.PresetDuration(PresetType::LightImpact), Haptics::Config{}.PresetDurations[4]);

    library.PlayPreset(PresetType::HeavyImpact);
    // The duration from the file must also reach the call log: the entry for this preset carries
    // 0.4.
    EXPECT_FLOAT_EQ(library.Calls().back().Duration, 0.4f);
}

// One bad haptics file with its expected message; the label doubles as the test name.
struct BrokenHapticsConfig {
    const char* label;
    const char* text;
    const char* error;  // after "<file>: "
};
void PrintTo(const BrokenHapticsConfig& c, std::ostream* out) { *out << c.label; }

class HapticsBrokenConfig : public testing::TestWithParam<BrokenHapticsConfig> {};

TEST_P(HapticsBrokenConfig, GivesOneErrorNamingFileAndMember) {
    TempFolder temp;
    auto file = temp.Path() / "haptics.json";
    WriteText(file, GetParam().text);
    auto config = Haptics::LoadConfig(file);
    ASSERT_FALSE(config.IsOk());
    // For a nested member the message gives the dotted path from the root, such as
    // "Capabilities.CanLoopClips", after the file name.
    EXPECT_EQ(config.Error(), file.string() + ": " + GetParam().error);
}

// The two number cases take different paths: -0.1 is refused as negative, while 3600 is refused
// for lying outside 0 to 10. A misspelt preset is an error with a suggestion, not a silently
// ignored entry.
INSTANTIATE_TEST_SUITE_P(
    Haptics, HapticsBrokenConfig,
    testing::Values(
        BrokenHapticsConfig{"MisspeltPreset", R"({"PresetDurations": {"HeavyImpakt": 0.2}})",
                     "PresetDurations.HeavyImpakt: unknown field (did you mean HeavyImpact?)"},
        BrokenHapticsConfig{"NegativeDuration", R"({"PresetDurations": {"LightImpact": -0.1}})",
                     "PresetDurations.LightImpact: a duration must not be negative, got -0.1"},
        BrokenHapticsConfig{"DurationOfAnHour", R"({"PresetDurations": {"HeavyImpact": 3600}})",
                     "PresetDurations.HeavyImpact: must be from 0 to 10, got 3600"},
        BrokenHapticsConfig{"FlagNotBoolean", R"({"Capabilities": {"CanLoopClips": "yes"}})",
                     "Capabilities.CanLoopClips: expected a boolean, got a string"},
        BrokenHapticsConfig{"FlagsNotAnObject", R"({"Capabilities": [true]})",
                     "Capabilities: expected an object, got an array"}),
    [](const testing::TestParamInfo<BrokenHapticsConfig>& info) { return info.param.label; });

TEST(HapticsLibrary, RecordsEveryCallInOrderAndRumblesOnlyOnThePlainVibration) {
    Haptics::Library library;
    std::vector<Call> heard;
    // Added before the first call so that heard can be compared with the library's own log entry
    // by entry.
    library.AddListener([&](const Call& call) { heard.push_back(call); });
    int rumbles = 0;
    library.SetDeviceVibrationHook([&] { ++rumbles; });

    library.PlayPreset(PresetType::LightImpact);
    library.PlayConstant(1, 1, 0.5f);
    library.PlayEmphasis(0.8f, 0.3f);
    library.VibrateDevice();
    library.Clips().Load({"purr", 2.0f});
    library.Clips().SetLooping(true);
    library.Clips().Play();
    EXPECT_TRUE(library.Clips().IsPlaying());
    library.Clips().Stop();
    EXPECT_FALSE(library.Clips().IsPlaying());

    // Read from the library and not written as a number, so the expected entry follows the default
    // duration.
    const float light = library.PresetDuration(PresetType::LightImpact);
    // Eight calls give eight entries; the IsPlaying queries add none. PlayConstant(1, 1, 0.5f)
    // puts its last argument in the duration place. For clips, load and play carry the clip's 2.0
    // s while looping and stop carry 0, and the looping flag stays true from SetLooping through
    // Stop.
    const std::vector<Call> expected = {
        {CallKind::PlayPreset, PresetType::LightImpact, 0, 0, light, false, ""},
        {CallKind::PlayConstant, std::nullopt, 1, 1, 0.5f, false, ""},
        {CallKind::PlayEmphasis, std::nullopt, 0.8f, 0.3f, 0, false, ""},
        {CallKind::DeviceVibrate, std::nullopt, 0, 0, 0, false, ""},
        {CallKind::ClipLoad, std::nullopt, 0, 0, 2.0f, false, "purr"},
        {CallKind::ClipSetLooping, std::nullopt, 0, 0, 0, true, "purr"},
        {CallKind::ClipPlay, std::nullopt, 0, 0, 2.0f, true, "purr"},
        {CallKind::ClipStop, std::nullopt, 0, 0, 0, true, "purr"},
    };
    EXPECT_EQ(library.Calls(), expected);
    EXPECT_EQ(heard, expected);
    // Of all the calls above, only VibrateDevice may run the hook.
    EXPECT_EQ(rumbles, 1);
}

TEST(HapticsLibrary, ClipPlayerPlaysOnlyALoadedClipAndLoadingStopsTheCurrentOne) {
    Haptics::Library library;
    // With nothing loaded, Play must leave the player stopped instead of failing.
    library.Clips().Play();
    EXPECT_FALSE(library.Clips().IsPlaying());
    library.Clips().Load({"first", 1.0f});
    library.Clips().Play();
    // Loading replaces a clip that is still playing. The new clip stays stopped until Play is
    // called again.
    library.Clips().Load({"second", 1.0f});
    EXPECT_FALSE(library.Clips().IsPlaying());
}

TEST(HapticsLibrary, AListenerMayRemoveItselfWhileBeingCalled) {
    Haptics::Library library;
    // Declared before the lambda, which captures it by reference: the real id is known only once
    // AddListener returns, and a copy would still hold 0.
    int calls = 0, id = 0;
    id = library.AddListener([&](const Call&) {
        ++calls;
        // Removes the listener while the library is in the middle of notifying, so the library
        // must cope with its listener list changing at that moment.
        library.RemoveListener(id);
    });
    library.VibrateDevice();
    library.VibrateDevice();
    EXPECT_EQ(calls, 1);
    // Removing the listener stops the notifications but not the log: both vibrations are recorded.
    EXPECT_EQ(library.Calls().size(), 2u);
}

} // namespace
