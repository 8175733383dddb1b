// Every shipped level's stored solution wins it in the real game with par moves, and random
// boards played through the grid and through the solver's value boards end the same.
#include <filesystem>
#include <random>
#include <regex>

#include "GameFixture.h"
#include "LevelText.h"
#include "board/LiveBoard.h"
#include "board/level/LevelCheck.h"
#include "board/level/LevelFile.h"
#include "board/level/TemplateFile.h"
#include "board/rules/SwipeRules.h"
#include "game/Dependencies.h"

namespace {

// Plays levels headlessly in two suites. The first takes each level file found in the shipped
// scenes folder, saves its index, boots the game, replays the stored swipes and checks the move
// count and the new save. The second builds a board from a seed, boots the game on it and parses
// the same text into a value board, then sends each swipe to both and compares them after every
// move. Both need the save or the level text in place before the boot, and the wait for play
// before the first swipe.
std::vector<std::string> ShippedLevelFiles() {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(ShippedContentDir() / "scenes")) {
        std::string name = e.path().filename().string();
        if (std::regex_match(name, std::regex(R"(Level_\d\d\.scene)"))) names.push_back(name);
    }
    // Directory iteration has no fixed order, so sorting keeps the test order the same on every
    // machine.
    std::sort(names.begin(), names.end());
    return names;
}

BlockTemplates ShippedTemplates() { return *LoadBlockTemplates(ShippedContentDir() / BLOCK_TEMPLATES_FILE).Value; }

class ShippedLevelTest : public GameTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(ShippedLevelTest, StoredSolutionWinsWithParMoves) {
    BlockTemplates templates = ShippedTemplates();
    auto level = LoadLevelFile(ShippedContentDir() / "scenes" / GetParam(), templates);
    ASSERT_TRUE(level) << level.Error;
    ASSERT_TRUE(level.Value->Par.has_value());
    // File names count from one and saved indices from zero: "Level_07.scene" gives "07", then 7,
    // then index 6.
    int index = std::stoi(GetParam().substr(6, 2)) - 1;
    WriteText(SaveFile(), R"({"Level":)" + std::to_string(index) + R"(,"Coins":0})");
    Boot();
    UntilPlay();
    for (const LevelSwipe& s : level.Value->Solution) driver.Swipe(s.X, s.Z, s.Direction);
    driver.Until(GameState::LEVEL_COMPLETED, "until LEVEL_COMPLETED");
    EXPECT_EQ(Game().MovesCount(), *level.Value->Par);
    // Winning moves the save on by one level and leaves the coins at 0.
    EXPECT_EQ(ReadText(SaveFile()), R"({"Level":)" + std::to_string(index + 1) + R"(,"Coins":0})");
}

// The first eight characters, such as "Level_07", drop the extension, whose dot is not allowed in
// a test name.
INSTANTIATE_TEST_SUITE_P(Shipped, ShippedLevelTest, ::testing::ValuesIn(ShippedLevelFiles()),
                         [](const auto& info) { return info.param.substr(0, 8); });

// ---- Random boards through both copies of the rules ------------------------------------------

struct RandomLevel {
    std::string text;
    int width, height;
};

// A small board with a few holes, some rolls and rice, and a nigiri pair or two, as explicit
// pieces; the target asks for a single roll somewhere.
RandomLevel MakeRandomLevel(std::mt19937& rng) {
    std::uniform_int_distribution<int> side(3, 5);
    int w = side(rng), h = side(rng);
    std::vector<std::string> rows(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.'));
    std::vector<std::vector<bool>> used(static_cast<size_t>(w), std::vector<bool>(static_cast<size_t>(h)));
    // Off-board cells count as not free, so a pair reaching over the edge is rejected by the same
    // test as an overlap.
    auto free = [&](int x, int z) { return x >= 0 && z >= 0 && x < w && z < h && !used[size_t(x)][size_t(z)]; };
    std::uniform_int_distribution<int> rx(0, w - 1), rz(0, h - 1);
    for (int i = 0; i < 2; ++i) {
        int x = rx(rng), z = rz(rng);
        // A taken cell is skipped rather than drawn again, so the board may get fewer holes, and
        // below fewer pieces, than the loop counts.
        if (!free(x, z)) continue;
        used[size_t(x)][size_t(z)] = true;
        // Text rows run from the highest z down: with h = 4, z = 0 is written to row 3.
        rows[size_t(h - 1 - z)][size_t(x)] = '#';
    }
    const char* singles[] = {"HOSSOMAKI_RICE", "HOSSOMAKI_SALMON", "HOSSOMAKI_AVOCADO", "HOSSOMAKI_TUNA",
                             "HOSSOMAKI_WITH_TUNA", "MISO_SOUP"};
    const char* pairs[] = {"NIGIRI_RICE_HORIZONTAL", "NIGIRI_SALMON_HORIZONTAL", "NIGIRI_RICE_VERTICAL",
                           "NIGIRI_TUNA_VERTICAL"};
    std::string pieces;
    auto add = [&](const char* kind, int x, int z) {
        pieces += std::string(pieces.empty() ? "" : ", ") + "{\"Kind\": \"" + kind + "\", \"X\": " + std::to_string(x) +
                  ", \"Z\": " + std::to_string(z) + "}";
    };
    std::uniform_int_distribution<int> pick6(0, 5), pick4(0, 3);
    for (int i = 0; i < 5; ++i) {
        int x = rx(rng), z = rz(rng);
        if (!free(x, z)) continue;
        used[size_t(x)][size_t(z)] = true;
        add(singles[pick6(rng)], x, z);
    }
    for (int i = 0; i < 3; ++i) {
        const char* kind = pairs[pick4(rng)];
        bool horizontal = std::string(kind).find("HORIZONTAL") != std::string::npos;
        int x = rx(rng), z = rz(rng);
        // A pair is placed by its lower cell: at (1, 2) a horizontal one also takes (2, 2), a
        // vertical one (1, 3).
        int x2 = horizontal ? x + 1 : x, z2 = horizontal ? z : z + 1;
        if (!free(x, z) || !free(x2, z2)) continue;
        used[size_t(x)][size_t(z)] = used[size_t(x2)][size_t(z2)] = true;
        add(kind, x, z);
    }
    std::vector<std::string> target = rows;
    LevelText l;
    l.width = w;
    l.height = h;
    l.game = rows;
    l.target = target;
    std::string text = l.Text();
    // Pieces go in explicitly; the target holds one salmon roll at its first free tile.
    text.insert(text.rfind('}'), ", \"GamePieces\": [" + pieces + "], \"TargetPieces\": []");
    // Rows mark only holes, so the chosen tile may hold a piece at the start. Nine tiles or more
    // with at most two holes always leave one to find.
    for (int z = h - 1; z >= 0; --z) {
        for (int x = 0; x < w; ++x) {
            if (rows[size_t(h - 1 - z)][size_t(x)] == '.') {
                // 18 is the length of the searched text, so the empty list is replaced whole.
                text.replace(text.find("\"TargetPieces\": []"), 18,
                             "\"TargetPieces\": [{\"Kind\": \"HOSSOMAKI_WITH_SALMON\", \"X\": " + std::to_string(x) +
                                 ", \"Z\": " + std::to_string(z) + "}]");
                return {text, w, h};
            }
        }
    }
    return {text, w, h};
}

// The live board is wrapped so that the same KindsByRank reads both boards and the results compare
// directly.
std::vector<std::optional<BlockType>> Kinds(const Board& board) {
    auto k = KindsByRank(LiveBoard(board));
    return {k.begin(), k.end()};
}

std::vector<std::optional<BlockType>> Kinds(const ValueBoard& board) {
    auto k = KindsByRank(board);
    return {k.begin(), k.end()};
}

class RandomBoardTest : public GameTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(RandomBoardTest, EndsTheSameThroughTheGridAndTheSolversRules) {
    const uint32_t seed = GetParam();
    std::mt19937 rng(seed);
    BlockTemplates templates = ShippedTemplates();
    RandomLevel random = MakeRandomLevel(rng);
    // A layout that does not parse is redrawn from the same generator, so the final board still
    // follows from the seed.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (ParseLevel(random.text, "random", templates)) break;
        random = MakeRandomLevel(rng);
    }
    auto level = ParseLevel(random.text, "random", templates);
    ASSERT_TRUE(level) << level.Error << "\n" << random.text;
    Boot({{"Level_01", random.text}});
    UntilPlay();
    LevelBoards boards(*level.Value, templates);
    ValueBoard expected = boards.Game();
    // Read after the boot, so that the value board merges by the settings the running game uses.
    MergeLookup merges(Dependencies::MergeSettings().Merge);

    std::uniform_int_distribution<int> dir(0, 3);
    for (int move = 0; move < 25 && !Game().IsLevelCompleted(); ++move) {
        auto blocks = expected.Blocks();
        std::uniform_int_distribution<size_t> which(0, blocks.size() - 1);
        // The block is picked on the value board, which matched the grid after the previous move,
        // so its position is valid for both.
        BoardPoint at = expected.BlockPosition(blocks[which(rng)]);
        auto direction = static_cast<SwipeDirection>(dir(rng));
        SCOPED_TRACE("seed " + std::to_string(seed) + ", move " + std::to_string(move) + ": swipe " +
                     std::to_string(at.x) + " " + std::to_string(at.z) + " " + std::string(SwipeDirectionName(direction)) +
                     "\n" + random.text);

        auto cell = PickCell(expected, at);
        ASSERT_TRUE(cell);
        auto slide = ResolveSlide(expected, expected.BlockOf(*cell), direction, merges);
        // When nothing moves, the expected board stays as it is, but the grid still gets the swipe
        // and must not change either.
        if (slide.Outcome != SlideOutcome::NOTHING_MOVED) {
            auto next = Apply(expected, expected.BlockOf(*cell), slide);
            ASSERT_TRUE(next);
            expected = *next;
        }
        Grid()->ShiftBlock({at.x, 0, at.z}, direction);
        backend.AdvanceUntil([&] { return !driver.InState(GameState::MOVING); }, 5.0);
        driver.Frame();  // merged blocks go at the end of the frame
        // A fatal check, because after a first difference later swipes would no longer address the
        // same blocks.
        ASSERT_EQ(Kinds(*Grid()->GameBoard()), Kinds(expected));
    }
}

// Range leaves out its end, so this gives twelve consecutive seeds. Standard libraries may
// implement the distributions differently, so a seed repeats its board only with the same one.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomBoardTest, ::testing::Range(20261222u, 20261222u + 12u));

} // namespace
