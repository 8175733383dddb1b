// The haptic manager: the timer that refuses overlapping effects, the win buzz that overlaps
// anyway, the plain-vibration fallback on weaker devices, and looping clips.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/engine/Engine.h"
#include "platform/haptics/HapticsLibrary.h"
#include "presentation/haptics/HapticManager.h"

namespace {

using Engine::Haptics::Call;
using Engine::Haptics::CallKind;
using Engine::Haptics::Capabilities;
using Engine::Haptics::Clip;
using Engine::Haptics::PresetType;

Engine::Haptics::Library& Lib() { return Engine::Haptics::Library::Shared(); }

// One haptic manager on a bare runtime, over the shared library with chosen flags and a chosen
// heavy-impact duration.
class HapticsTest : public ::testing::Test {
protected:
    // The backend is built on the runtime, so runtime must stay declared before it: members are
    // initialised in the order of their declaration.
    HapticsTest() : backend(runtime) {
        Engine::Log::SetEcho(false);
        Configure({}, 0.2f);
        haptics = runtime.CreateObject("HapticManager")->AddComponent<HapticManager>();
        // The count is in frames of a sixtieth of a second, unlike AdvanceSeconds.
        backend.Advance(1);
    }
    ~HapticsTest() override {
        runtime.Shutdown();
        // The library outlives the fixture, so the default settings and an empty record are put
        // back for whichever test runs next.
        Lib().Configure({});
        Lib().ClearCalls();
    }

    // Only the heavy impact gets a chosen length; the other presets keep their defaults. The
    // record is emptied too, so call indexes start again at 0, but the manager's own timer is not
    // touched: an effect begun earlier still counts as running.
    static void Configure(Capabilities flags, float heavySeconds) {
        Engine::Haptics::Config config;
        config.Flags = flags;
        config.PresetDurations[static_cast<size_t>(PresetType::HeavyImpact)] = heavySeconds;
        Lib().Configure(config);
        Lib().ClearCalls();
    }

    static std::vector<CallKind> Kinds() {
        std::vector<CallKind> kinds;
        for (const Call& c : Lib().Calls()) kinds.push_back(c.Kind);
        return kinds;
    }
    static size_t CallCount() { return Lib().Calls().size(); }

    Engine::Runtime runtime;
    Engine::HeadlessBackend backend;
    HapticManager* haptics = nullptr;
};

// ---- The overlap timer ------------------------------------------------------------------

struct OverlapCase {
    const char* name;
    float heavySeconds;
    bool secondPlays;
};

void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.name; }

class MergeOverlapTest : public HapticsTest, public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(MergeOverlapTest, SecondMergeTenthOfASecondLaterIsDroppedWhileTheFirstStillRuns) {
    const OverlapCase& c = GetParam();
    Configure({}, c.heavySeconds);
    haptics->PlayMerge();
    EXPECT_FLOAT_EQ(haptics->TimeToCurrentEffectEnd(), c.heavySeconds);
    backend.AdvanceSeconds(0.1);
    // After 0.1 seconds a 0.2 effect has 0.1 left and a 0.8 one has 0.7. The 0.05 one must read 0,
    // not -0.05: the timer stops at zero.
    EXPECT_NEAR(haptics->TimeToCurrentEffectEnd(), std::max(c.heavySeconds - 0.1f, 0.0f), 1e-4f);
    EXPECT_GE(haptics->TimeToCurrentEffectEnd(), 0.0f);
    haptics->PlayMerge();
    EXPECT_EQ(CallCount(), c.secondPlays ? 2u : 1u);
    for (const Call& call : Lib().Calls()) EXPECT_EQ(call.Preset, PresetType::HeavyImpact);

    // A dropped tap is not queued: once the first has ended, the next request plays at once.
    backend.AdvanceSeconds(c.heavySeconds);
    size_t before = CallCount();
    backend.AdvanceSeconds(0.5);
    EXPECT_EQ(CallCount(), before);
    haptics->PlayShake();
    EXPECT_EQ(CallCount(), before + 1);
}

INSTANTIATE_TEST_SUITE_P(HeavyDurations, MergeOverlapTest,
                         ::testing::Values(OverlapCase{"LongerThanTheGap", 0.2f, false},
                                           OverlapCase{"MuchLonger", 0.8f, false},
                                           OverlapCase{"ShorterThanTheGap", 0.05f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HapticsTest, WinRightAfterAMergePlaysAnywayAndRunsAtLeastHalfASecond) {
    for (float heavy : {0.2f, 0.8f}) {
        SCOPED_TRACE(heavy);
        // Both passes use the same manager, and the first leaves the win buzz on its timer.
        // Without the wait the next PlayMerge would be refused and the list of calls would lack
        // its preset.
        backend.AdvanceSeconds(2);  // idle again
        Configure({}, heavy);
        haptics->PlayMerge();
        backend.Advance(1);
        haptics->PlayWin();
        ASSERT_EQ(Kinds(), (std::vector<CallKind>{CallKind::PlayPreset, CallKind::PlayConstant}));
        const Call& win = Lib().Calls()[1];
        EXPECT_EQ(win.Amplitude, 1.0f);
        EXPECT_EQ(win.Frequency, 1.0f);
        EXPECT_EQ(win.Duration, 0.5f);
        // The longer of the two effects sets the end.
        EXPECT_GE(haptics->TimeToCurrentEffectEnd(), 0.5f);
        // With 0.2 the merge has about 0.18 left after one frame, so the buzz raises the end to
        // 0.5. With 0.8 about 0.78 is left, and the buzz must not shorten it.
        EXPECT_NEAR(haptics->TimeToCurrentEffectEnd(), std::max(0.5f, heavy - 1.0f / 60), 1e-4f);
        haptics->PlayShake();
        EXPECT_EQ(CallCount(), 2u) << "a stop tap during the win buzz is dropped";
    }
}

// ---- What the device can play -----------------------------------------------------------

struct DeviceCase {
    const char* name;
    Capabilities flags;
    std::function<void(HapticManager&)> play;
    CallKind played;
    // The time the manager counts as busy: the effect's own length if the library plays it, or one
    // second for the plain vibration.
    float busySeconds;
};

// Takes the default flags and turns off the one the member pointer names, so each weaker device
// differs from the full one in a single ability.
Capabilities Without(bool Capabilities::*flag) {
    Capabilities c;
    c.*flag = false;
    return c;
}

void PrintTo(const DeviceCase& c, std::ostream* os) { *os << c.name; }

class DeviceSupportTest : public HapticsTest, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(DeviceSupportTest, EffectOrPlainVibrationBlocksOthersForItsDuration) {
    const DeviceCase& c = GetParam();
    Configure(c.flags, 0.2f);
    c.play(*haptics);
    EXPECT_EQ(Kinds(), std::vector<CallKind>{c.played});
    EXPECT_FLOAT_EQ(haptics->TimeToCurrentEffectEnd(), c.busySeconds);

    // Just short of the end: a 0.2 effect is tried at 0.15 and a one-second vibration at 0.95. The
    // last argument, false, marks the emphasis and constant calls as ones that may not overlap, so
    // all three are refused.
    backend.AdvanceSeconds(c.busySeconds - 0.05);
    haptics->PlayShake();
    haptics->PlayEmphasis(0.5f, 0.5f, false);
    haptics->PlayConstant(0.5f, 0.5f, 0.1f, false);
    EXPECT_EQ(CallCount(), 1u) << "still busy " << c.busySeconds - 0.05 << " s in";
    // Ends 0.05 seconds after the effect does. The shake that follows must add one call on each
    // device; its kind is not checked, because it may be a preset or a plain vibration.
    backend.AdvanceSeconds(0.1);
    EXPECT_FALSE(haptics->IsEffectPlaying());
    haptics->PlayShake();
    EXPECT_EQ(CallCount(), 2u);
}

// The advanced requirements matter to the win buzz but not to the merge tap, which still plays its
// preset without them. An emphasis needs both of its flags, and lacking either one falls back to
// the plain vibration.
INSTANTIATE_TEST_SUITE_P(
    Devices, DeviceSupportTest,
    ::testing::Values(
        DeviceCase{"MergeOnFullDevice", {}, [](HapticManager& h) { h.PlayMerge(); }, CallKind::PlayPreset, 0.2f},
        DeviceCase{"WinOnFullDevice", {}, [](HapticManager& h) { h.PlayWin(); }, CallKind::PlayConstant, 0.5f},
        DeviceCase{"EmphasisOnFullDevice", {}, [](HapticManager& h) { h.PlayEmphasis(1, 1, false); },
                   CallKind::PlayEmphasis, HapticManager::EmphasisDuration},
        DeviceCase{"MergeWithoutLibrary", Without(&Capabilities::DeviceSupported),
                   [](HapticManager& h) { h.PlayMerge(); }, CallKind::DeviceVibrate, 1.0f},
        DeviceCase{"WinWithoutLibrary", Without(&Capabilities::DeviceSupported),
                   [](HapticManager& h) { h.PlayWin(); }, CallKind::DeviceVibrate, 1.0f},
        DeviceCase{"WinWithoutAdvanced", Without(&Capabilities::MeetsAdvancedRequirements),
                   [](HapticManager& h) { h.PlayWin(); }, CallKind::DeviceVibrate, 1.0f},
        DeviceCase{"MergeWithoutAdvanced", Without(&Capabilities::MeetsAdvancedRequirements),
                   [](HapticManager& h) { h.PlayMerge(); }, CallKind::PlayPreset, 0.2f},
        DeviceCase{"EmphasisWithoutEmphasis", Without(&Capabilities::EmphasisSupported),
                   [](HapticManager& h) { h.PlayEmphasis(1, 1, false); }, CallKind::DeviceVibrate, 1.0f},
        DeviceCase{"EmphasisWithoutEmulation", Without(&Capabilities::CanEmulateEmphasis),
                   [](HapticManager& h) { h.PlayEmphasis(1, 1, false); }, CallKind::DeviceVibrate, 1.0f},
        DeviceCase{"EmphasisWithoutLibrary", Without(&Capabilities::DeviceSupported),
                   [](HapticManager& h) { h.PlayEmphasis(1, 1, false); }, CallKind::DeviceVibrate, 1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Looping clips ------------------------------------------------------------------------

TEST_F(HapticsTest, LoopingClipBlocksEveryNonOverlappingEffectUntilStopped) {
    // The preset is only the fallback for a device that can't loop; here the clip is used, so no
    // preset appears among the calls.
    haptics->StartLoopEffect(Clip{"purr", 0.3f}, PresetType::HeavyImpact);
    ASSERT_EQ(Kinds(), (std::vector<CallKind>{CallKind::ClipLoad, CallKind::ClipSetLooping, CallKind::ClipPlay}));
    EXPECT_EQ(Lib().Calls()[0].ClipName, "purr");
    EXPECT_TRUE(Lib().Calls()[2].Looping);
    EXPECT_TRUE(Lib().Clips().IsPlaying());

    // Far longer than the clip's 0.3 seconds. The manager stays busy because the clip is still
    // looping, not because of the timer, which a loop started from idle leaves at 0.
    backend.AdvanceSeconds(10);
    EXPECT_TRUE(haptics->IsEffectPlaying());
    haptics->PlayMerge();
    haptics->PlayShake();
    haptics->PlayEmphasis(1, 1, false);
    haptics->PlayConstant(1, 1, 0.1f, false);
    // With no clip this asks for the fallback preset, which obeys the overlap rule like the taps
    // above, so the count stays at 3.
    haptics->StartLoopEffect(std::nullopt, PresetType::LightImpact);
    EXPECT_EQ(CallCount(), 3u);
    haptics->PlayWin();  // may overlap
    EXPECT_EQ(CallCount(), 4u);

    // Outlasts the win buzz of half a second. StopAllEffects leaves the timer alone, so a buzz
    // still counting down would keep IsEffectPlaying true after the stop.
    backend.AdvanceSeconds(1);
    haptics->StopAllEffects();
    EXPECT_EQ(Lib().Calls().back().Kind, CallKind::ClipStop);
    EXPECT_FALSE(Lib().Clips().IsPlaying());
    EXPECT_FALSE(haptics->IsEffectPlaying());
    haptics->PlayMerge();
    EXPECT_EQ(Lib().Calls().back().Kind, CallKind::PlayPreset);
}

TEST_F(HapticsTest, StopAllEffectsLeavesTheTimerOfAPlainEffect) {
    haptics->PlayMerge();
    haptics->StopAllEffects();
    // The stop ends clips only: the preset's 0.2 seconds keep running, so the shake below is
    // refused. The stop call still reaches the library although no clip was playing.
    EXPECT_FLOAT_EQ(haptics->TimeToCurrentEffectEnd(), 0.2f);
    haptics->PlayShake();
    EXPECT_EQ(Kinds(), (std::vector<CallKind>{CallKind::PlayPreset, CallKind::ClipStop}));
}

struct LoopCase {
    const char* name;
    bool withClip;
    Capabilities flags;
    bool busy;  // a merge tap plays just before
    // An empty list means the request was refused outright.
    std::vector<CallKind> calls;  // after the merge tap, if any
    // Expected right after the request, with no time passed: the length of whatever played, or
    // what the merge tap left behind.
    float timer;
};

void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

class LoopFallbackTest : public HapticsTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(LoopFallbackTest, LoopOrFallbackPreset) {
    const LoopCase& c = GetParam();
    Configure(c.flags, 0.2f);
    if (c.busy) {
        haptics->PlayMerge();
        // Takes the merge tap out of the record but not off the manager's timer, which is what
        // makes the manager busy for the next request.
        Lib().ClearCalls();
    }
    std::optional<Clip> clip;
    if (c.withClip) clip = Clip{"purr", 0.3f};
    haptics->StartLoopEffect(clip, PresetType::LightImpact);
    EXPECT_EQ(Kinds(), c.calls);
    // When a preset plays, it must be the one handed to StartLoopEffect, not the heavy impact of
    // the merge tap.
    if (!c.calls.empty() && c.calls[0] == CallKind::PlayPreset) {
        EXPECT_EQ(Lib().Calls()[0].Preset, PresetType::LightImpact);
    }
    EXPECT_FLOAT_EQ(haptics->TimeToCurrentEffectEnd(), c.timer);
}

// Read from a default configuration, which is valid because Configure changes the heavy impact
// alone.
const float LIGHT = Engine::Haptics::Config{}.PresetDurations[static_cast<size_t>(PresetType::LightImpact)];
const std::vector<CallKind> LOOP = {CallKind::ClipLoad, CallKind::ClipSetLooping, CallKind::ClipPlay};

// Without a clip, or with one the device can't loop, the request becomes a preset and is refused
// while busy. With no library support it becomes a plain vibration of one second. A real loop adds
// nothing to the timer, so ClipBusy keeps the merge tap's 0.2 and ClipIdle reads 0.
INSTANTIATE_TEST_SUITE_P(
    Clips, LoopFallbackTest,
    ::testing::Values(LoopCase{"NoClipIdle", false, {}, false, {CallKind::PlayPreset}, LIGHT},
                      LoopCase{"NoClipBusy", false, {}, true, {}, 0.2f},
                      LoopCase{"ClipCannotLoop", true, Without(&Capabilities::CanLoopClips), false,
                               {CallKind::PlayPreset}, LIGHT},
                      LoopCase{"ClipCannotLoopBusy", true, Without(&Capabilities::CanLoopClips), true, {}, 0.2f},
                      LoopCase{"ClipWithoutAdvanced", true, Without(&Capabilities::MeetsAdvancedRequirements), false,
                               {CallKind::PlayPreset}, LIGHT},
                      LoopCase{"ClipWithoutLibrary", true, Without(&Capabilities::DeviceSupported), false,
                               {CallKind::DeviceVibrate}, 1.0f},
                      // The loop itself has no overlap test.
                      LoopCase{"ClipBusy", true, {}, true, LOOP, 0.2f},
                      LoopCase{"ClipIdle", true, {}, false, LOOP, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
