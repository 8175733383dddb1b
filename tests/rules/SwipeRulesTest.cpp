// The swipe rules: slides, merges, the merge rule, picking, the win check and the tutorial match.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>

#include "board/rules/SwipeRules.h"
#include "board/rules/ValueBoard.h"
#include "tests/rules/BoardPicture.h"
#include "tests/rules/ListBoard.h"

namespace {

using BT = BlockType;

// Checks the rules by drawing small boards as rows of letters, swiping a block and comparing the
// board that results, again as letters. Each swipe takes two steps: ResolveSlide works out how far
// the block gets and what it merges with, then Apply turns that answer into a new board. Picking
// and the win check run on ListBoard, which allows free float positions and any tile order, and
// which has to be refreshed after blocks are added. The last test plays random swipes on a
// ListBoard and a ValueBoard side by side, so that the two kinds of board check each other.
const std::map<char, BlockType> SWIPE_LEGEND = {
    {'r', BT::HOSSOMAKI_RICE},          {'s', BT::HOSSOMAKI_SALMON},
    {'t', BT::HOSSOMAKI_TUNA},          {'w', BT::HOSSOMAKI_WITH_SALMON},
    {'m', BT::MISO_SOUP},               {'H', BT::NIGIRI_RICE_HORIZONTAL},
    {'S', BT::NIGIRI_SALMON_HORIZONTAL}, {'X', BT::NIGIRI_WITH_SALMON_HORIZONTAL},
    {'V', BT::NIGIRI_RICE_VERTICAL},    {'W', BT::NIGIRI_SALMON_VERTICAL},
    {'Y', BT::NIGIRI_WITH_SALMON_VERTICAL},
};

// Tuna and miso soup appear in no rule here, so the slide cases can use them as plain obstacles.
// Horizontal and vertical nigiri have separate rules and never merge with each other.
const std::vector<Merge> SWIPE_TABLE = {
    {{BT::HOSSOMAKI_RICE, BT::HOSSOMAKI_SALMON}, BT::HOSSOMAKI_WITH_SALMON},
    {{BT::NIGIRI_RICE_HORIZONTAL, BT::NIGIRI_SALMON_HORIZONTAL}, BT::NIGIRI_WITH_SALMON_HORIZONTAL},
    {{BT::NIGIRI_RICE_VERTICAL, BT::NIGIRI_SALMON_VERTICAL}, BT::NIGIRI_WITH_SALMON_VERTICAL},
};

// Draws a board in the form the cases are typed in. z grows upwards, so the loop runs from the
// highest z down to put the top row first. Every cell of a block gets its letter, so a horizontal
// rice nigiri reads HH, and the picture alone does not show which cell is the anchor.
std::string Picture(const ValueBoard& b) {
    // The legend turned round, from kind to letter. This works because no kind has two letters;
    // with a second letter for a kind, only the last one in map order would be drawn.
    std::map<BlockType, char> names;
    for (auto [c, k] : SWIPE_LEGEND) names[k] = c;
    const BoardLayout& l = b.Layout();
    std::string out;
    for (int z = l.Height() - 1; z >= 0; --z) {
        for (int x = 0; x < l.Width(); ++x) {
            auto s = static_cast<uint8_t>(l.SquareAt(x, z));
            // Holes have to be sorted out first, since only a square with a tile can be asked for
            // its kind. A kind without a letter prints as '?', so it shows up in the failure
            // message instead of passing for an empty tile.
            if (!l.HasTile(s)) out += '#';
            else if (auto k = KindOnTile(b, s)) out += names.count(*k) ? names[*k] : '?';
            else out += '.';
        }
        out += '\n';
    }
    return out;
}

// Ends every row with a newline, the last one included, exactly as Picture does; otherwise equal
// boards would compare unequal.
std::string Join(const std::vector<std::string>& rows) {
    std::string out;
    for (const auto& r : rows) out += r + '\n';
    return out;
}

// One swipe and what it should lead to. Rows are typed top first while z counts from the bottom,
// so in {"r", ".", "t"} the rice stands at {0, 2}.
struct SlideCase {
    const char* name;
    std::vector<std::string> before;
    GridSquare block;  // the anchor of the swiped block
    SwipeDirection direction;
    SlideOutcome outcome;
    // Kept apart from the outcome because MOVED covers both endings: "r..s" swiped left from the
    // salmon is MOVED and still merges, while MERGED_AT_ONCE is for a merge without a step before
    // it.
    bool merges;
    std::vector<std::string> after;
};

class SlideTest : public ::testing::TestWithParam<SlideCase> {};

TEST_P(SlideTest, ResolvesAndApplies) {
    const SlideCase& c = GetParam();
    PictureBoard p = DrawBoard(c.before, SWIPE_LEGEND);
    auto block = static_cast<uint8_t>(p.layout->SquareAt(c.block.x, c.block.z));
    // On the value board a block goes by the square of its anchor. A case naming the other cell of
    // a two-cell block would hand ResolveSlide a wrong block, so the test stops here.
    ASSERT_EQ(p.board.BlockOf(block), block) << "the case names a block by its anchor";
    MergeLookup merges(SWIPE_TABLE);
    auto slide = ResolveSlide(p.board, block, c.direction, merges);
    EXPECT_EQ(slide.Outcome, c.outcome);
    EXPECT_EQ(slide.Merge.has_value(), c.merges);
    auto next = Apply(p.board, block, slide);
    // Apply has to return a board even when nothing moved; such cases expect the picture they
    // started with.
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(Picture(*next), Join(c.after));
}

using SD = SwipeDirection;
using SO = SlideOutcome;

// A merged block takes the place of the block that was hit, not of the one that slid. In "SS..HH"
// the salmon starts on 0 and 1, slides to 2 and 3, meets the rice on 4 and leaves XX on 4 and 5.
// In "HH.." the first step puts the left cell on tile 1, which the block itself still covers, so
// its own tiles must count as free.
INSTANTIATE_TEST_SUITE_P(Rules, SlideTest, ::testing::Values(
    // One-cell blocks.
    SlideCase{"LeftToTheEdge", {"...r"}, {3, 0}, SD::LEFT, SO::MOVED, false, {"r..."}},
    SlideCase{"LeftAtTheEdge", {"r..."}, {0, 0}, SD::LEFT, SO::NOTHING_MOVED, false, {"r..."}},
    SlideCase{"RightStopsAtBlockWithoutRule", {"r..m"}, {0, 0}, SD::RIGHT, SO::MOVED, false, {"..rm"}},
    SlideCase{"RightStopsAtHole", {"r.#."}, {0, 0}, SD::RIGHT, SO::MOVED, false, {".r#."}},
    SlideCase{"UpToTheTop", {".", ".", "r"}, {0, 0}, SD::UP, SO::MOVED, false, {"r", ".", "."}},
    SlideCase{"DownStopsAtTuna", {"r", ".", "t"}, {0, 2}, SD::DOWN, SO::MOVED, false, {".", "r", "t"}},
    SlideCase{"SameKindNeverMerges", {"r.r"}, {0, 0}, SD::RIGHT, SO::MOVED, false, {".rr"}},
    // Merges.
    SlideCase{"MergesAtOnce", {"rs.."}, {1, 0}, SD::LEFT, SO::MERGED_AT_ONCE, true, {"w..."}},
    SlideCase{"SlidesThenMerges", {"r..s"}, {3, 0}, SD::LEFT, SO::MOVED, true, {"w..."}},
    SlideCase{"MergeResultStandsWhereTheOtherStood", {"s..r"}, {0, 0}, SD::RIGHT, SO::MOVED, true, {"...w"}},
    SlideCase{"MisoSoupMergesWithNothing", {"m.r"}, {2, 0}, SD::LEFT, SO::MOVED, false, {"mr."}},
    // Horizontal two-cell blocks: both cells must find a free tile or the block's own.
    SlideCase{"HorizontalRight", {"HH.."}, {0, 0}, SD::RIGHT, SO::MOVED, false, {"..HH"}},
    SlideCase{"HorizontalLeftStopsAtMiso", {"m..HH"}, {3, 0}, SD::LEFT, SO::MOVED, false, {"mHH.."}},
    SlideCase{"HorizontalUpNeedsBothCellsFree", {".m", "..", "HH"}, {0, 0}, SD::UP, SO::MOVED, false, {".m", "HH", ".."}},
    SlideCase{"HorizontalDownBlockedByHole", {"HH", ".#"}, {0, 1}, SD::DOWN, SO::NOTHING_MOVED, false, {"HH", ".#"}},
    SlideCase{"HorizontalMergesWithNigiri", {"SS..HH"}, {0, 0}, SD::RIGHT, SO::MOVED, true, {"....XX"}},
    // Vertical two-cell blocks.
    SlideCase{"VerticalUp", {".", ".", "V", "V"}, {0, 0}, SD::UP, SO::MOVED, false, {"V", "V", ".", "."}},
    SlideCase{"VerticalDownStopsAtRice", {"V", "V", ".", "r"}, {0, 2}, SD::DOWN, SO::MOVED, false, {".", "V", "V", "r"}},
    SlideCase{"VerticalRight", {"V..", "V.."}, {0, 0}, SD::RIGHT, SO::MOVED, false, {"..V", "..V"}},
    SlideCase{"VerticalLeftOneCellBlocked", {".V", "mV"}, {1, 0}, SD::LEFT, SO::NOTHING_MOVED, false, {".V", "mV"}},
    // The lower cell faces a mergeable block, the upper one a block without a rule: merge at once.
    SlideCase{"VerticalLowerCellMergesAtOnce", {"mV", "WV", "W."}, {1, 1}, SD::LEFT, SO::MERGED_AT_ONCE, true, {"m.", "Y.", "Y."}}),
    [](const auto& info) { return std::string(info.param.name); });

// A rule must name exactly two kinds and they must differ. The three-kind rule contains both kinds
// of the pair and still fails, as does rice with rice even for a rule that names rice twice.
TEST(MergeRule, MatchesOnlyTwoDifferentNamedKinds) {
    struct Case { std::vector<BT> blocks; BT other; BT sliding; bool matches; };
    const Case cases[] = {
        {{BT::HOSSOMAKI_RICE, BT::HOSSOMAKI_SALMON}, BT::HOSSOMAKI_RICE, BT::HOSSOMAKI_SALMON, true},
        {{BT::HOSSOMAKI_RICE, BT::HOSSOMAKI_SALMON}, BT::HOSSOMAKI_SALMON, BT::HOSSOMAKI_RICE, true},
        {{BT::HOSSOMAKI_RICE, BT::HOSSOMAKI_RICE}, BT::HOSSOMAKI_RICE, BT::HOSSOMAKI_RICE, false},
        {{BT::HOSSOMAKI_RICE, BT::HOSSOMAKI_SALMON, BT::HOSSOMAKI_TUNA}, BT::HOSSOMAKI_RICE, BT::HOSSOMAKI_SALMON, false},
        {{BT::HOSSOMAKI_RICE}, BT::HOSSOMAKI_RICE, BT::HOSSOMAKI_RICE, false},
        {{BT::HOSSOMAKI_RICE, BT::HOSSOMAKI_SALMON}, BT::HOSSOMAKI_RICE, BT::HOSSOMAKI_TUNA, false},
        {{BT::HOSSOMAKI_RICE, BT::HOSSOMAKI_RICE}, BT::HOSSOMAKI_RICE, BT::HOSSOMAKI_SALMON, false},
        {{}, BT::HOSSOMAKI_RICE, BT::HOSSOMAKI_SALMON, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RuleMatches({c.blocks, BT::MISO_SOUP}, c.other, c.sliding), c.matches)
            << "rule of " << c.blocks.size() << " kinds, pair " << static_cast<int>(c.other) << "/" << static_cast<int>(c.sliding);
    }
}

// The last two rules name the same pair in opposite order but give different results, so the
// result tells which rule was used.
TEST(MergeRule, FirstMatchingRuleWinsInEitherOrder) {
    const std::vector<Merge> table = {
        {{BT::HOSSOMAKI_TUNA, BT::HOSSOMAKI_AVOCADO}, BT::HOSSOMAKI_TUNA_AVOCADO},
        {{BT::HOSSOMAKI_SALMON, BT::HOSSOMAKI_RICE}, BT::HOSSOMAKI_WITH_SALMON},
        {{BT::HOSSOMAKI_RICE, BT::HOSSOMAKI_SALMON}, BT::MISO_SOUP},
    };
    MergeLookup lookup(table);
    EXPECT_EQ(lookup.Find(BT::HOSSOMAKI_RICE, BT::HOSSOMAKI_SALMON), BT::HOSSOMAKI_WITH_SALMON);
    EXPECT_EQ(lookup.Find(BT::HOSSOMAKI_SALMON, BT::HOSSOMAKI_RICE), BT::HOSSOMAKI_WITH_SALMON);
    // Compares addresses: the function returns a pointer into the caller's table, so the table has
    // to outlive it.
    EXPECT_EQ(FirstMatchingRule(table, BT::HOSSOMAKI_RICE, BT::HOSSOMAKI_SALMON), &table[1]);
    EXPECT_FALSE(lookup.Find(BT::HOSSOMAKI_RICE, BT::HOSSOMAKI_TUNA).has_value());
    EXPECT_FALSE(MergeLookup().Find(BT::HOSSOMAKI_RICE, BT::HOSSOMAKI_SALMON).has_value());
    // A kind number that no rule mentions must give an empty answer, just like a known pair
    // without a rule.
    EXPECT_FALSE(lookup.Find(static_cast<BT>(99), BT::HOSSOMAKI_RICE).has_value());
}

TEST(MergeRule, FirstMatchingRuleDecidesTheSlide) {
    PictureBoard p = DrawBoard({"rs"}, SWIPE_LEGEND);
    const std::vector<Merge> table = {
        {{BT::HOSSOMAKI_SALMON, BT::HOSSOMAKI_RICE}, BT::MISO_SOUP},
        {{BT::HOSSOMAKI_RICE, BT::HOSSOMAKI_SALMON}, BT::HOSSOMAKI_WITH_SALMON},
    };
    // Square 1 is the salmon. The rice stands on square 0, which on the value board is both its
    // tile and its name as a block, hence the two zeros below.
    auto slide = ResolveSlide(p.board, uint8_t{1}, SD::LEFT, MergeLookup(table));
    ASSERT_TRUE(slide.Merge.has_value());
    EXPECT_EQ(slide.Merge->Result, BT::MISO_SOUP);
    EXPECT_EQ(slide.Merge->PossibleTile, 0);
    EXPECT_EQ(slide.Merge->Other, 0);
}

// A single cell at the origin, touched at offsets around it.
TEST(PickCell, TouchAreaLimitIsInclusive) {
    ListBoard b;
    b.AddTiles(1, 1);
    b.AddBlock(BT::HOSSOMAKI_RICE, 0, 0, StandardBlockShapes()[0]);
    b.Refresh();
    struct Case { BoardPoint touch; bool takes; };
    // The limit holds for each axis by itself, not for the straight distance: a touch at (0.95,
    // 0.95) is about 1.34 away and still takes the cell, while 0.96 on one axis alone is too far.
    const Case cases[] = {
        {{0.95f, 0.95f}, true}, {{-0.95f, -0.95f}, true}, {{0.96f, 0}, false},
        {{0, 0.96f}, false},    {{-0.96f, 0.5f}, false},  {{0.5f, -0.96f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PickCell(b, c.touch, 0.95f).has_value(), c.takes) << c.touch.x << "," << c.touch.z;
    }
}

TEST(PickCell, LaterCellWinsATie) {
    // The touch lies halfway between the two cells. Running it with the sides swapped shows that
    // the order of adding decides, not left or right.
    for (bool leftFirst : {true, false}) {
        ListBoard b;
        b.AddTiles(2, 1);
        const BlockShape one = StandardBlockShapes()[0];
        int first = b.AddBlock(BT::HOSSOMAKI_RICE, leftFirst ? 0.f : 1.f, 0, one);
        int second = b.AddBlock(BT::HOSSOMAKI_SALMON, leftFirst ? 1.f : 0.f, 0, one);
        b.Refresh();
        auto cell = PickCell(b, {0.5f, 0});
        ASSERT_TRUE(cell.has_value());
        EXPECT_EQ(b.BlockOf(*cell), second) << "not " << first;
    }
}

// The nearest cell decides alone: another cell within the limit does not stand in for it.
TEST(PickCell, NearestCellOutsideTheLimitTakesNothing) {
    ListBoard b;
    b.AddTile(0.9f, 0.9f);
    b.AddTile(0, 0);
    const BlockShape one = StandardBlockShapes()[0];
    b.AddBlock(BT::HOSSOMAKI_SALMON, 0.9f, 0.9f, one);
    b.AddBlock(BT::HOSSOMAKI_RICE, 0, 0, one);
    b.Refresh();
    // The touch is 0.96 from the rice along z, and 0.9 and 0.06 from the salmon. Summed over both
    // axes each comes to 0.96, a tie that goes to the rice because it was added later. Swapping
    // the two AddBlock calls would change what is tested.
    EXPECT_FALSE(PickCell(b, {0, 0.96f}).has_value());
    ListBoard none;
    none.AddTiles(1, 1);
    EXPECT_FALSE(PickCell(none, {0, 0}).has_value());
}

// Win-check boards as lists, so tile order and board offsets are free.
struct WinBoard {
    ListBoard board;
    // Gives every listed kind a one-cell block, whatever its usual shape, so a horizontal nigiri
    // can fill a single square. Refresh comes last, once all tiles and blocks are in.
    WinBoard(BoardPoint origin, std::vector<GridSquare> tiles, std::vector<std::pair<BT, GridSquare>> cells) : board(origin) {
        for (auto t : tiles) board.AddTile(static_cast<float>(t.x), static_cast<float>(t.z));
        BlockShape one;
        one.Cells.push_back({0, 0});
        for (auto [k, s] : cells) board.AddBlock(k, static_cast<float>(s.x), static_cast<float>(s.z), one);
        board.Refresh();
    }
};

TEST(CheckWin, ComparesKindsByRank) {
    const BT R = BT::HOSSOMAKI_RICE;
    const BT H = BT::NIGIRI_RICE_HORIZONTAL;
    const std::vector<GridSquare> square2 = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const std::vector<GridSquare> scrambled = {{1, 1}, {0, 0}, {1, 0}, {0, 1}};
    struct Case {
        const char* name;
        std::vector<GridSquare> gameTiles;
        std::vector<std::pair<BT, GridSquare>> game;
        std::vector<GridSquare> targetTiles;
        std::vector<std::pair<BT, GridSquare>> target;
        bool wins;
    };
    // Tiles are paired by rank, not by position. With three game tiles and two target tiles only
    // ranks 0 and 1 are compared, so rice on rank 2 does no harm; the other way round, a target
    // rank without a game tile rules out a win even on empty boards.
    const Case cases[] = {
        {"both empty", square2, {}, square2, {}, true},
        {"rice against empty", square2, {}, square2, {{R, {0, 0}}}, false},
        {"empty against rice", square2, {{R, {0, 0}}}, square2, {}, false},
        {"kinds differ", square2, {{R, {1, 0}}}, square2, {{BT::HOSSOMAKI_SALMON, {1, 0}}}, false},
        {"target tiles in another order", square2, {{R, {1, 0}}}, scrambled, {{R, {1, 0}}}, true},
        {"extra game tiles are not compared", {{0, 0}, {1, 0}, {2, 0}}, {{R, {2, 0}}}, {{0, 0}, {1, 0}}, {}, true},
        {"fewer game tiles never win", {{0, 0}}, {}, {{0, 0}, {1, 0}}, {}, false},
        // Ranks go by x first: the game's (0,1) and the target's (1,0) are both rank 1.
        {"ranked by x then z", {{0, 0}, {0, 1}, {1, 0}}, {{R, {0, 1}}}, {{0, 0}, {1, 0}, {1, 1}}, {{R, {1, 0}}}, true},
        // Any block of the kind counts, whatever its shape: two one-cell pieces match a two-cell one.
        {"two-cell target matched by kind", {{0, 0}, {1, 0}}, {{H, {0, 0}}, {H, {1, 0}}}, {{0, 0}, {1, 0}}, {}, true},
    };
    for (const Case& c : cases) {
        WinBoard game({0, 0}, c.gameTiles, c.game);
        // The target stands 8 further along z than the game, so a check that compared positions
        // directly would fail.
        WinBoard target({0, 8}, c.targetTiles, c.target);
        // WinBoard makes one-cell blocks only, so the real two-cell target is added here. The case
        // is found by its name: renaming it in the list alone would leave the target empty and the
        // case failing.
        if (std::string(c.name) == "two-cell target matched by kind") {
            target.board.AddBlock(H, 0, 0, StandardBlockShapes()[static_cast<size_t>(H)]);
            target.board.Refresh();
        }
        EXPECT_EQ(CheckWin(game.board, target.board), c.wins) << c.name;
    }
}

TEST(Tutorial, AllowsOnlyTheStepsDirectionAndExactBlockPosition) {
    // A step may list several positions, and a block on any one of them will do.
    TutorialStep step{{{1, 2}, {3, 0}}, SD::LEFT};
    EXPECT_TRUE(TutorialAllows(step, {1, 2}, SD::LEFT));
    EXPECT_TRUE(TutorialAllows(step, {3, 0}, SD::LEFT));
    EXPECT_FALSE(TutorialAllows(step, {1, 2}, SD::UP));
    // Positions are compared exactly, with no tolerance: a difference of 0.00001 already refuses
    // the swipe.
    EXPECT_FALSE(TutorialAllows(step, {1, 2.00001f}, SD::LEFT));
    EXPECT_FALSE(TutorialAllows(step, {2, 1}, SD::LEFT));
    // The step index must be below the number of steps, so with two steps index 1 is the last, and
    // an empty tutorial has none.
    EXPECT_TRUE(IsTutorialStep(1, 2));
    EXPECT_FALSE(IsTutorialStep(2, 2));
    EXPECT_FALSE(IsTutorialStep(0, 0));
}

// Random boards played through the list board (the grid's way: float positions, scanned tile
// lookups, MergeBlocks and Refresh) and the value board must agree swipe by swipe.
TEST(ValueBoard, AgreesWithTheListBoardOnRandomPlay) {
    const BT kinds[] = {BT::HOSSOMAKI_RICE, BT::HOSSOMAKI_SALMON, BT::MISO_SOUP, BT::NIGIRI_RICE_HORIZONTAL,
                        BT::NIGIRI_SALMON_HORIZONTAL, BT::NIGIRI_RICE_VERTICAL, BT::NIGIRI_SALMON_VERTICAL};
    const BlockShapes shapes = StandardBlockShapes();
    const MergeLookup merges(SWIPE_TABLE);
    // The seed fixes the board and the swipes, and a failure prints it along with the moves so
    // far, so a broken game can be played again.
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 rng(seed);
        const int w = 3 + static_cast<int>(rng() % 4), h = 3 + static_cast<int>(rng() % 4);
        std::vector<GridSquare> tiles;
        for (int z = 0; z < h; ++z)
            for (int x = 0; x < w; ++x)
                if (rng() % 8 != 0) tiles.push_back({x, z});
        // Shuffled so that the order of the tiles differs from the order of the squares; an answer
        // that leans on tile order then shows up as a disagreement.
        std::shuffle(tiles.begin(), tiles.end(), rng);
        BoardLayout layout(w, h, {0, 0}, tiles, shapes);
        ValueBoard value(layout);
        ListBoard list;
        for (auto t : tiles) list.AddTile(static_cast<float>(t.x), static_cast<float>(t.z));
        for (int i = 0; i < 12; ++i) {
            BT k = kinds[rng() % std::size(kinds)];
            int x = static_cast<int>(rng() % static_cast<unsigned>(w)), z = static_cast<int>(rng() % static_cast<unsigned>(h));
            // The value board decides whether a piece fits, and only pieces it accepts go on the
            // list board. Both therefore start with the same blocks, often fewer than twelve.
            if (value.Place(k, x, z)) list.AddBlock(k, static_cast<float>(x), static_cast<float>(z), shapes[static_cast<size_t>(k)]);
        }
        list.Refresh();
        std::ostringstream moves;
        for (int move = 0; move < 30; ++move) {
            // Gathered anew before every swipe, because a block used up by a merge keeps its
            // record and is only marked as no longer alive.
            std::vector<int> alive;
            for (int b = 0; b < static_cast<int>(list.BlockRecords().size()); ++b)
                if (list.BlockRecords()[static_cast<size_t>(b)].alive) alive.push_back(b);
            if (alive.empty()) break;
            int lb = alive[rng() % alive.size()];
            auto dir = static_cast<SwipeDirection>(rng() % 4);
            // Read before Carry moves the block. The position is the one link between the two
            // names of a block: its record index on the list board and its anchor square on the
            // value board.
            BoardPoint at = list.BlockPosition(lb);
            auto vb = static_cast<uint8_t>(layout.SquareAt(static_cast<int>(at.x), static_cast<int>(at.z)));
            moves << " (" << at.x << "," << at.z << " " << SwipeDirectionName(dir) << ")";
            auto ls = ResolveSlide(list, lb, dir, merges);
            auto vs = ResolveSlide(value, vb, dir, merges);
            ASSERT_EQ(ls.Outcome, vs.Outcome) << "seed " << seed << moves.str();
            // Carry changes the list board in place, while Apply returns a new value board. Both
            // slides are resolved before this point, so each sees the board as it was before the
            // swipe.
            list.Carry(lb, ls, shapes);
            auto next = Apply(value, vb, vs);
            ASSERT_TRUE(next.has_value()) << "seed " << seed << moves.str();
            value = *next;
            for (auto t : tiles) {
                auto vt = static_cast<uint8_t>(layout.SquareAt(t.x, t.z));
                // Looks the tile up by its position rather than assuming an index. The search ends
                // because every one of these tiles was added to the list board.
                int lt = 0;
                while (list.TilePosition(lt) != BoardPoint{static_cast<float>(t.x), static_cast<float>(t.z)}) ++lt;
                ASSERT_EQ(KindOnTile(list, lt), KindOnTile(value, vt)) << "seed " << seed << moves.str();
            }
            // The alive list dates from before the swipe, and a merge turns two blocks into one.
            // The count catches what kinds per tile cannot, such as one HH block against two
            // blocks of that kind side by side.
            ASSERT_EQ(value.Blocks().size(), alive.size() - (ls.Merge ? 1u : 0u)) << "seed " << seed << moves.str();
        }
    }
}

}  // namespace
