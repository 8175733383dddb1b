// The level generator and the measures that tell a level worth playing from a dull one.
//
// A candidate is drawn from a recipe and a seed: a board of a size in the recipe's range with
// holes, the pieces that serve the orders it asks for (each order a merge result, its
// ingredients on the board, chains of merges when the recipe allows), soups as stoppers. Every
// board the swipes can reach is enumerated; the target is one of the farthest boards on which
// every order is served, and the graph then gives the proven fewest swipes, the optimal first
// moves and the dead ends. A candidate becomes a level when its measures fall inside the
// recipe's limits. Everything is integer arithmetic over a generator of our own, so a recipe
// and a seed give the same levels on every platform and library.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "board/Merge.h"
#include "board/level/Level.h"
#include "board/level/TemplateFile.h"
#include "board/rules/MergeRules.h"

// splitmix64: small, fast, and the same sequence everywhere.
class GeneratorRandom {
public:
    explicit GeneratorRandom(uint64_t seed) : _state(seed) {}
    uint64_t Next() {
        uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A number in [0, n) by the high half of a 64-bit product; n > 0.
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(((Next() >> 32) * n) >> 32); }
    // A number in [lo, hi]; lo when hi < lo.
    int Between(int lo, int hi) { return hi <= lo ? lo : lo + static_cast<int>(Below(static_cast<uint32_t>(hi - lo + 1))); }

private:
    uint64_t _state;
};

struct LevelRecipe {
    int MinWidth = 4, MaxWidth = 5;
    int MinHeight = 4, MaxHeight = 5;
    int MinHoles = 0, MaxHoles = 3;
    // The kinds an order may ask for: merge results whose ingredients go on the board, or plain
    // kinds that only have to be moved into place.
    std::vector<BlockType> Orders;
    int MinOrders = 1, MaxOrders = 2;
    // How deep a chain of merges may go: 1 serves each order from two pieces, 2 lets an
    // ingredient be a merge result itself (tuna and avocado, then the rice).
    int ChainDepth = 1;
    int MinSoups = 0, MaxSoups = 1;
    int MinPar = 6, MaxPar = 12;
    // Limits of the measures, in per mille of the players' runs and of the reachable boards.
    int MaxRandomPerMille = 50;
    int MaxGreedyPerMille = 1000;
    int MinFirstMoves = 1, MaxFirstMoves = 3;
    int MaxUnneededPieces = 0;
    std::size_t MaxBoards = 200'000;  // a candidate whose boards outnumber this is dropped
    int PlayerRuns = 400;
    std::string Lesson;  // the level's Notes; a description of its orders when empty
};

// What the tool prints for every level, computed by the same rules the game plays by.
struct LevelMeasures {
    int Par = 0;
    std::size_t StatesExplored = 0;          // boards the solver expanded to prove the par
    std::optional<int> OptimalFirstMoves;    // distinct first swipes of a shortest solution
    int RandomPerMille = 0;                  // runs a random swiper wins within twice the par
    int GreedyPerMille = 0;                  // runs a greedy swiper wins within twice the par
    std::optional<int> DeadEndPerMille;      // reachable boards from which the order cannot be served
    std::optional<std::size_t> Reachable;    // boards reachable in all
    int UnneededPieces = 0;                  // pieces the solution never touches and the order does without
    int SpareMerges = 0;                     // merges in the solution beyond the order's needs
};

struct MeasureOptions {
    int PlayerRuns = 400;
    uint64_t Seed = 1;
    std::size_t MaxBoards = 200'000;  // for the graph of dead ends and first moves; past it those stay unknown
};

// The measures of a loaded level (tutorial ignored); none when it cannot be solved within the
// solver's default limit.
std::optional<LevelMeasures> MeasureLevel(const Level& level, const BlockTemplates& templates, const MergeLookup& merges,
                                          const MeasureOptions& options = {});

struct GeneratedLevel {
    Level Value;            // as the level file loads it
    std::string Text;       // the level file
    LevelMeasures Measures;
    uint64_t Candidate = 0;  // the candidate's number under the seed
};

// Candidate `index` under `seed`: a level when it passes every limit of the recipe.
std::optional<GeneratedLevel> GenerateCandidate(const LevelRecipe& recipe, uint64_t seed, uint64_t index,
                                                const BlockTemplates& templates, std::span<const Merge> table,
                                                const std::string& fileName);

// The first `count` accepted candidates under `seed`, in candidate order, working `threads`
// candidates at a time (the result does not depend on it); at most `maxCandidates` are tried.
std::vector<GeneratedLevel> GenerateLevels(const LevelRecipe& recipe, uint64_t seed, int count, int threads,
                                           const BlockTemplates& templates, std::span<const Merge> table,
                                           const std::vector<std::string>& fileNames, uint64_t maxCandidates,
                                           uint64_t* tried = nullptr);

// A recipe from JSON text (the members of LevelRecipe, kinds by name); one error naming the place.
LoadResult<LevelRecipe> ParseLevelRecipe(std::string_view text, std::string_view fileName);
