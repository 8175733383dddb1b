// Drawing a live board in the level file's characters.
#include "game/BoardRows.h"

#include <cmath>
#include <string_view>

#include "board/BoardModel.h"
#include "board/level/LevelFile.h"

namespace {

// Characters for the kinds a level's legend lacks, tried in this order.
constexpr std::string_view SPARE_CHARACTERS =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!$%&*+-/:;<=>?@^_~";

// The level's characters for each kind.
std::map<BlockType, std::vector<char>> CharactersByKind(const std::map<char, BlockType>& legend) {
    std::map<BlockType, std::vector<char>> byKind;
    for (const auto& [c, kind] : legend) byKind[kind].push_back(c);
    return byKind;
}

// The spare character of a kind the legend lacks: the one it was given before, or the next one
// neither the legend nor an earlier spare uses.
char SpareCharacter(BlockType kind, const std::map<char, BlockType>& legend, std::map<BlockType, char>& spares) {
    if (auto it = spares.find(kind); it != spares.end()) return it->second;
    for (char c : SPARE_CHARACTERS) {
        bool used = legend.count(c) > 0;
        for (const auto& [k, taken] : spares) used |= taken == c;
        if (used) continue;
        spares[kind] = c;
        return c;
    }
    return '?';
}

int Cell(float v) { return static_cast<int>(std::lround(v)); }

} // namespace

BoardRows DrawBoardRows(const Board& board, int width, int height, const std::map<char, BlockType>& legend,
                        std::map<BlockType, char>& spares) {
    BoardRows out;
    if (width <= 0 || height <= 0) return out;
    const Engine::Vector3 origin = board.transform().Position();
    auto inside = [&](int x, int z) { return x >= 0 && x < width && z >= 0 && z < height; };

    // Rows are indexed top first: row r holds z = height - 1 - r.
    out.Rows.assign(static_cast<size_t>(height), std::string(static_cast<size_t>(width), LEVEL_HOLE));
    std::vector<std::vector<const Block*>> blockAt(static_cast<size_t>(height),
                                                   std::vector<const Block*>(static_cast<size_t>(width), nullptr));
    for (const Tile* tile : board.TilesList()) {
        Engine::Vector3 p = tile->transform().Position() - origin;
        int x = Cell(p.x), z = Cell(p.z);
        if (!inside(x, z)) continue;
        size_t r = static_cast<size_t>(height - 1 - z);
        out.Rows[r][static_cast<size_t>(x)] = LEVEL_FREE_TILE;
        if (const BlockChild* child = tile->BlockChild()) blockAt[r][static_cast<size_t>(x)] = child->Block();
    }

    // Each block's cells, blocks in reading order of their first cell.
    std::vector<const Block*> order;
    std::map<const Block*, std::vector<std::pair<int, int>>> cellsOf;
    for (int r = 0; r < height; ++r) {
        for (int x = 0; x < width; ++x) {
            const Block* block = blockAt[static_cast<size_t>(r)][static_cast<size_t>(x)];
            if (!block) continue;
            if (!cellsOf.count(block)) order.push_back(block);
            cellsOf[block].push_back({r, x});
        }
    }

    // A block avoids the characters of the blocks drawn before it that it touches, while its
    // kind has another.
    const auto byKind = CharactersByKind(legend);
    std::map<const Block*, char> chosen;
    auto touchesOneDrawnAs = [&](const Block* block, char c) {
        constexpr std::pair<int, int> SIDES[] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
        for (auto [r, x] : cellsOf.at(block)) {
            for (auto [dr, dx] : SIDES) {
                int nr = r + dr, nx = x + dx;
                if (nr < 0 || nr >= height || nx < 0 || nx >= width) continue;
                auto it = chosen.find(blockAt[static_cast<size_t>(nr)][static_cast<size_t>(nx)]);
                if (it != chosen.end() && it->first != block && it->second == c) return true;
            }
        }
        return false;
    };
    for (const Block* block : order) {
        auto known = byKind.find(block->Type());
        std::vector<char> options = known != byKind.end() ? known->second
                                                           : std::vector<char>{SpareCharacter(block->Type(), legend, spares)};
        char pick = options.front();
        for (char c : options) {
            if (touchesOneDrawnAs(block, c)) continue;
            pick = c;
            break;
        }
        chosen[block] = pick;
        out.Legend[pick] = block->Type();
        for (auto [r, x] : cellsOf.at(block)) out.Rows[static_cast<size_t>(r)][static_cast<size_t>(x)] = pick;
        Engine::Vector3 p = block->transform().Position() - origin;
        out.Pieces.push_back({block->Type(), Cell(p.x), Cell(p.z)});
    }
    return out;
}
