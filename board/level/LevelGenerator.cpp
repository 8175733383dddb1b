// Drawing candidates from a recipe, measuring them over their graph of reachable boards, and
// writing the accepted ones as level files.
#include "board/level/LevelGenerator.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "board/level/JsonFile.h"
#include "board/level/LevelCheck.h"
#include "board/level/LevelFile.h"
#include "board/rules/Explore.h"
#include "board/rules/Solver.h"

namespace {

using Squares = ValueBoard::Squares;

// Lies outside the range of real distances, which start at 0, so MeasureGraph can test `Par <= 0`
// to catch an unreachable order and one already served at the start together.
constexpr int NO_PATH = -1;

// The order as bytes: for each square of the game board, the kind field (kind + 1, 0 for
// empty) the target wants there. Tiles correspond by rank, as the win check compares them.
struct Order {
    // A Want of 0 asks for an empty square, and it is also the default, so a square counts only
    // where Ranked is true. Squares that no target rank reaches are ignored.
    std::array<uint8_t, VALUE_BOARD_MAX_SQUARES> Want{};
    std::array<bool, VALUE_BOARD_MAX_SQUARES> Ranked{};
    bool Possible = true;

    // Pairs the i-th ranked tile of the game board with the i-th target kind. A target with more
    // tiles than the game board can't be served at all, which Possible records; the loop then
    // still stops at the shorter list.
    Order(const ValueBoard& game, std::span<const std::optional<BlockType>> targetKinds) {
        const auto ranked = TilesByRank(game);
        Possible = ranked.size() >= targetKinds.size();
        for (std::size_t i = 0; i < targetKinds.size() && i < ranked.size(); ++i) {
            // The shift by one keeps 0 free for "empty": a kind whose enum value is 4 is wanted as
            // 5, and a tile with no target kind as 0.
            Want[ranked[i]] = targetKinds[i] ? static_cast<uint8_t>(static_cast<int>(*targetKinds[i]) + 1) : uint8_t{0};
            Ranked[ranked[i]] = true;
        }
    }
    bool Served(const Squares& b) const { return Possible && Mismatches(b) == 0; }
    int Mismatches(const Squares& b) const {
        int n = 0;
        // The mask keeps the low five bits, the kind field, so bytes that differ only in the upper
        // three bits count as equal. The result counts squares, not pieces, and the greedy player
        // ranks its swipes by it.
        for (std::size_t s = 0; s < b.size(); ++s) n += Ranked[s] && (b[s] & 31) != Want[s];
        return n;
    }
};

// Fewest swipes from every board to one that serves the order, over the graph's reversed
// edges; NO_PATH where none leads there. Meaningful only on a complete graph.
std::vector<int> DistancesToServe(const ReachableGraph& g, const Order& order) {
    const std::size_t n = g.Size();
    // Builds the reversed edges as one flat array: the predecessors of v are in[inStart[v]] up to,
    // but not including, in[inStart[v + 1]]. For edges 0-1, 0-2 and 1-2 the counts {0, 0, 1, 2}
    // sum to {0, 0, 1, 3} and `in` becomes {0, 0, 1}, so node 2 finds its predecessors 0 and 1 at
    // places 1 and 2.
    std::vector<uint32_t> inStart(n + 1, 0);
    for (const auto& e : g.Edges) ++inStart[e.Child + 1];
    for (std::size_t i = 0; i < n; ++i) inStart[i + 1] += inStart[i];
    std::vector<uint32_t> in(g.Edges.size());
    // A second copy of the starts moves forward as predecessors are written; inStart itself must
    // stay as it is for the search below.
    std::vector<uint32_t> fill(inStart.begin(), inStart.end() - 1);
    for (uint32_t from = 0; from < n; ++from) {
        for (uint32_t k = g.EdgeStart[from]; k < g.EdgeStart[from + 1]; ++k) in[fill[g.Edges[k].Child]++] = from;
    }
    std::vector<int> dist(n, NO_PATH);
    std::vector<uint32_t> queue;
    // The search begins from all serving boards at once, so the first distance a board gets is the
    // one to its nearest serving board.
    for (uint32_t i = 0; i < n; ++i) {
        if (order.Served(g.Boards[i])) {
            dist[i] = 0;
            queue.push_back(i);
        }
    }
    // The vector is a queue read by index, and nothing is removed from it. Boards enter in order
    // of distance, which is why a board that already has a distance can be skipped: a later visit
    // can't be shorter. The skip also ends cycles.
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const uint32_t v = queue[head];
        for (uint32_t k = inStart[v]; k < inStart[v + 1]; ++k) {
            const uint32_t u = in[k];
            if (dist[u] != NO_PATH) continue;
            dist[u] = dist[v] + 1;
            queue.push_back(u);
        }
    }
    return dist;
}

// How many of `runs` seeded players win within `limit` swipes, played on the boards by the
// rules: a random one swipes any block any way that changes the board; a greedy one takes the
// swipe that leaves the fewest tiles differing from the order, ties broken at random.
int PlayersWinPerMille(const ValueBoard& start, const Order& order, const MergeLookup& merges, int limit, int runs,
                       uint64_t seed, bool greedy) {
    // With no runs there is no rate, and the division at the end would be by zero.
    if (runs <= 0) return 0;
    constexpr SwipeDirection DIRECTIONS[] = {SwipeDirection::LEFT, SwipeDirection::RIGHT, SwipeDirection::UP, SwipeDirection::DOWN};
    // The two constants give the random and the greedy player different draws from the same seed,
    // so callers can pass one seed for both.
    GeneratorRandom rng(seed ^ (greedy ? 0x6A09E667F3BCC909ull : 0xBB67AE8584CAA73Bull));
    const BoardLayout& layout = start.Layout();
    std::vector<Squares> children;
    int wins = 0;
    // One generator serves all the runs in turn, so the result depends on the number and order of
    // draws. Adding or dropping a draw changes the rates that a given seed produces.
    for (int r = 0; r < runs; ++r) {
        Squares now = start.Bytes();
        for (int step = 0; step < limit; ++step) {
            children.clear();
            const ValueBoard board(layout, now);
            for (auto block : board.Blocks()) {
                for (SwipeDirection dir : DIRECTIONS) {
                    const auto slide = ResolveSlide(board, block, dir, merges);
                    // A swipe that moves nothing is no choice at all, so it neither enters the
                    // draw nor uses up a step.
                    if (slide.Outcome == SlideOutcome::NOTHING_MOVED) continue;
                    Squares after;
                    if (ApplyTo(board, block, slide, after)) children.push_back(after);
                }
            }
            // A player with no swipe left has lost this run, whatever remains of the limit.
            if (children.empty()) break;
            // This is the random player's choice. The greedy player overwrites it, since `best`
            // starts above any possible mismatch count, but the draw still advances the generator
            // and so takes part in what a seed gives.
            std::size_t pick = rng.Below(static_cast<uint32_t>(children.size()));
            if (greedy) {
                int best = 1 << 30;
                // Breaks ties evenly in one pass: the second equal swipe replaces the pick with
                // chance 1/2, the third with chance 1/3, so three tied swipes end with 1/3 each. A
                // better swipe restarts the count at 1.
                uint32_t ties = 0;
                for (std::size_t k = 0; k < children.size(); ++k) {
                    const int m = order.Mismatches(children[k]);
                    if (m < best) {
                        best = m;
                        ties = 1;
                        pick = k;
                    } else if (m == best && rng.Below(++ties) == 0) {
                        pick = k;
                    }
                }
            }
            now = children[pick];
            // Tested only after a swipe, so a start that is already served would not count as a
            // win by itself. Callers come here with a par of at least 1.
            if (order.Served(now)) {
                ++wins;
                break;
            }
        }
    }
    // Rounds to the nearest per mille: 2 wins in 3 runs give (2000 + 1) / 3 = 667. The product is
    // taken in 64 bits so that many wins can't overflow it.
    return static_cast<int>((static_cast<int64_t>(wins) * 1000 + runs / 2) / runs);
}

// The measures the graph gives for an order: par, first moves, dead ends, a shortest path.
struct GraphMeasures {
    int Par = NO_PATH;
    int FirstMoves = 0;
    int DeadEndPerMille = 0;
    std::vector<uint32_t> Path;  // a shortest path's nodes, the start first
};

// Needs a complete graph whose node 0 is the start board. Everything here is read off the
// distances to the nearest serving board.
GraphMeasures MeasureGraph(const ReachableGraph& g, const Order& order) {
    GraphMeasures m;
    const std::vector<int> dist = DistancesToServe(g, order);
    m.Par = dist[0];
    // Leaves the other measures at zero and the path empty when the order is out of reach or
    // already served. The walk below relies on this: from an unreachable start it would find no
    // next node and would not end.
    if (m.Par <= 0) return m;
    std::size_t dead = 0;
    for (int d : dist) dead += d == NO_PATH;
    // The share of reachable boards from which no win is left, rounded to nearest: 5 of 40 boards
    // give (5000 + 20) / 40 = 125.
    m.DeadEndPerMille = static_cast<int>((dead * 1000 + g.Size() / 2) / g.Size());
    // A first swipe is optimal when it leads to a board one step nearer. Edges are counted here,
    // not the boards they lead to.
    for (uint32_t k = g.EdgeStart[0]; k < g.EdgeStart[1]; ++k) m.FirstMoves += dist[g.Edges[k].Child] == m.Par - 1;
    // Walks downhill from the start. A board at distance d > 0 has a child at d - 1, because that
    // is how it got its distance, so the inner loop finds one; the first such edge is taken. A par
    // of 3 gives a path of 4 nodes.
    for (uint32_t v = 0;;) {
        m.Path.push_back(v);
        if (dist[v] == 0) break;
        for (uint32_t k = g.EdgeStart[v]; k < g.EdgeStart[v + 1]; ++k) {
            if (dist[g.Edges[k].Child] == dist[v] - 1) {
                v = g.Edges[k].Child;
                break;
            }
        }
    }
    return m;
}

// Pieces of the start board the path never touches (their squares hold the same bytes on every
// board of it) that the order can do without: taken off both boards, the level is still won in
// par moves or fewer.
int UnneededPieces(const ReachableGraph& g, const std::vector<uint32_t>& path, const ValueBoard& start,
                   std::span<const std::optional<BlockType>> targetKinds, const MergeLookup& merges, int par) {
    // A piece is first screened against one shortest path, then tested by solving the level
    // without it. The path test is cheap and keeps the number of searches down.
    const BoardLayout& layout = start.Layout();
    const auto ranked = TilesByRank(start);
    int unneeded = 0;
    for (auto block : start.Blocks()) {
        const auto kind = static_cast<int>(start.Kind(block));
        const std::size_t cells = layout.CellCount(kind);
        bool idle = true;
        for (uint32_t v : path) {
            // A piece may cover several squares, and all of them must keep their start bytes on
            // every board of the path.
            for (std::size_t i = 0; i < cells && idle; ++i) {
                const auto s = static_cast<std::size_t>(block + layout.Delta(kind, static_cast<int>(i)));
                idle = g.Boards[v][s] == start.Bytes()[s];
            }
        }
        if (!idle) continue;
        // Both boards lose the piece: its squares are emptied on a copy of the start, and the
        // target kinds on those squares are cleared too. Otherwise the target could still ask for
        // the piece just removed.
        Squares without = start.Bytes();
        std::vector<std::optional<BlockType>> kinds(targetKinds.begin(), targetKinds.end());
        for (std::size_t i = 0; i < cells; ++i) {
            const auto s = static_cast<uint8_t>(block + layout.Delta(kind, static_cast<int>(i)));
            without[s] = 0;
            // Target kinds are listed by rank, not by square, so the rank that belongs to the
            // square has to be looked up.
            for (std::size_t r = 0; r < ranked.size() && r < kinds.size(); ++r) {
                if (ranked[r] == s) kinds[r].reset();
            }
        }
        // Bounds the search by the size of the full graph: 500 reachable boards allow 3000 states.
        // A search that ends without a solution leaves the piece counted as needed.
        SolveOptions limit;
        limit.MaxStates = 4 * g.Size() + 1000;
        const SolveResult r = Solve(ValueBoard(layout, without), kinds, merges, {}, limit);
        // Without the piece the order may already be met at the start, which the solver reports
        // with its own status rather than as a solution of no moves.
        if (r.Status == SolveStatus::ALREADY_WON || (r.Status == SolveStatus::SOLVED && static_cast<int>(r.Moves.size()) <= par)) {
            ++unneeded;
        }
    }
    return unneeded;
}

// ---------------------------------------------------------------------------------------------
// Drawing a candidate.

// The pieces that serve one order: the two of a rule that makes it (one of them at random),
// each itself made of its own two, half the time, while the chain may go deeper. A kind no
// rule makes is served by moving the piece itself.
void Serve(BlockType kind, int chainDepth, std::span<const Merge> table, GeneratorRandom& rng, std::vector<BlockType>& out) {
    std::vector<const Merge*> rules;
    for (const Merge& m : table) {
        // Only rules that join two different kinds are used; a rule that takes two of the same
        // kind or another number of blocks is passed over.
        if (m.Result == kind && m.Blocks.size() == 2 && m.Blocks[0] != m.Blocks[1]) rules.push_back(&m);
    }
    if (rules.empty()) {
        out.push_back(kind);
        return;
    }
    const Merge& rule = *rules[rng.Below(static_cast<uint32_t>(rules.size()))];
    for (BlockType part : rule.Blocks) {
        // The depth is tested before the coin is drawn, so the last level uses no draw. A depth of
        // 1 gives at most 2 pieces for an order, 2 at most 4, and 3 at most 8. A part that no rule
        // makes comes back as itself from the call.
        if (chainDepth > 1 && rng.Below(2) == 0) {
            Serve(part, chainDepth - 1, table, rng, out);
        } else {
            out.push_back(part);
        }
    }
}

// What is drawn before any piece has a place: the pieces are only a list of kinds here, and
// GenerateCandidate finds squares for them.
struct Candidate {
    int Width = 0;
    int Height = 0;
    std::vector<GridSquare> Tiles;
    std::vector<BlockType> Pieces;
    // Compared for equality with KindCounts, so a board with a piece left over doesn't qualify as
    // a target, even if the ordered kinds are all there.
    std::array<int, BLOCK_TYPE_COUNT> Final{};  // the kinds on a board that serves every order
};

std::optional<Candidate> DrawCandidate(const LevelRecipe& recipe, std::span<const Merge> table, GeneratorRandom& rng) {
    Candidate c;
    // From here on the sequence of draws is part of the result: the same seed and index rebuild
    // the same candidate only while the draws keep their number and order.
    c.Width = rng.Between(recipe.MinWidth, recipe.MaxWidth);
    c.Height = rng.Between(recipe.MinHeight, recipe.MaxHeight);
    const int squares = c.Width * c.Height;
    std::vector<bool> hole(static_cast<size_t>(squares), false);
    const int holes = rng.Between(recipe.MinHoles, recipe.MaxHoles);
    // The same square may be drawn twice, so the number is an upper limit: draws of 4, 4 and 7
    // make two holes.
    for (int i = 0; i < holes; ++i) hole[rng.Below(static_cast<uint32_t>(squares))] = true;
    // Squares are numbered along the rows: with a width of 4, square 6 becomes x = 2, z = 1.
    for (int s = 0; s < squares; ++s) {
        if (!hole[static_cast<size_t>(s)]) c.Tiles.push_back({s % c.Width, s / c.Width});
    }
    // Drawing from an empty list is impossible. ParseLevelRecipe refuses such a recipe, so this
    // matters for one filled in by other means.
    if (recipe.Orders.empty()) return std::nullopt;
    const int orders = rng.Between(recipe.MinOrders, recipe.MaxOrders);
    for (int i = 0; i < orders; ++i) {
        const BlockType kind = recipe.Orders[rng.Below(static_cast<uint32_t>(recipe.Orders.size()))];
        // The finished kind goes into Final while Serve adds the pieces it is made from, so the
        // two lists differ unless the kind is served by itself.
        ++c.Final[static_cast<size_t>(kind)];
        Serve(kind, recipe.ChainDepth, table, rng, c.Pieces);
    }
    const int soups = rng.Between(recipe.MinSoups, recipe.MaxSoups);
    // A soup is entered both as a piece and as a final kind, so a target board must still have as
    // many soups as the start.
    for (int i = 0; i < soups; ++i) {
        c.Pieces.push_back(BlockType::MISO_SOUP);
        ++c.Final[static_cast<size_t>(BlockType::MISO_SOUP)];
    }
    return c;
}

std::array<int, BLOCK_TYPE_COUNT> KindCounts(const ValueBoard& b) {
    std::array<int, BLOCK_TYPE_COUNT> n{};
    // Counts once per block, not per square, so a piece that covers several squares counts as one.
    for (auto block : b.Blocks()) ++n[static_cast<size_t>(b.Kind(block))];
    return n;
}

// ---------------------------------------------------------------------------------------------
// The level file.

constexpr char LEGEND_CHARS[BLOCK_TYPE_COUNT] = {
    'r', 's', 'a', 't', 'x', 'S', 'A', 'T', 'X',  // hossomaki: rice, fillings, rolls
    'n', 'v', 'l', 'L', 'k', 'K', 'e', 'E', 'g', 'G', 'u', 'U', 'q', 'Q', 'p', 'P', 'o', 'O',  // nigiri
    'm',  // miso soup
};

// Tile colours in hundredths: game board primary, secondary, bottom; then the target's.
constexpr int PALETTE[][18] = {
    {99, 90, 92, 96, 81, 86, 62, 36, 44, 100, 97, 97, 98, 92, 93, 82, 68, 72},
    {90, 96, 99, 80, 89, 96, 33, 49, 66, 97, 99, 100, 91, 95, 98, 66, 75, 84},
    {93, 98, 89, 84, 93, 79, 38, 56, 34, 98, 100, 96, 93, 97, 90, 70, 80, 66},
    {99, 95, 86, 97, 88, 74, 64, 47, 28, 100, 98, 94, 99, 94, 87, 84, 75, 62},
    {95, 91, 99, 88, 82, 96, 47, 38, 66, 98, 96, 100, 94, 91, 98, 75, 70, 84},
    {88, 97, 95, 78, 91, 88, 30, 55, 50, 96, 99, 98, 89, 95, 93, 64, 78, 75},
};

// Writes the number from its digits, with no floating point formatting involved: 5 becomes 0.05,
// 90 becomes 0.9, 92 becomes 0.92 and 100 becomes 1.
std::string Hundredths(int v) {
    if (v >= 100) return "1";
    std::string s = "0.";
    s += static_cast<char>('0' + v / 10);
    if (v % 10) s += static_cast<char>('0' + v % 10);
    return s;
}

// Reads three values from `c`, so callers step through a palette row by threes. The fourth
// component is fixed at 1.
std::string ColorText(const int* c) {
    return "[" + Hundredths(c[0]) + ", " + Hundredths(c[1]) + ", " + Hundredths(c[2]) + ", 1]";
}

// Adds the quotes and escapes what JSON needs escaped, since a recipe's lesson is free text.
std::string JsonString(std::string_view s) { return nlohmann::json(std::string(s)).dump(); }

std::vector<std::string> Drawing(const ValueBoard& b, int width, int height) {
    const BoardLayout& layout = b.Layout();
    std::vector<std::string> rows;
    // The highest z is written first, so the first text row is the far edge of the board. This
    // must agree with how the parser reads rows; the comparison in GenerateCandidate would reject
    // the level otherwise.
    for (int z = height - 1; z >= 0; --z) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            const int s = layout.SquareAt(x, z);
            const uint8_t v = b.Bytes()[static_cast<size_t>(s)];
            // The order of the tests matters: holes come before free tiles, and both before the
            // legend lookup, where an empty byte would give the index -1. Subtracting 1 undoes the
            // shift that keeps 0 for "empty".
            row += !layout.HasTile(s) ? LEVEL_HOLE : v == 0 ? LEVEL_FREE_TILE : LEGEND_CHARS[(v & 31) - 1];
        }
        rows.push_back(row);
    }
    return rows;
}

std::string KindPhrase(BlockType k, int n) {
    std::string name(*BlockTypeName(k));
    // Underscores become spaces and ASCII capitals become small letters. The name gets no plural,
    // whatever the count.
    for (char& ch : name) ch = ch == '_' ? ' ' : static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    return std::to_string(n) + " " + name;
}

std::string Describe(const std::array<int, BLOCK_TYPE_COUNT>& final, int soups) {
    std::string s = "Serve ";
    bool first = true;
    for (int k = 0; k < BLOCK_TYPE_COUNT; ++k) {
        // Soup is left out of the list because the closing clause speaks of it.
        if (k == static_cast<int>(BlockType::MISO_SOUP) || final[static_cast<size_t>(k)] == 0) continue;
        s += (first ? "" : ", ") + KindPhrase(static_cast<BlockType>(k), final[static_cast<size_t>(k)]);
        first = false;
    }
    s += soups ? "; the soup stands where the order puts it and stops what slides into it." : ".";
    return s;
}

std::string LevelText(const std::string& notes, int width, int height, const ValueBoard& game, const ValueBoard& target,
                      const std::vector<SolverMove>& moves, int palette) {
    const auto gameRows = Drawing(game, width, height);
    const auto targetRows = Drawing(target, width, height);
    // Holds just the kinds that appear in either drawing. The map keeps them sorted by character,
    // so the same boards give the same text.
    std::map<char, BlockType> legend;
    for (const auto* rows : {&gameRows, &targetRows}) {
        for (const auto& row : *rows) {
            for (char ch : row) {
                for (int k = 0; k < BLOCK_TYPE_COUNT; ++k) {
                    if (LEGEND_CHARS[k] == ch) legend[ch] = static_cast<BlockType>(k);
                }
            }
        }
    }
    std::ostringstream o;
    o << "{\n  \"Notes\": " << JsonString(notes) << ",\n  \"Width\": " << width << ",\n  \"Height\": " << height
      << ",\n  \"TargetGridOffset\": 2.0,\n  \"Legend\": {\n";
    std::size_t i = 0;
    for (const auto& [ch, kind] : legend) {
        o << "    \"" << ch << "\": \"" << *BlockTypeName(kind) << "\"" << (++i < legend.size() ? "," : "") << "\n";
    }
    o << "  },\n";
    // Ends its array with a comma, so another member has to follow each call.
    auto board = [&](const char* name, const std::vector<std::string>& rows) {
        o << "  \"" << name << "\": [\n";
        for (std::size_t r = 0; r < rows.size(); ++r) o << "    \"" << rows[r] << "\"" << (r + 1 < rows.size() ? "," : "") << "\n";
        o << "  ],\n";
    };
    board("GameBoard", gameRows);
    board("TargetBoard", targetRows);
    // `palette` must be a valid row index; GenerateCandidate draws it from the number of rows.
    const int* c = PALETTE[palette];
    o << "  \"Colors\": {\n    \"GameBoard\": {\"Primary\": " << ColorText(c) << ", \"Secondary\": " << ColorText(c + 3)
      << ", \"Bottom\": " << ColorText(c + 6) << "},\n    \"TargetBoard\": {\"Primary\": " << ColorText(c + 9)
      << ", \"Secondary\": " << ColorText(c + 12) << ", \"Bottom\": " << ColorText(c + 15) << "}\n  },\n";
    o << "  \"Dressing\": {\n    \"GameBoard\": [\"BoardBottom\", \"BoardShadow\"],\n"
         "    \"TargetBoard\": [\"BoardBottom\", \"BoardShadow\", \"BoardPhoto\"]\n  },\n";
    o << "  \"Solution\": [\n";
    for (std::size_t m = 0; m < moves.size(); ++m) {
        std::string dir(SwipeDirectionName(moves[m].Direction));
        // Works only for names made of capital letters, as there is no test per character here
        // like the one in KindPhrase.
        for (char& ch : dir) ch = static_cast<char>(ch - 'A' + 'a');
        // The casts make the coordinates print as numbers; a byte-sized type would go into the
        // stream as a character.
        o << "    [" << static_cast<int>(moves[m].Block.x) << ", " << static_cast<int>(moves[m].Block.z) << ", \"" << dir << "\"]"
          << (m + 1 < moves.size() ? "," : "") << "\n";
    }
    // Par is taken from the same list as the solution, so the two members agree.
    o << "  ],\n  \"Par\": " << moves.size() << "\n}\n";
    return o.str();
}

// Compares kind and place of the pieces without regard to their order. Sorted lists are used
// rather than sets, so a piece listed twice would show as a difference.
bool SamePieces(const LevelBoard& drawn, const ValueBoard& b) {
    std::vector<std::tuple<int, int, int>> want, got;
    for (auto block : b.Blocks()) want.emplace_back(static_cast<int>(b.Kind(block)), b.Layout().X(block), b.Layout().Z(block));
    for (const LevelPiece& p : drawn.Pieces) got.emplace_back(static_cast<int>(p.Kind), p.X, p.Z);
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    return want == got;
}

}  // namespace

std::optional<LevelMeasures> MeasureLevel(const Level& level, const BlockTemplates& templates, const MergeLookup& merges,
                                          const MeasureOptions& options) {
    LevelBoards boards(level, templates);
    const SolveResult solved = Solve(boards.Game(), boards.TargetKinds(), merges);
    // A level that is already won at the start is not SOLVED either, so it gives no measures; from
    // here on the par is at least 1.
    if (solved.Status != SolveStatus::SOLVED) return std::nullopt;
    LevelMeasures m;
    m.Par = static_cast<int>(solved.Moves.size());
    m.StatesExplored = solved.StatesExplored;
    const Order order(boards.Game(), boards.TargetKinds());
    // Both players get twice the par: a level of par 5 allows them 10 swipes.
    m.RandomPerMille = PlayersWinPerMille(boards.Game(), order, merges, 2 * m.Par, options.PlayerRuns, options.Seed, false);
    m.GreedyPerMille = PlayersWinPerMille(boards.Game(), order, merges, 2 * m.Par, options.PlayerRuns, options.Seed, true);
    if (options.PlayersOnly) return m;
    const ReachableGraph g = ExploreReachable(boards.Game(), merges, options.MaxBoards);
    // On a cut-off graph, a board whose way to a win was not explored would look like a dead end.
    // So the dead ends, the reachable count and the unneeded pieces are not set on this path.
    if (!g.Complete) {
        // Too many boards for the graph: the first moves by a search from each first swipe.
        m.OptimalFirstMoves = 0;
        const ValueBoard& start = boards.Game();
        for (auto block : start.Blocks()) {
            for (SwipeDirection dir : {SwipeDirection::LEFT, SwipeDirection::RIGHT, SwipeDirection::UP, SwipeDirection::DOWN}) {
                const auto slide = ResolveSlide(start, block, dir, merges);
                if (slide.Outcome == SlideOutcome::NOTHING_MOVED) continue;
                Squares after;
                if (!ApplyTo(start, block, slide, after)) continue;
                const ValueBoard child(start.Layout(), after);
                // A swipe that wins at once is optimal only if the par is 1. It is settled here
                // because the solver has a separate status for a won board, which the test below
                // would not count.
                if (order.Served(after)) {
                    *m.OptimalFirstMoves += m.Par == 1;
                    continue;
                }
                // The swipe is optimal if what remains takes exactly par - 1 moves. This costs up
                // to four searches per block.
                const SolveResult r = Solve(child, boards.TargetKinds(), merges);
                *m.OptimalFirstMoves += r.Status == SolveStatus::SOLVED && static_cast<int>(r.Moves.size()) == m.Par - 1;
            }
        }
        return m;
    }
    const GraphMeasures gm = MeasureGraph(g, order);
    m.OptimalFirstMoves = gm.FirstMoves;
    m.DeadEndPerMille = gm.DeadEndPerMille;
    m.Reachable = g.Size();
    m.UnneededPieces = UnneededPieces(g, gm.Path, boards.Game(), boards.TargetKinds(), merges, m.Par);
    return m;
}

namespace {
// Returns nullopt itself, so a caller can record the reason and leave with a single return
// statement. `why` may be null.
std::nullopt_t Reject(Rejection* why, Rejection reason) {
    if (why) *why = reason;
    return std::nullopt;
}
}  // namespace

// Draws one candidate, places it, picks a target among the boards its start can reach, and then
// applies the recipe's limits one after another; the first that fails gives the reason. The result
// depends only on the arguments, not on other candidates, which lets GenerateLevels run many at
// once.
std::optional<GeneratedLevel> GenerateCandidate(const LevelRecipe& recipe, uint64_t seed, uint64_t index,
                                                const BlockTemplates& templates, std::span<const Merge> table,
                                                const std::string& fileName, Rejection* why) {
    // Mixes seed and index so that neighbouring candidates start from different states. Unsigned
    // overflow simply wraps, and the + 1 keeps index 0 from dropping out of the mix.
    GeneratorRandom rng(seed * 0x9E3779B97F4A7C15ull ^ (index + 1) * 0xD1B54A32D192ED03ull);
    auto drawn = DrawCandidate(recipe, table, rng);
    if (!drawn) return Reject(why, Rejection::DRAW);
    const Candidate& c = *drawn;
    const BoardLayout layout(c.Width, c.Height, {0, 0}, c.Tiles, templates.Shapes);
    ValueBoard start(layout);
    for (BlockType kind : c.Pieces) {
        bool placed = false;
        // A place may be refused, so up to 40 squares are tried for a piece. One piece without a
        // place ends the candidate, as an order could then lack a part.
        for (int attempt = 0; attempt < 40 && !placed; ++attempt) {
            // Drawn in their own statements, row first: the order of a call's arguments is the
            // compiler's to choose, and every build must draw the same board.
            const auto z = static_cast<int>(rng.Below(static_cast<uint32_t>(c.Height)));
            const auto x = static_cast<int>(rng.Below(static_cast<uint32_t>(c.Width)));
            placed = start.Place(kind, x, z);
        }
        if (!placed) return Reject(why, Rejection::PLACE);
    }
    const MergeLookup merges(table);
    const ReachableGraph g = ExploreReachable(start, merges, recipe.MaxBoards);
    // Target, par and dead ends are all read from the graph, and its distances mean nothing if
    // boards are left out.
    if (!g.Complete) return Reject(why, Rejection::TOO_MANY_BOARDS);

    // The target: a farthest board within the par range on which every order is served.
    std::vector<uint32_t> served;
    // Stays at -1 if no board serves the orders, which the comparison with MinPar then rejects.
    int deepest = -1;
    for (uint32_t v = 0; v < g.Size(); ++v) {
        // Leaving the loop here relies on the graph listing its boards in order of depth.
        if (g.Depth[v] > recipe.MaxPar) break;
        if (KindCounts(ValueBoard(layout, g.Boards[v])) != c.Final) continue;
        if (g.Depth[v] > deepest) {
            // A deeper board makes the shallower finds worthless. Qualifying boards at depths 3,
            // 3, 5 and 5 leave the two at 5 in the list.
            deepest = g.Depth[v];
            served.clear();
        }
        if (g.Depth[v] == deepest) served.push_back(v);
    }
    if (deepest < recipe.MinPar) return Reject(why, Rejection::PAR);
    const ValueBoard target(layout, g.Boards[served[rng.Below(static_cast<uint32_t>(served.size()))]]);
    const auto targetKinds = KindsByRank(target);
    // Only a view of targetKinds, which therefore has to outlive `kinds`.
    const std::span<const std::optional<BlockType>> kinds(targetKinds.begin(), targetKinds.size());
    const Order order(start, kinds);
    const GraphMeasures gm = MeasureGraph(g, order);
    // The par is measured anew from the order, because the order compares kinds only: a board
    // nearer than the chosen target may serve it as well.
    if (gm.Par < recipe.MinPar || gm.Par > recipe.MaxPar) return Reject(why, Rejection::PAR);
    if (gm.DeadEndPerMille > recipe.MaxDeadEndPerMille) return Reject(why, Rejection::DEAD_ENDS);
    if (gm.FirstMoves < recipe.MinFirstMoves || gm.FirstMoves > recipe.MaxFirstMoves) return Reject(why, Rejection::FIRST_MOVES);
    const int randomWins = PlayersWinPerMille(start, order, merges, 2 * gm.Par, recipe.PlayerRuns, seed ^ index, false);
    if (randomWins > recipe.MaxRandomPerMille) return Reject(why, Rejection::RANDOM_WINS);
    const int greedyWins = PlayersWinPerMille(start, order, merges, 2 * gm.Par, recipe.PlayerRuns, seed ^ index, true);
    if (greedyWins > recipe.MaxGreedyPerMille) return Reject(why, Rejection::GREEDY_WINS);
    // Comes after the cheaper limits, since it may run a search for each idle piece.
    const int unneeded = UnneededPieces(g, gm.Path, start, kinds, merges, gm.Par);
    if (unneeded > recipe.MaxUnneededPieces) return Reject(why, Rejection::UNNEEDED);

    const SolveResult solved = Solve(start, kinds, merges);
    // The solver must agree with the graph on the par. Its moves are the ones written as the
    // level's solution.
    if (solved.Status != SolveStatus::SOLVED || static_cast<int>(solved.Moves.size()) != gm.Par) return Reject(why, Rejection::SOLVER);

    GeneratedLevel out;
    out.Candidate = index;
    out.Measures.Par = gm.Par;
    out.Measures.StatesExplored = solved.StatesExplored;
    out.Measures.OptimalFirstMoves = gm.FirstMoves;
    out.Measures.RandomPerMille = randomWins;
    out.Measures.GreedyPerMille = greedyWins;
    out.Measures.DeadEndPerMille = gm.DeadEndPerMille;
    out.Measures.Reachable = g.Size();
    out.Measures.UnneededPieces = unneeded;
    const std::string notes = recipe.Lesson.empty() ? Describe(c.Final, c.Final[static_cast<size_t>(BlockType::MISO_SOUP)]) : recipe.Lesson;
    // The palette is the last draw and happens only for accepted candidates, so the number of
    // palettes has no effect on the boards.
    out.Text = LevelText(notes, c.Width, c.Height, start, target, solved.Moves,
                         static_cast<int>(rng.Below(static_cast<uint32_t>(std::size(PALETTE)))));
    auto parsed = ParseLevel(out.Text, fileName, templates);
    // Reads the finished text back and compares both boards with the ones it was drawn from, so a
    // level is handed out only if its file says the same as the measured boards.
    if (!parsed || !SamePieces(parsed.Value->Game, start) || !SamePieces(parsed.Value->Target, target)) return Reject(why, Rejection::DRAWING);
    out.Value = std::move(*parsed.Value);
    return out;
}

std::vector<GeneratedLevel> GenerateLevels(const LevelRecipe& recipe, uint64_t seed, int count, int threads,
                                           const BlockTemplates& templates, std::span<const Merge> table,
                                           const std::vector<std::string>& fileNames, uint64_t maxCandidates,
                                           uint64_t* tried, RejectionCounts* rejected) {
    std::vector<GeneratedLevel> levels;
    // Zero or a negative number of threads means one worker.
    const int workers = std::max(1, threads);
    // Candidates are handed out one at a time, so no worker waits for another's slow one; their
    // answers are taken in candidate order as they come, which keeps the result the one a single
    // worker gives. A candidate is named by the file the next accepted one would become; the
    // name is set again when it is taken.
    struct Answer {
        std::optional<GeneratedLevel> Level;
        Rejection Why = Rejection::DRAW;
    };
    // Guards `answers` and `failure`. `levels` and `next` are used by the caller's thread alone
    // and need no lock.
    std::mutex lock;
    std::condition_variable answered;
    std::map<uint64_t, Answer> answers;
    std::exception_ptr failure;
    std::atomic<uint64_t> cursor{0};
    std::atomic<bool> enough{false};
    // Mirrors the size of `levels` for the workers, which need it to pick a name but must not read
    // the vector while the caller's thread changes it.
    std::atomic<std::size_t> accepted{0};
    auto nameFor = [&](std::size_t n) { return n < fileNames.size() ? fileNames[n] : std::string("generated.scene"); };
    auto work = [&] {
        try {
            // The increment hands an index to one worker only. `enough` is looked at between
            // candidates, so a worker finishes the one it is on before it stops.
            for (uint64_t i = cursor++; i < maxCandidates && !enough; i = cursor++) {
                Answer a;
                a.Level = GenerateCandidate(recipe, seed, i, templates, table, nameFor(accepted), &a.Why);
                // Taken only after the candidate is done, so the slow part runs in parallel and
                // the lock covers just the handing over.
                const std::lock_guard<std::mutex> hold(lock);
                answers.emplace(i, std::move(a));
                answered.notify_all();
            }
        } catch (...) {
            const std::lock_guard<std::mutex> hold(lock);
            // Keeps the first exception for the caller's thread to rethrow; one that escaped from
            // a thread's function would end the program.
            if (!failure) failure = std::current_exception();
            enough = true;
            answered.notify_all();
        }
    };
    // Takes the answers in order while they are there (with `lock` held, or with no workers);
    // false once nothing more is wanted.
    uint64_t next = 0;
    auto take = [&] {
        // Stops at the first gap. With answers 0, 2 and 3 present it takes 0 and waits for 1; once
        // 1 is there it takes 1, 2 and 3 in one go.
        for (auto at = answers.find(next); at != answers.end(); at = answers.find(next)) {
            Answer a = std::move(at->second);
            answers.erase(at);
            ++next;
            if (!a.Level) {
                // Counted when the answer is taken, not when it is made, so candidates that
                // workers tried beyond the last one needed don't change the counts.
                if (rejected) ++(*rejected)[static_cast<size_t>(a.Why)];
                continue;
            }
            a.Level->Value.File = nameFor(levels.size());
            levels.push_back(std::move(*a.Level));
            accepted = levels.size();
            // Accepted answers with higher indices may already be in the map; they are left there,
            // as a single worker would not have reached them.
            if (static_cast<int>(levels.size()) >= count) break;
        }
        return static_cast<int>(levels.size()) < count && next < maxCandidates && !failure;
    };
    if (count > 0 && workers == 1) {
        // On the caller's thread alone, as a game without worker threads draws.
        for (uint64_t i = 0; i < maxCandidates; ++i) {
            // Here each answer is taken as soon as it is made, so `next` keeps step with `i` and
            // nothing piles up. An exception goes straight to the caller.
            Answer a;
            a.Level = GenerateCandidate(recipe, seed, i, templates, table, nameFor(levels.size()), &a.Why);
            answers.emplace(i, std::move(a));
            if (!take()) break;
        }
    } else if (count > 0) {
        std::vector<std::thread> pool;
        for (int t = 0; t < workers; ++t) pool.emplace_back(work);
        {
            std::unique_lock<std::mutex> held(lock);
            while (take()) answered.wait(held);
            // Tells the workers to stop for whichever reason the loop ended: enough levels, no
            // candidates left or a failure.
            enough = true;
        }
        // The lock has to be released by now, because a worker may still need it to hand over its
        // last answer; joining while holding it would wait forever.
        for (auto& t : pool) t.join();
    }
    // Done only after the threads are joined, since destroying a thread that is still joinable
    // ends the program.
    if (failure) std::rethrow_exception(failure);
    // Counts candidates up to the last accepted one when the wanted number was reached: if that
    // was index 41, 42 were tried. Otherwise it is the number of answers taken.
    if (tried) *tried = static_cast<int>(levels.size()) >= count && !levels.empty() ? levels.back().Candidate + 1 : next;
    return levels;
}

namespace {

// A missing member leaves the recipe's defaults as they are. Equal ends are allowed, so [3, 3]
// fixes the value at 3. The errors thrown here are caught in ParseLevelRecipe.
void ReadRange(const nlohmann::json& doc, const char* key, int& lo, int& hi) {
    const nlohmann::json* v = OptionalMember(doc, key);
    if (!v) return;
    ExpectArray(*v, key);
    if (v->size() != 2) throw DataError{key, "a range is [lowest, highest]"};
    lo = ReadInt((*v)[0], Index(key, 0));
    hi = ReadInt((*v)[1], Index(key, 1));
    if (hi < lo) throw DataError{key, "the highest is below the lowest"};
}

void ReadOne(const nlohmann::json& doc, const char* key, int& value) {
    if (const nlohmann::json* v = OptionalMember(doc, key)) value = ReadInt(*v, key);
}

}  // namespace

LoadResult<LevelRecipe> ParseLevelRecipe(std::string_view text, std::string_view fileName) {
    auto doc = ParseJson(text, fileName);
    if (!doc) return LoadResult<LevelRecipe>::Fail(doc.Error);
    try {
        const nlohmann::json& d = *doc.Value;
        ExpectObject(d, "the recipe");
        // Refuses unknown members, so a misspelled name is reported instead of silently leaving a
        // default in force.
        ExpectOnlyMembers(d, {"Width", "Height", "Holes", "Orders", "OrderCount", "ChainDepth", "Soups", "Par", "MaxRandomPerMille",
                              "MaxGreedyPerMille", "MaxDeadEndPerMille", "FirstMoves", "MaxUnneededPieces", "MaxBoards", "PlayerRuns", "Lesson"},
                          "the recipe");
        LevelRecipe r;
        ReadRange(d, "Width", r.MinWidth, r.MaxWidth);
        ReadRange(d, "Height", r.MinHeight, r.MaxHeight);
        ReadRange(d, "Holes", r.MinHoles, r.MaxHoles);
        ReadRange(d, "OrderCount", r.MinOrders, r.MaxOrders);
        ReadRange(d, "Soups", r.MinSoups, r.MaxSoups);
        ReadRange(d, "Par", r.MinPar, r.MaxPar);
        ReadRange(d, "FirstMoves", r.MinFirstMoves, r.MaxFirstMoves);
        ReadOne(d, "ChainDepth", r.ChainDepth);
        ReadOne(d, "MaxRandomPerMille", r.MaxRandomPerMille);
        ReadOne(d, "MaxGreedyPerMille", r.MaxGreedyPerMille);
        ReadOne(d, "MaxDeadEndPerMille", r.MaxDeadEndPerMille);
        ReadOne(d, "MaxUnneededPieces", r.MaxUnneededPieces);
        ReadOne(d, "PlayerRuns", r.PlayerRuns);
        // Read through an int because ReadOne takes one. The check comes before the conversion
        // back, as a negative number would turn into a huge size.
        int maxBoards = static_cast<int>(r.MaxBoards);
        ReadOne(d, "MaxBoards", maxBoards);
        if (maxBoards < 1) throw DataError{"MaxBoards", "at least 1"};
        r.MaxBoards = static_cast<std::size_t>(maxBoards);
        if (const nlohmann::json* lesson = OptionalMember(d, "Lesson")) r.Lesson = ReadString(*lesson, "Lesson");
        // Checked after reading, so defaults and given values pass the same test. ReadRange has
        // made sure that the low end of a given range is not above the high one, so testing the
        // outer ends is enough.
        if (r.MinWidth < 1 || r.MaxWidth > 6 || r.MinHeight < 1 || r.MaxHeight > 6) {
            throw DataError{"Width", "boards are 1 to 6 squares on each side"};
        }
        if (r.MinHoles < 0 || r.MinSoups < 0 || r.MinOrders < 1 || r.MinPar < 1 || r.PlayerRuns < 0) {
            throw DataError{"the recipe", "holes, soups and player runs are at least 0, orders and par at least 1"};
        }
        if (r.ChainDepth < 1 || r.ChainDepth > 3) throw DataError{"ChainDepth", "1 to 3"};
        const nlohmann::json& orders = Member(d, "Orders", "the recipe");
        ExpectArray(orders, "Orders");
        if (orders.empty()) throw DataError{"Orders", "at least one kind"};
        for (std::size_t i = 0; i < orders.size(); ++i) {
            // Carries the position in the list, so an error points at the entry that caused it.
            const std::string place = Index("Orders", i);
            const std::string name = ReadString(orders[i], place);
            auto kind = ParseBlockType(name);
            if (!kind) throw DataError{place, "unknown kind " + Engine::Storage::Quoted(name)};
            r.Orders.push_back(*kind);
        }
        return LoadResult<LevelRecipe>::Ok(std::move(r));
    } catch (const DataError& e) {
        // Puts the file before the place and the reason, in one line for the caller.
        return LoadResult<LevelRecipe>::Fail(std::string(fileName) + ": " + e.Place + ": " + e.What);
    }
}
