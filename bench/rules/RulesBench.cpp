// Speed of the swipe rules on a full 6x6 board, of the win check, and of the solver: its
// states per second on the largest shipped level and the time to solve the whole shipped set.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "board/level/LevelCheck.h"
#include "board/level/LevelFile.h"
#include "board/level/MergeTableFile.h"
#include "board/level/TemplateFile.h"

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
    for (auto _ : state) {
        auto r = SolveLevel(*hardest, c.Templates, merges);
        explored += r.StatesExplored;
        benchmark::DoNotOptimize(r);
    }
    state.counters["states/s"] = benchmark::Counter(static_cast<double>(explored), benchmark::Counter::kIsRate);
    state.SetLabel(hardest->File.substr(hardest->File.find_last_of('/') + 1));
}
BENCHMARK(BM_SolverStatesPerSecond)->Unit(benchmark::kMillisecond);

// A full search of every board reachable on a 6x6 board with four pieces (the target cannot be made).
void BM_SolverExhaustive6x6(benchmark::State& state) {
    SixBySix b(4);
    std::vector<std::optional<BlockType>> impossible(36, BlockType::MISO_SOUP);
    std::size_t explored = 0;
    for (auto _ : state) {
        auto r = Solve(*b.board, impossible, b.merges);
        explored += r.StatesExplored;
        benchmark::DoNotOptimize(r);
    }
    state.counters["states/s"] = benchmark::Counter(static_cast<double>(explored), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SolverExhaustive6x6)->Unit(benchmark::kMillisecond);

void BM_SolveShippedSet(benchmark::State& state) {
    const Content& c = Shipped();
    const MergeLookup merges(c.Merges);
    for (auto _ : state) {
        for (const Level& l : c.Levels) benchmark::DoNotOptimize(SolveLevel(l, c.Templates, merges));
    }
    state.SetLabel(std::to_string(c.Levels.size()) + " levels");
}
BENCHMARK(BM_SolveShippedSet)->Unit(benchmark::kMillisecond);

}  // namespace
