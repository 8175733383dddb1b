// Speed of the swipe rules on a full 6x6 board, of the win check, and of the solver: its
// states per second (with the process's peak memory while it ran) on the largest shipped level
// and over every board of a 6x6 board, the enumeration of reachable boards, and the time to solve the whole shipped set, beside a hash
// set's inserts per second as the yardstick; the daily order's draw, and the generator's
// accepted levels per minute.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>
#include <unordered_set>

#include "board/level/LevelCheck.h"
#include "board/level/DailyOrderLevel.h"
#include "board/level/JsonFile.h"
#include "board/level/LevelFile.h"
#include "board/level/LevelGenerator.h"
#include "board/level/MergeTableFile.h"
#include "board/level/TemplateFile.h"
#include "board/rules/Explore.h"

namespace {

struct Content {
    BlockTemplates Templates;
    std::vector<Merge> Merges;
    std::vector<Level> Levels;
};

const Content& Shipped() {
    static const Content content = [] {
        const std::filesystem::path dir = SUSHI_CONTENT_DIR;
        Content c{*LoadBlockTemplates(dir / BLOCK_TEMPLATES_FILE).Value, *LoadMergeTable(dir / MERGE_TABLE_FILE).Value, {}};
        std::vector<std::filesystem::path> files;
        const std::regex pattern("Level_[0-9]{2}\\.scene");
        for (const auto& e : std::filesystem::directory_iterator(dir / "scenes")) {
            if (std::regex_match(e.path().filename().string(), pattern)) files.push_back(e.path());
        }
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            if (auto l = LoadLevelFile(f, c.Templates)) c.Levels.push_back(*l.Value);
        }
        return c;
    }();
    return content;
}

// The process's peak resident memory, in megabytes, since the last ResetPeakMemory; 0 where the
// system does not tell (it is read from Linux's process status).
void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
double PeakMemoryMb() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmHWM:") {
            double kb = 0;
            status >> kb;
            return kb / 1024.0;
        }
    }
    return 0;
}

// A crowded 6x6 board: hossomaki, nigiri both ways and soup, a few free cells.
struct SixBySix {
    BlockShapes shapes = StandardBlockShapes();
    std::vector<GridSquare> tiles;
    std::unique_ptr<BoardLayout> layout;
    std::unique_ptr<ValueBoard> board;
    MergeLookup merges;
    explicit SixBySix(int pieces = 7) : merges(Shipped().Merges) {
        for (int z = 0; z < 6; ++z)
            for (int x = 0; x < 6; ++x) tiles.push_back({x, z});
        layout = std::make_unique<BoardLayout>(6, 6, BoardPoint{0, 0}, tiles, shapes);
        board = std::make_unique<ValueBoard>(*layout);
        using BT = BlockType;
        const std::pair<BT, GridSquare> all[] = {
            {BT::HOSSOMAKI_RICE, {5, 0}},         {BT::HOSSOMAKI_SALMON, {0, 5}}, {BT::NIGIRI_RICE_HORIZONTAL, {1, 2}},
            {BT::NIGIRI_TUNA_VERTICAL, {4, 3}},   {BT::MISO_SOUP, {2, 4}},        {BT::HOSSOMAKI_TUNA, {3, 0}},
            {BT::HOSSOMAKI_AVOCADO, {0, 1}},
        };
        for (int i = 0; i < pieces && i < 7; ++i) board->Place(all[i].first, all[i].second.x, all[i].second.z);
    }
};

void BM_ResolveSlide6x6(benchmark::State& state) {
    SixBySix b;
    const auto block = static_cast<uint8_t>(5);  // the rice at (5, 0), sliding left across the row
    for (auto _ : state) {
        auto slide = ResolveSlide(*b.board, block, SwipeDirection::LEFT, b.merges);
        benchmark::DoNotOptimize(slide);
    }
}
BENCHMARK(BM_ResolveSlide6x6);

void BM_ResolveAndApply6x6(benchmark::State& state) {
    SixBySix b;
    const auto blocks = b.board->Blocks();
    std::size_t i = 0;
    for (auto _ : state) {
        auto block = blocks[i % blocks.size()];
        auto dir = static_cast<SwipeDirection>((i / blocks.size()) % 4);
        auto next = Apply(*b.board, block, ResolveSlide(*b.board, block, dir, b.merges));
        benchmark::DoNotOptimize(next);
        ++i;
    }
}
BENCHMARK(BM_ResolveAndApply6x6);

void BM_CheckWin6x6(benchmark::State& state) {
    SixBySix b;
    for (auto _ : state) benchmark::DoNotOptimize(CheckWin(*b.board, *b.board));
}
BENCHMARK(BM_CheckWin6x6);

void BM_MatchesByRank6x6(benchmark::State& state) {
    SixBySix b;
    auto ranked = TilesByRank(*b.board);
    auto kinds = KindsByRank(*b.board);
    for (auto _ : state) {
        benchmark::DoNotOptimize(MatchesByRank(*b.board, std::span<const uint8_t>(ranked.begin(), ranked.size()),
                                               std::span<const std::optional<BlockType>>(kinds.begin(), kinds.size())));
    }
}
BENCHMARK(BM_MatchesByRank6x6);

// The shipped level whose search explores the most boards, solved again and again.
void BM_SolverStatesPerSecond(benchmark::State& state) {
    const Content& c = Shipped();
    const MergeLookup merges(c.Merges);
    const Level* hardest = nullptr;
    std::size_t most = 0;
    for (const Level& l : c.Levels) {
        auto r = SolveLevel(l, c.Templates, merges);
        if (r.StatesExplored >= most) {
            most = r.StatesExplored;
            hardest = &l;
        }
    }
    if (!hardest) {
        state.SkipWithError("no shipped levels");
        return;
    }
    std::size_t explored = 0;
    ResetPeakMemory();
    for (auto _ : state) {
        auto r = SolveLevel(*hardest, c.Templates, merges);
        explored += r.StatesExplored;
        benchmark::DoNotOptimize(r);
    }
    state.counters["states/s"] = benchmark::Counter(static_cast<double>(explored), benchmark::Counter::kIsRate);
    state.counters["peak MB"] = PeakMemoryMb();
    state.SetLabel(hardest->File.substr(hardest->File.find_last_of('/') + 1));
}
BENCHMARK(BM_SolverStatesPerSecond)->Unit(benchmark::kMillisecond);

// A full search of every board reachable on a 6x6 board with four pieces (the target cannot be made).
void BM_SolverExhaustive6x6(benchmark::State& state) {
    SixBySix b(4);
    std::vector<std::optional<BlockType>> impossible(36, BlockType::MISO_SOUP);
    std::size_t explored = 0;
    ResetPeakMemory();
    for (auto _ : state) {
        auto r = Solve(*b.board, impossible, b.merges);
        explored += r.StatesExplored;
        benchmark::DoNotOptimize(r);
    }
    state.counters["states/s"] = benchmark::Counter(static_cast<double>(explored), benchmark::Counter::kIsRate);
    state.counters["peak MB"] = PeakMemoryMb();
}
BENCHMARK(BM_SolverExhaustive6x6)->Unit(benchmark::kMillisecond);

// The generator's enumeration of every reachable board on the same board: boards per second.
void BM_ExploreReachable6x6(benchmark::State& state) {
    SixBySix b(4);
    std::size_t boards = 0;
    ResetPeakMemory();
    for (auto _ : state) {
        auto g = ExploreReachable(*b.board, b.merges, 5'000'000);
        boards += g.Size();
        benchmark::DoNotOptimize(g);
    }
    state.counters["boards/s"] = benchmark::Counter(static_cast<double>(boards), benchmark::Counter::kIsRate);
    state.counters["peak MB"] = PeakMemoryMb();
}
BENCHMARK(BM_ExploreReachable6x6)->Unit(benchmark::kMillisecond);

void BM_SolveShippedSet(benchmark::State& state) {
    const Content& c = Shipped();
    const MergeLookup merges(c.Merges);
    for (auto _ : state) {
        for (const Level& l : c.Levels) benchmark::DoNotOptimize(SolveLevel(l, c.Templates, merges));
    }
    state.SetLabel(std::to_string(c.Levels.size()) + " levels");
}
BENCHMARK(BM_SolveShippedSet)->Unit(benchmark::kMillisecond);

// The yardstick for the solver's states per second, in the same run: a million distinct 64-bit
// keys put in a std::unordered_set (the work a search does per board, without the rules).
void BM_YardstickHashSetInserts(benchmark::State& state) {
    std::size_t inserted = 0;
    ResetPeakMemory();
    for (auto _ : state) {
        std::unordered_set<uint64_t> set;
        GeneratorRandom r(1);
        for (int i = 0; i < 1'000'000; ++i) set.insert(r.Next());
        inserted += set.size();
        benchmark::DoNotOptimize(set);
    }
    state.counters["inserts/s"] = benchmark::Counter(static_cast<double>(inserted), benchmark::Counter::kIsRate);
    state.counters["peak MB"] = PeakMemoryMb();
}
BENCHMARK(BM_YardstickHashSetInserts)->Unit(benchmark::kMillisecond);

// The daily order of a week of dates drawn and proven, one after another on one core.
void BM_DailyOrderDraw(benchmark::State& state) {
    const Content& c = Shipped();
    int day = 0;
    for (auto _ : state) {
        const CalendarDate date{2026, 12, 20 + day % 7};
        benchmark::DoNotOptimize(GenerateDailyOrder(date, c.Templates, c.Merges));
        ++day;
    }
}
BENCHMARK(BM_DailyOrderDraw)->Unit(benchmark::kMillisecond);

// Accepted levels per minute from the first band's recipe on every core.
void BM_GenerateAcceptedPerMinute(benchmark::State& state) {
    const Content& c = Shipped();
    auto text = ReadTextFile(std::filesystem::path(SUSHI_CONTENT_DIR) / "recipes" / "1-soups.json");
    auto recipe = text ? ParseLevelRecipe(*text.Value, "1-soups.json") : LoadResult<LevelRecipe>::Fail(text.Error);
    if (!recipe) {
        state.SkipWithError(recipe.Error.c_str());
        return;
    }
    const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::size_t accepted = 0;
    uint64_t seed = 1;
    for (auto _ : state) {
        accepted += GenerateLevels(*recipe.Value, seed++, 4, threads, c.Templates, c.Merges, {}, 5000).size();
    }
    state.counters["levels/min"] = benchmark::Counter(static_cast<double>(accepted) * 60, benchmark::Counter::kIsRate);
    state.SetLabel(std::to_string(threads) + " threads");
}
BENCHMARK(BM_GenerateAcceptedPerMinute)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
