// The solver: fewest swipes on small boards, the tutorial's forced moves, and the ends of a
// search that finds nothing.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "board/rules/Solver.h"
#include "tests/rules/BoardPicture.h"

namespace {

using BT = BlockType;
using SD = SwipeDirection;

const std::map<char, BlockType> LEGEND = {
    {'r', BT::HOSSOMAKI_RICE}, {'s', BT::HOSSOMAKI_SALMON}, {'S', BT::HOSSOMAKI_WITH_SALMON},
    {'t', BT::HOSSOMAKI_TUNA}, {'a', BT::HOSSOMAKI_AVOCADO}, {'x', BT::HOSSOMAKI_TUNA_AVOCADO},
    {'X', BT::HOSSOMAKI_WITH_TUNA_AVOCADO}, {'m', BT::MISO_SOUP}, {'n', BT::NIGIRI_RICE_HORIZONTAL},
    {'l', BT::NIGIRI_SALMON_HORIZONTAL}, {'L', BT::NIGIRI_WITH_SALMON_HORIZONTAL},
};

const std::vector<Merge> TABLE = {
    {{BT::HOSSOMAKI_RICE, BT::HOSSOMAKI_SALMON}, BT::HOSSOMAKI_WITH_SALMON},
    {{BT::HOSSOMAKI_TUNA, BT::HOSSOMAKI_AVOCADO}, BT::HOSSOMAKI_TUNA_AVOCADO},
    {{BT::HOSSOMAKI_RICE, BT::HOSSOMAKI_TUNA_AVOCADO}, BT::HOSSOMAKI_WITH_TUNA_AVOCADO},
    {{BT::NIGIRI_RICE_HORIZONTAL, BT::NIGIRI_SALMON_HORIZONTAL}, BT::NIGIRI_WITH_SALMON_HORIZONTAL},
};

std::vector<std::optional<BlockType>> Kinds(const ValueBoard& b) {
    auto k = KindsByRank(b);
    return {k.begin(), k.end()};
}

// Plays the moves as the game would, counting every swipe, and tells whether the last one won.
bool PlaysToWin(ValueBoard board, const std::vector<SolverMove>& moves, const std::vector<std::optional<BlockType>>& target) {
    const MergeLookup merges(TABLE);
    auto ranked = TilesByRank(board);
    bool won = false;
    for (const SolverMove& m : moves) {
        if (won) return false;
        auto cell = PickCell(board, m.Block);
        if (!cell) return false;
        auto block = board.BlockOf(*cell);
        auto slide = ResolveSlide(board, block, m.Direction, merges);
        auto next = Apply(board, block, slide);
        if (!next) return false;
        board = *next;
        won = slide.Outcome != SlideOutcome::NOTHING_MOVED &&
              MatchesByRank(board, std::span<const uint8_t>(ranked.begin(), ranked.size()), target);
    }
    return won;
}

struct SolveCase {
    const char* name;
    std::vector<std::string> game;
    std::vector<std::string> target;
    std::size_t par;
};

class SolveTest : public ::testing::TestWithParam<SolveCase> {};

TEST_P(SolveTest, FindsTheFewestSwipes) {
    const SolveCase& c = GetParam();
    PictureBoard game = DrawBoard(c.game, LEGEND);
    PictureBoard target = DrawBoard(c.target, LEGEND, {0, 10});
    auto kinds = Kinds(target.board);
    SolveResult r = Solve(game.board, kinds, MergeLookup(TABLE));
    ASSERT_EQ(r.Status, SolveStatus::SOLVED);
    EXPECT_EQ(r.Moves.size(), c.par);
    EXPECT_TRUE(PlaysToWin(game.board, r.Moves, kinds));
    EXPECT_GE(r.StatesSeen, r.StatesExplored);
}

INSTANTIATE_TEST_SUITE_P(SmallBoards, SolveTest, ::testing::Values(
    SolveCase{"OneSlideMerges", {"r..s"}, {"S..."}, 1},
    SolveCase{"AroundTheCorner", {"r..", "...", "..s"}, {"S..", "...", "..."}, 2},
    SolveCase{"TwoMergesInOrder", {"t...", "....", "a..r"}, {"....", "....", "...X"}, 2},
    // The miso soup only moves out of the way; here it has to end in the far corner as well.
    SolveCase{"PlaceTheSoup", {"m..", ".r.", "..s"}, {"..m", "...", "S.."}, 4},
    SolveCase{"NigiriPair", {"....", "nn..", "....", "..ll"}, {"....", "..LL", "....", "...."}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Solve, ReportsBoardsThatCannotOrNeedNotBeWon) {
    PictureBoard game = DrawBoard({"r..s"}, LEGEND);
    auto unwinnable = Solve(game.board, Kinds(DrawBoard({"X..."}, LEGEND).board), MergeLookup(TABLE));
    EXPECT_EQ(unwinnable.Status, SolveStatus::UNWINNABLE);
    EXPECT_TRUE(unwinnable.Moves.empty());
    EXPECT_GT(unwinnable.StatesSeen, 1u);
    auto won = Solve(game.board, Kinds(DrawBoard({"r..s"}, LEGEND).board), MergeLookup(TABLE));
    EXPECT_EQ(won.Status, SolveStatus::ALREADY_WON);
    SolveOptions tiny;
    tiny.MaxStates = 3;
    PictureBoard big = DrawBoard({"r.t..", ".a..s", "..m..", "s...r", ".t.a."}, LEGEND);
    auto gaveUp = Solve(big.board, Kinds(DrawBoard({"X....", ".....", ".....", ".....", "....X"}, LEGEND).board),
                        MergeLookup(TABLE), {}, tiny);
    EXPECT_EQ(gaveUp.Status, SolveStatus::GAVE_UP);
}

// The tutorial's step is carried out and counted even when its block cannot move, so the
// solution takes that swipe first; without the tutorial it would not.
TEST(Solve, TutorialMovesComeFirstAndCountEvenWhenNothingMoves) {
    PictureBoard game = DrawBoard({"r..s"}, LEGEND);
    auto kinds = Kinds(DrawBoard({"S..."}, LEGEND).board);
    const std::vector<TutorialStep> tutorial = {{{{3, 0}}, SD::RIGHT}};
    auto r = Solve(game.board, kinds, MergeLookup(TABLE), tutorial);
    ASSERT_EQ(r.Status, SolveStatus::SOLVED);
    EXPECT_EQ(r.Moves, (std::vector<SolverMove>{{{3, 0}, SD::RIGHT}, {{3, 0}, SD::LEFT}}));
    // A step naming no block leaves the game nothing it would carry out.
    const std::vector<TutorialStep> nowhere = {{{{1, 0}}, SD::LEFT}};
    EXPECT_EQ(Solve(game.board, kinds, MergeLookup(TABLE), nowhere).Status, SolveStatus::UNWINNABLE);
    // A tutorial step that wins ends the search at once.
    const std::vector<TutorialStep> winning = {{{{3, 0}}, SD::LEFT}, {{{0, 0}}, SD::UP}};
    auto quick = Solve(game.board, kinds, MergeLookup(TABLE), winning);
    EXPECT_EQ(quick.Moves, (std::vector<SolverMove>{{{3, 0}, SD::LEFT}}));
}

// An exhaustive search keeps every reachable board exactly once, however far its tables had to
// grow: the count matches a plain search over a std::set that uses the rules directly.
TEST(Solve, SeesEveryReachableBoardOnceThroughTableGrowth) {
    PictureBoard game = DrawBoard({"r..t", "....", "n...", "...a"}, LEGEND);
    const MergeLookup merges(TABLE);
    std::set<ValueBoard::Squares> seen{game.board.Bytes()};
    std::vector<ValueBoard::Squares> queue{game.board.Bytes()};
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const ValueBoard board(game.board.Layout(), queue[head]);
        for (auto block : board.Blocks()) {
            for (SD dir : {SD::LEFT, SD::RIGHT, SD::UP, SD::DOWN}) {
                auto next = Apply(board, block, ResolveSlide(board, block, dir, merges));
                if (next && seen.insert(next->Bytes()).second) queue.push_back(next->Bytes());
            }
        }
    }
    ASSERT_GT(seen.size(), 10'000u) << "enough boards to grow the solver's tables several times";
    const std::vector<std::optional<BlockType>> never(16, BT::MISO_SOUP);
    auto r = Solve(game.board, never, merges);
    EXPECT_EQ(r.Status, SolveStatus::UNWINNABLE);
    EXPECT_EQ(r.StatesSeen, seen.size());
    EXPECT_EQ(r.StatesExplored, seen.size());
}

// The change the solver remembers for a slide is the one Apply makes: every written square with
// its new byte, on every board a search over these pieces reaches.
TEST(Solve, RemembersTheChangeApplyMakes) {
    for (const auto& rows : {std::vector<std::string>{"r..t", "....", "n...", "...a"},
                             std::vector<std::string>{"nn..", "....", "..ll", "s.r."}}) {
        PictureBoard game = DrawBoard(rows, LEGEND);
        const MergeLookup merges(TABLE);
        std::set<ValueBoard::Squares> seen{game.board.Bytes()};
        std::vector<ValueBoard::Squares> queue{game.board.Bytes()};
        for (std::size_t head = 0; head < queue.size() && head < 2000; ++head) {
            const ValueBoard board(game.board.Layout(), queue[head]);
            for (auto block : board.Blocks()) {
                for (SD dir : {SD::LEFT, SD::RIGHT, SD::UP, SD::DOWN}) {
                    const auto slide = ResolveSlide(board, block, dir, merges);
                    const auto next = Apply(board, block, slide);
                    const BoardChange change = ChangeOf(board, block, slide);
                    ASSERT_EQ(change.Applies, next.has_value());
                    if (!next) continue;
                    ValueBoard::Squares changed = board.Bytes();
                    for (const auto& [square, value] : change.Writes) changed[square] = value;
                    ASSERT_EQ(changed, next->Bytes());
                    if (seen.insert(next->Bytes()).second) queue.push_back(next->Bytes());
                }
            }
        }
    }
}

}  // namespace
