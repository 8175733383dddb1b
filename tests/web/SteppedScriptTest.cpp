// A playtest stepped by the page's frame loop writes the headless playtest's trace line for line:
// the shipped three-level playtest (swipes, taps, ads, hints, waits) run both ways.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "app/game/HeadlessRun.h"
#include "app/game/Options.h"
#include "app/game/SteppedScript.h"
#include "app/game/Trace.h"
#include "board/DeadEndCheck.h"
#include "composition/GameBootstrap.h"
#include "platform/backend/web/WebBackend.h"
#include "platform/engine/Log.h"
#include "platform/network/Reachability.h"
#include "platform/storage/Storage.h"
#include "tests/support/TempFolder.h"

namespace {

// The lines with the run's own data folder written as DATA.
std::vector<std::string> Lines(const std::string& text, const std::string& folder) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Searches again from the start after each replacement until no match is left, so the
        // folder must not be empty: an empty one would match for ever.
        for (size_t at; (at = line.find(folder)) != std::string::npos;) line.replace(at, folder.size(), "DATA");
        lines.push_back(line);
    }
    return lines;
}

// The headless run writes its trace to a file and the stepped run writes to a string; both are
// then split into lines, with each run's folder masked, and compared.
TEST(SteppedScript, WritesTheHeadlessPlaytestsTraceLineForLine) {
    Engine::Log::SetEcho(false);
    const std::string script = std::string(SUSHI_TEST_FIXTURES) + "/playtests/three_levels_with_ads.script";
    TempFolder temp{"stepped"};

    GameOptions o;
    o.headless = true;
    // Each run has a data folder of its own, so the second doesn't start from the first one's
    // save.
    o.dataDir = (temp.Path() / "headless").string();
    o.script = script;
    o.trace = (temp.Path() / "headless.jsonl").string();
    ASSERT_EQ(RunHeadless(o), 0);
    // Reachability is static state, not part of a runtime, so it is reset between the runs and
    // again at the end.
    Engine::Network::Reachability::Reset();
    std::ifstream in(o.trace);
    std::string headless((std::istreambuf_iterator<char>(in)), {});

    std::ifstream scriptFile(script);
    ParsedScript parsed = ParseScript(std::string((std::istreambuf_iterator<char>(scriptFile)), {}));
    ASSERT_TRUE(parsed.error.empty()) << parsed.error;
    std::ostringstream stepped;
    {
        // Declared first in the block and so destroyed last, after the backend, trace and script
        // that are built on it.
        Engine::Runtime runtime;
        Engine::WebBackend backend(runtime);
        // The page clock below advances 16 ms a frame, not 16.67, so the step is fixed to the same
        // 1/60 s the script is given.
        backend.SetFixedStep(1.0 / 60.0);
        backend.Resize({1080, 2400, 1});
        DeadEndCheck::SetWaitForAnswers(true);
        ASSERT_TRUE(BootGame(runtime, {ShippedContentDir(), temp.Path() / "stepped", false, true}).Ok());
        Trace trace(runtime, &stepped);
        SteppedScript run(runtime, backend.Scheduled(), 1.0 / 60.0, parsed.commands, nullptr);
        double clock = 0;
        // The script acts before each frame and ends the loop by returning false. The cap of
        // 36,000 frames, ten minutes at 1/60 s, stops a run that never finishes.
        for (int frame = 0; frame < 60 * 600 && run.BeforeFrame(); ++frame) backend.Frame(clock += 16.0);
        EXPECT_EQ(run.Status(), 0) << run.Message();
        runtime.Shutdown();
    }
    Engine::Storage::ClearPersistentDataPath();
    Engine::Network::Reachability::Reset();
    std::vector<std::string> a = Lines(headless, o.dataDir), b = Lines(stepped.str(), (temp.Path() / "stepped").string());
    // The headless run's first line names its folder; the page writes its own the same way.
    ASSERT_FALSE(a.empty());
    // Only the headless trace loses a line. The check above matters because erasing from an empty
    // vector is undefined.
    a.erase(a.begin());
    // Two nearly empty traces could agree and prove nothing.
    ASSERT_GT(a.size(), 100u);
    EXPECT_EQ(a.size(), b.size());
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        ASSERT_EQ(a[i], b[i]) << "line " << i + 1;
    }
}

TEST(SteppedScript, AWaitThatRunsOutStopsTheScriptNamingItsLine) {
    Engine::Log::SetEcho(false);
    // Declared before the runtime, so the folder is removed only after the runtime is gone.
    TempFolder temp{"stepped"};
    ParsedScript parsed = ParseScript("until WAITING_INPUT\n\ntap no_such_button\nwait 1\n");
    ASSERT_TRUE(parsed.error.empty()) << parsed.error;
    Engine::Runtime runtime;
    Engine::WebBackend backend(runtime);
    backend.SetFixedStep(1.0 / 60.0);
    ASSERT_TRUE(BootGame(runtime, {ShippedContentDir(), temp.Path(), false, true}).Ok());
    SteppedScript run(runtime, backend.Scheduled(), 1.0 / 60.0, parsed.commands, nullptr);
    double clock = 0;
    // Caps the loop at 3,600 frames, a minute at 1/60 s and well past the 5 s, or 300 frames, the
    // tap is given.
    int frames = 0;
    while (run.BeforeFrame() && frames < 60 * 60) backend.Frame(clock += 16.0), ++frames;
    EXPECT_EQ(run.Status(), 2);
    // rfind from position 0 can match only at the start, so this tests a prefix and leaves the
    // rest of the message free.
    EXPECT_EQ(run.Message().rfind("line 3: tap no_such_button: could not press it within 5 s: no shown button", 0), 0u)
        << run.Message();
    runtime.Shutdown();
}

} // namespace
