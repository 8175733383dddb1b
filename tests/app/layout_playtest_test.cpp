// Playtests of the display on real screens, through the trace's layout lines: a phone of 720 x
// 1280 gets the one-row toolbar, taller phones the two rows, a tablet the row in a centred
// column; on each the bars end above the boards, the boards fill the band the bars leave, and no
// text is drawn under 12 sp, also with the level screen open.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/game/HeadlessRun.h"
#include "app/game/Options.h"
#include "platform/engine/Log.h"
#include "tests/app/TraceFile.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct ScreenCase {
    const char* name;
    int width, height;
    std::optional<Engine::Rect> safeArea;
    const char* layout;  // the toolbar's arrangement
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class LayoutPlaytest : public ::testing::TestWithParam<ScreenCase> {
protected:
    LayoutPlaytest() { Engine::Log::SetEcho(false); }

    // Plays the zero-based level `level` on the case's screen with the script after the start.
    int Run(int level, const std::string& script) {
        WriteText(temp.Path() / "data" / "Game" / "game.json", "{\"Level\":" + std::to_string(level) + ",\"Coins\":0}");
        WriteText(temp.Path() / "play.script", "until WAITING_INPUT\nwait 1.5\n" + script);
        GameOptions o;
        o.headless = true;
        o.dataDir = (temp.Path() / "data").string();
        o.script = (temp.Path() / "play.script").string();
        o.trace = (temp.Path() / "trace.jsonl").string();
        o.width = GetParam().width;
        o.height = GetParam().height;
        o.safeArea = GetParam().safeArea;
        return RunHeadless(o);
    }
    // The layout lines written once the play display showed in full.
    std::vector<json> Layouts() const {
        std::vector<json> out;
        for (const json& l : TraceEvents(temp.Path() / "trace.jsonl", "ui"))
            if (l.contains("layout") && l["hudBottom"].get<float>() < l["screen"][1].get<float>()) out.push_back(l);
        return out;
    }
    json LastCamera() const { return TraceEvents(temp.Path() / "trace.jsonl", "camera").back(); }
    TempFolder temp;
};

// The first order (3 x 3) and the twentieth (6 x 6).
TEST_P(LayoutPlaytest, TheBarsEndAboveTheBoardsWhichFillTheBandAndNoTextIsUnder12Sp) {
    for (int level : {0, 19}) {
        SCOPED_TRACE("level index " + std::to_string(level));
        ASSERT_EQ(Run(level, ""), 0);
        std::vector<json> layouts = Layouts();
        ASSERT_FALSE(layouts.empty()) << "a layout line once play shows";
        const json& l = layouts.back();
        EXPECT_EQ(l["layout"], GetParam().layout);
        ASSERT_TRUE(l.contains("boards"));
        const json& boards = l["boards"];
        EXPECT_LE(boards["top"].get<float>(), l["hudBottom"].get<float>()) << "the bars cover no board";
        EXPECT_GE(boards["left"].get<float>(), 0);
        EXPECT_LE(boards["right"].get<float>(), static_cast<float>(GetParam().width));
        EXPECT_GE(l["smallestTextSp"].get<float>(), 12.0f - 1e-3f) << l["smallestText"];
        // The boards with their border fill the band one way: the room the bars leave is used.
        const json camera = LastCamera();
        const json& band = camera["band"];
        float ppu = camera["pixelsPerUnit"];
        float boardsHeight = boards["top"].get<float>() - boards["bottom"].get<float>() + 2 * ppu;
        float boardsWidth = boards["right"].get<float>() - boards["left"].get<float>() + 2 * ppu;
        float bandHeight = band["top"].get<float>() - band["bottom"].get<float>();
        float bandWidth = band["right"].get<float>() - band["left"].get<float>();
        EXPECT_GT(std::max(boardsHeight / bandHeight, boardsWidth / bandWidth), 0.99f);
        EXPECT_LE(band["top"].get<float>(), l["hudBottom"].get<float>() + 1) << "the band lies under the bars";
    }
}

TEST_P(LayoutPlaytest, TheLevelScreenDrawsNoTextUnder12Sp) {
    ASSERT_EQ(Run(19, "tap levels\nkey End\nwait 1\n"), 0);
    std::vector<json> layouts = Layouts();
    ASSERT_FALSE(layouts.empty());
    EXPECT_GE(layouts.back()["smallestTextSp"].get<float>(), 12.0f - 1e-3f) << layouts.back()["smallestText"];
}

INSTANTIATE_TEST_SUITE_P(
    Screens, LayoutPlaytest,
    ::testing::Values(ScreenCase{"Phone720x1280", 720, 1280, std::nullopt, "compact"},
                      ScreenCase{"Phone1080x2400", 1080, 2400, std::nullopt, "regular"},
                      ScreenCase{"Phone1170x2532WithNotch", 1170, 2532, Engine::Rect{0, 102, 1170, 2370}, "regular"},
                      ScreenCase{"Tablet1536x2048", 1536, 2048, std::nullopt, "compact"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
