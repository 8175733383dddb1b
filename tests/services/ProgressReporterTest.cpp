// Game-progress reports: the lines written and what listeners see.
#include <gtest/gtest.h>

#include "platform/progress/ProgressReporter.h"
#include "tests/support/TempFolder.h"

using namespace Engine;

namespace {

// The same reports are checked in two places: as JSON lines read back from progress.jsonl and as
// the typed values handed to the listener.
TEST(ProgressReporter, WritesStartAndFinishWithTypedExtraProperties) {
    TempFolder temp;
    Progress::Reporter reporter(temp.Path());
    std::vector<Progress::Report> heard;
    // The lambda appends to a local by reference, so `heard` has to be alive for each report made
    // below.
    reporter.AddListener([&](const Progress::Report& report) { heard.push_back(report); });

    reporter.GameStarted("0");
    reporter.GameFinished(true, 1.0, "0");
    reporter.GameFinished(false, 0.25, "12",
                          {{"moves", int64_t{7}}, {"reason", std::string("gave up")}, {"hinted", true}, {"ratio", 0.5}});

    // A report without extra properties has no "properties" member at all, not an empty one. JSON
    // equality takes 7 and 7.0 as equal, so the stored type needs its own check at the end.
    const std::vector<nlohmann::json> expected = {
        {{"type", "game_started"}, {"level", "0"}},
        {{"type", "game_finished"}, {"level", "0"}, {"level_completed", true}, {"score", 1.0}},
        {{"type", "game_finished"},
         {"level", "12"},
         {"level_completed", false},
         {"score", 0.25},
         {"properties", {{"hinted", true}, {"moves", 7}, {"ratio", 0.5}, {"reason", "gave up"}}}},
    };
    EXPECT_EQ(ReadJsonLines(temp.Path() / "progress.jsonl"), expected);
    EXPECT_EQ(heard, reporter.Reports());
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[1], (Progress::Report{Progress::ReportKind::GameFinished, "0", true, 1.0, {}}));
    // An integer property stays an integer, not a float or a boolean.
    EXPECT_TRUE(std::holds_alternative<int64_t>(heard[2].Extra.at("moves")));
}

TEST(ProgressReporter, AppendsToTheReportsOfEarlierRuns) {
    TempFolder temp;
    // Each temporary reporter is destroyed at the end of its statement, so the second one starts
    // on a file that already holds a line.
    Progress::Reporter(temp.Path()).GameStarted("0");
    Progress::Reporter(temp.Path()).GameStarted("1");
    auto lines = ReadJsonLines(temp.Path() / "progress.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["level"], "1");
}

} // namespace
