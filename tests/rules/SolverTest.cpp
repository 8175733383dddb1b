// The solver: fewest swipes on small boards, the tutorial's forced moves, the ends of a search
// that finds nothing, and agreement with a plain search over the rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "board/rules/BoardKey.h"
#include "board/rules/Explore.h"
#include "board/rules/Solver.h"
#include "board/rules/SolverStore.h"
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

// ---------------------------------------------------------------------------------------------
// The solver and the enumeration of reachable boards against a plain breadth-first search that
// calls the rules directly and keeps whole boards in a std::map: the same boards in the same
// order, the same shortest path, the same counts. The boards cover the store's compact keys
// (holes, two-cell pieces, merges that put a new kind down) and its fallback to whole bytes (a
// board of more blocks than a compact key holds).

namespace plain {

const std::vector<Merge> TABLE_WITH_VERTICAL = [] {
    std::vector<Merge> t = TABLE;
    t.push_back({{BT::NIGIRI_RICE_VERTICAL, BT::NIGIRI_SALMON_VERTICAL}, BT::NIGIRI_WITH_SALMON_VERTICAL});
    return t;
}();

const std::map<char, BlockType> LEGEND_WITH_VERTICAL = [] {
    std::map<char, BlockType> l = LEGEND;
    l['v'] = BT::NIGIRI_RICE_VERTICAL;
    l['w'] = BT::NIGIRI_SALMON_VERTICAL;
    return l;
}();

struct Search {
    SolveStatus Status = SolveStatus::UNWINNABLE;
    std::vector<SolverMove> Moves;
    std::size_t Explored = 0;
    std::vector<ValueBoard::Squares> Order;  // every board found, in the order found
    std::vector<std::vector<ReachableGraph::Edge>> Edges;  // by board, for an exhaustive search
};

// Breadth first from `start`; stops at the first new board that serves `target` (when given)
// or after `maxBoards`.
Search PlainSearch(const ValueBoard& start, const MergeLookup& merges, const std::vector<std::optional<BlockType>>* target,
           std::size_t maxBoards) {
    const BoardLayout& layout = start.Layout();
    const auto ranked = TilesByRank(start);
    const std::span<const uint8_t> byRank(ranked.begin(), ranked.size());
    Search s;
    std::map<ValueBoard::Squares, uint32_t> index{{start.Bytes(), 0}};
    std::vector<std::pair<uint32_t, SolverMove>> parent{{0, {}}};
    s.Order.push_back(start.Bytes());
    for (uint32_t head = 0; head < s.Order.size() && s.Order.size() < maxBoards; ++head) {
        const ValueBoard board(layout, s.Order[head]);
        ++s.Explored;
        s.Edges.emplace_back();
        for (auto block : board.Blocks()) {
            for (SD dir : {SD::LEFT, SD::RIGHT, SD::UP, SD::DOWN}) {
                const auto slide = ResolveSlide(board, block, dir, merges);
                if (slide.Outcome == SlideOutcome::NOTHING_MOVED) continue;
                const auto next = Apply(board, block, slide);
                if (!next) continue;
                auto [at, added] = index.try_emplace(next->Bytes(), static_cast<uint32_t>(s.Order.size()));
                s.Edges.back().push_back({at->second, block, dir});
                if (!added) continue;
                s.Order.push_back(next->Bytes());
                parent.push_back({head, {layout.Position(block), dir}});
                if (target && MatchesByRank(*next, byRank, *target)) {
                    s.Status = SolveStatus::SOLVED;
                    for (uint32_t n = at->second; n != 0; n = parent[n].first) s.Moves.push_back(parent[n].second);
                    std::reverse(s.Moves.begin(), s.Moves.end());
                    return s;
                }
            }
        }
    }
    return s;
}

struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::size_t words;  // the words a board takes in the solver's set: 1 or 2 as a compact key, 8 as its bytes
    std::map<BlockType, std::vector<CellOffset>> shapes = {};  // in place of the standard ones
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class AgreesWithPlainSearch : public ::testing::TestWithParam<Case> {};

TEST_P(AgreesWithPlainSearch, SameBoardsPathsAndCounts) {
    const Case& c = GetParam();
    PictureBoard game = DrawBoard(c.rows, LEGEND_WITH_VERTICAL, {}, c.shapes);
    const SolverDetail::PackedKeys packed(game.board.Layout(), game.board.Bytes());
    ASSERT_EQ(packed.Fits(game.board.Bytes()) ? packed.SlotWords() : SolverDetail::RawKeys::SlotWords(), c.words);
    const MergeLookup merges(TABLE_WITH_VERTICAL);
    constexpr std::size_t MAX_BOARDS = 60'000;

    // Every board reachable, with the swipes between them.
    const Search all = PlainSearch(game.board, merges, nullptr, MAX_BOARDS);
    ASSERT_GT(all.Order.size(), 500u) << "enough boards to grow the store's tables";
    const ReachableGraph graph = ExploreReachable(game.board, merges, MAX_BOARDS);
    ASSERT_EQ(graph.Boards, all.Order);
    for (std::size_t i = 0; i < all.Edges.size(); ++i) {
        ASSERT_EQ(graph.EdgeStart[i + 1] - graph.EdgeStart[i], all.Edges[i].size()) << "board " << i;
        for (std::size_t e = 0; e < all.Edges[i].size(); ++e) {
            const auto& got = graph.Edges[graph.EdgeStart[i] + e];
            EXPECT_EQ(got.Child, all.Edges[i][e].Child);
            EXPECT_EQ(got.Block, all.Edges[i][e].Block);
            EXPECT_EQ(got.Direction, all.Edges[i][e].Direction);
        }
    }

    // The orders of boards found late, early and midway: the same shortest path to each.
    for (std::size_t pick : {all.Order.size() - 1, all.Order.size() / 2, std::size_t{7}}) {
        const auto target = Kinds(ValueBoard(game.board.Layout(), all.Order[pick]));
        const Search plain = PlainSearch(game.board, merges, &target, SIZE_MAX);
        const SolveResult solved = Solve(game.board, target, merges);
        ASSERT_EQ(solved.Status, plain.Status) << "board " << pick;
        EXPECT_EQ(solved.Moves, plain.Moves) << "board " << pick;
        EXPECT_EQ(solved.StatesExplored, plain.Explored) << "board " << pick;
        EXPECT_EQ(solved.StatesSeen, plain.Order.size()) << "board " << pick;

        // Searched a few boards at a time, as a frame loop without worker threads does.
        SolveInSlices sliced(game.board, target, merges);
        std::size_t slices = 0;
        while (!sliced.Step(97)) ++slices;
        EXPECT_EQ(sliced.Result().Moves, solved.Moves);
        EXPECT_EQ(sliced.Result().StatesExplored, solved.StatesExplored);
        EXPECT_GE(slices + 1, solved.StatesExplored / 97);
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, AgreesWithPlainSearch, ::testing::Values(
    Case{"FourCorners", {"r..t", "....", "n...", "...a"}, 1},
    Case{"HolesAndTwoCellPieces", {"r.#.w", "..v.w", "m.v..", "..ll.", "nn..a"}, 1},
    Case{"SquaresAndKindsOverOneWord", {"r.#.w", "..v.w", "m.v.t", "..ll.", "nn..a"}, 2},
    Case{"MoreBlocksThanACompactKeyHolds", {"rsta", "s.rt", "a.s.", "trar"}, 8},
    // Rows as wide as the board's greatest side: a piece leaving a row's end must not come back
    // at the next row's start.
    Case{"EightWideRows", {"r......t", "nn#...ll", "s.....#a"}, 1},
    Case{"EightByEightTopAndBottom", {"t......r", "........", "...#....", "........", "v.......", "v...ll..", "........", "s......a"}, 2},
    // Pieces whose cells lie on both sides of their anchor and bend round a corner: a slide stops
    // when any cell would leave the grid or meet another block, and may still merge through another.
    Case{"BentPiecesAroundTheirAnchor", {".nn..", "..n.s", "r...l", "#..ll", "....t"}, 1,
         {{BT::NIGIRI_RICE_HORIZONTAL, {{0, 0}, {-1, 0}, {0, -1}}},
          {BT::NIGIRI_SALMON_HORIZONTAL, {{0, 0}, {0, 1}, {-1, 0}}},
          {BT::NIGIRI_WITH_SALMON_HORIZONTAL, {{0, 0}, {1, 0}}}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace plain

namespace crowded {

// Keys that are plain numbers, with hashes made to crowd: every key homed on one slot (the
// table's first, one midway, the last) and many sharing a hash. The store must still keep each
// key once and find it again, however long the runs of slots grow.
struct CrowdedKeys {
    using Key = uint64_t;
    static constexpr std::size_t SLOT_WORDS_MAX = 2;
    uint64_t (*HashOf)(uint64_t);
    std::size_t SlotWords() const { return 2; }
    void ToWords(const Key& key, uint64_t* words) const {
        words[0] = key;
        words[1] = ~key;
    }
    Key FromWords(const uint64_t* words) const { return words[0]; }
    uint64_t Hash(const Key& key) const { return HashOf(key); }
    void ToSlot(const Key& key, uint64_t hash, uint64_t* slot) const {
        slot[0] = hash;
        slot[1] = key;
    }
};

struct Crowd {
    const char* name;
    uint64_t (*hash)(uint64_t);
};

void PrintTo(const Crowd& c, std::ostream* os) { *os << c.name; }

class StoreWithCrowdedHashes : public ::testing::TestWithParam<Crowd> {};

TEST_P(StoreWithCrowdedHashes, KeepsEveryKeyOnceAndFindsItAgain) {
    const CrowdedKeys keys{GetParam().hash};
    constexpr uint64_t KEYS = 3000;
    SolverDetail::StateStore<CrowdedKeys> store(keys);
    SolverDetail::StateStore<CrowdedKeys> ids(keys, true);
    for (uint64_t k = 0; k < KEYS; ++k) {
        ASSERT_EQ(store.AddIfNew(k, keys.Hash(k), 0, 0, SD::LEFT), k) << "key " << k;
        bool added = false;
        ASSERT_EQ(ids.FindOrAdd(k, keys.Hash(k), 0, 0, SD::LEFT, added), k) << "key " << k;
        ASSERT_TRUE(added);
    }
    for (uint64_t k = 0; k < KEYS; ++k) {
        EXPECT_EQ(store.AddIfNew(k, keys.Hash(k), 0, 0, SD::LEFT), SolverDetail::NONE) << "key " << k;
        bool added = true;
        EXPECT_EQ(ids.FindOrAdd(k, keys.Hash(k), 0, 0, SD::LEFT, added), k) << "key " << k;
        EXPECT_FALSE(added);
        EXPECT_EQ(store.KeyOf(static_cast<uint32_t>(k)), k);
    }
    EXPECT_EQ(store.Size(), KEYS);
    EXPECT_EQ(ids.Size(), KEYS);
}

INSTANTIATE_TEST_SUITE_P(Hashes, StoreWithCrowdedHashes, ::testing::Values(
    Crowd{"OneHashForAllOnTheFirstHome", [](uint64_t) { return uint64_t{1}; }},
    Crowd{"SevenHashesOnOneHomeMidway", [](uint64_t k) { return uint64_t{1} << 63 | (k % 7 + 1); }},
    Crowd{"ThreeHashesOnTheLastHome", [](uint64_t k) { return ~uint64_t{0} - k % 3; }},
    Crowd{"FiftyHashesSpread", [](uint64_t k) { return SolverDetail::Mix(k % 50 + 1); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace crowded
