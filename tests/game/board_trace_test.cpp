// The trace's picture of the game board: a "board" line as play starts and after every settled
// swipe, drawn in the level file's characters, and the completed screen's rating as a line.
#include <sstream>

#include <nlohmann/json.hpp>

#include "GameFixture.h"
#include "LevelText.h"
#include "app/game/Trace.h"

namespace {

using nlohmann::json;
using Rows = std::vector<std::string>;

class BoardTraceTest : public GameTest {
protected:
    BoardTraceTest() : trace(runtime, &out) {}

    std::vector<json> Lines(const std::string& event) const {
        std::vector<json> lines;
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);) {
            json l = json::parse(line);
            if (l["event"] == event) lines.push_back(l);
        }
        return lines;
    }
    std::vector<Rows> Boards() const {
        std::vector<Rows> boards;
        for (const json& l : Lines("board")) boards.push_back(l["rows"].get<Rows>());
        return boards;
    }
    void Swipe(float x, float z, SwipeDirection d) {
        driver.Swipe(x, z, d);
        UntilPlay();
    }

    std::ostringstream out;
    Trace trace;
};

TEST_F(BoardTraceTest, ShippedFirstLevelIsDrawnAtStartAfterEachSwipeAndRated) {
    Boot();
    UntilPlay();
    driver.Swipe(2, 0, SwipeDirection::UP);
    UntilPlay();
    driver.Swipe(2, 2, SwipeDirection::LEFT);
    driver.Until(GameState::LEVEL_COMPLETED, "until LEVEL_COMPLETED");

    // The drawing as the level file has it, the salmon slid up, then rolled into the rice.
    EXPECT_EQ(Boards(), (std::vector<Rows>{{"r..", "...", "..s"}, {"r.s", "...", "..."}, {"w..", "...", "..."}}));
    std::vector<json> boards = Lines("board");
    ASSERT_EQ(boards.size(), 3u);
    EXPECT_EQ(boards[0]["level"], 0);
    EXPECT_EQ(boards[0]["moves"], 0);
    EXPECT_EQ(boards[0]["legend"], (json{{"r", "HOSSOMAKI_RICE"}, {"s", "HOSSOMAKI_SALMON"}}));
    EXPECT_EQ(boards[2]["moves"], 2);
    EXPECT_EQ(boards[2]["legend"], (json{{"w", "HOSSOMAKI_WITH_SALMON"}}));
    EXPECT_EQ(boards[2]["pieces"], json::parse(R"([{"kind": "HOSSOMAKI_WITH_SALMON", "x": 0, "z": 2}])"));

    // Each board line comes before the state its swipe leads to.
    std::vector<std::string> order;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) {
        json l = json::parse(line);
        if (l["event"] == "board") order.push_back("board");
        if (l["event"] == "state" && l["value"] != "MOVING") order.push_back(l["value"]);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"LOADING", "board", "WAITING_INPUT", "board", "WAITING_INPUT", "board",
                                               "LEVEL_COMPLETED"}));

    std::vector<json> results = Lines("result");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]["moves"], 2);
    EXPECT_EQ(results[0]["par"], 2);
    EXPECT_EQ(results[0]["stars"], 3);
}

TEST_F(BoardTraceTest, HolesTouchingPiecesOfOneKindAndMergedKindsTheLegendLacks) {
    LevelText level;
    level.legend = R"("r": "HOSSOMAKI_RICE", "R": "HOSSOMAKI_RICE", "s": "HOSSOMAKI_SALMON")";
    level.game = {"rR#.", "...s"};
    level.target = {"s.#.", "rR.."};
    Boot({{"Level_01", level.Text()}});
    UntilPlay();
    // The salmon goes up beside the hole, which stops it from reaching the rice: nothing merges.
    Swipe(3, 0, SwipeDirection::UP);
    Swipe(3, 1, SwipeDirection::LEFT);
    // Now down and left into the rice: the roll made is a kind the legend has no character for.
    Swipe(3, 1, SwipeDirection::DOWN);
    Swipe(3, 0, SwipeDirection::LEFT);
    Swipe(0, 0, SwipeDirection::UP);

    // The two rice pieces side by side take the legend's two characters for rice, in the
    // legend's order; once one is rolled the other takes the first again.
    EXPECT_EQ(Boards(), (std::vector<Rows>{{"Rr#.", "...s"},
                                            {"Rr#s", "...."},
                                            {"Rr#s", "...."},
                                            {"Rr#.", "...s"},
                                            {"Rr#.", "s..."},
                                            {"aR#.", "...."}}));
    std::vector<json> boards = Lines("board");
    ASSERT_EQ(boards.size(), 6u);
    EXPECT_EQ(boards[0]["legend"], (json{{"R", "HOSSOMAKI_RICE"}, {"r", "HOSSOMAKI_RICE"}, {"s", "HOSSOMAKI_SALMON"}}));
    EXPECT_EQ(boards[5]["legend"], (json{{"R", "HOSSOMAKI_RICE"}, {"a", "HOSSOMAKI_WITH_SALMON"}}));
    EXPECT_EQ(boards[2]["moves"], 2) << "a swipe that moves nothing settles too";
    EXPECT_TRUE(Lines("result").empty());
}

} // namespace
