// The breadth-first level solver: boards kept as packed bytes in one arena, deduplicated by an
// open-addressing hash set, with parent links to read the winning path back.
#include "board/rules/Solver.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr uint32_t NONE = 0xFFFFFFFFu;

class StateStore {
public:
    explicit StateStore(int squares) : _stride((static_cast<std::size_t>(squares) + 7) / 8 * 8) { Rehash(1u << 12); }

    std::size_t Size() const { return _parent.size(); }

    // Adds a node for `board`; with `dedupe`, returns NONE when the board is known already.
    uint32_t Add(const ValueBoard& board, uint32_t parent, uint8_t block, SwipeDirection dir, bool dedupe) {
        const uint8_t* bytes = board.Bytes().data();
        uint64_t h = Hash(bytes);
        if (dedupe) {
            std::size_t mask = _slots.size() - 1;
            for (std::size_t i = h & mask;; i = (i + 1) & mask) {
                uint32_t n = _slots[i];
                if (n == NONE) break;
                if (_hashes[n] == h && std::memcmp(Bytes(n), bytes, _stride) == 0) return NONE;
            }
        }
        auto id = static_cast<uint32_t>(_parent.size());
        _arena.insert(_arena.end(), bytes, bytes + _stride);
        _parent.push_back(parent);
        _move.push_back({block, dir});
        _hashes.push_back(h);
        if (dedupe) {
            Insert(id);
            if (++_used * 2 > _slots.size()) Rehash(_slots.size() * 2);
        }
        return id;
    }

    // Puts an existing node into the set (after the tutorial layers); false when known.
    bool Remember(uint32_t id) {
        std::size_t mask = _slots.size() - 1;
        for (std::size_t i = _hashes[id] & mask;; i = (i + 1) & mask) {
            uint32_t n = _slots[i];
            if (n == NONE) break;
            if (_hashes[n] == _hashes[id] && std::memcmp(Bytes(n), Bytes(id), _stride) == 0) return false;
        }
        Insert(id);
        if (++_used * 2 > _slots.size()) Rehash(_slots.size() * 2);
        return true;
    }

    void Load(uint32_t id, ValueBoard::Squares& out) const { std::memcpy(out.data(), Bytes(id), _stride); }
    bool SameBoard(uint32_t a, uint32_t b) const { return std::memcmp(Bytes(a), Bytes(b), _stride) == 0; }
    uint32_t Parent(uint32_t id) const { return _parent[id]; }
    std::pair<uint8_t, SwipeDirection> Move(uint32_t id) const { return _move[id]; }

private:
    const uint8_t* Bytes(uint32_t id) const { return _arena.data() + static_cast<std::size_t>(id) * _stride; }

    uint64_t Hash(const uint8_t* bytes) const {
        uint64_t h = 0x243F6A8885A308D3ull;
        for (std::size_t i = 0; i < _stride; i += 8) {
            uint64_t w;
            std::memcpy(&w, bytes + i, 8);
            h = (h ^ w) * 0x9E3779B97F4A7C15ull;
            h ^= h >> 32;
        }
        return h;
    }

    void Insert(uint32_t id) {
        std::size_t mask = _slots.size() - 1;
        std::size_t i = _hashes[id] & mask;
        while (_slots[i] != NONE) i = (i + 1) & mask;
        _slots[i] = id;
    }

    void Rehash(std::size_t capacity) {
        std::vector<uint32_t> old;
        old.swap(_slots);
        _slots.assign(capacity, NONE);
        for (uint32_t n : old) {
            if (n != NONE) Insert(n);
        }
    }

    std::size_t _stride;
    std::vector<uint8_t> _arena;
    std::vector<uint32_t> _parent;
    std::vector<std::pair<uint8_t, SwipeDirection>> _move;
    std::vector<uint64_t> _hashes;
    std::vector<uint32_t> _slots;
    std::size_t _used = 0;
};

constexpr SwipeDirection DIRECTIONS[] = {SwipeDirection::LEFT, SwipeDirection::RIGHT, SwipeDirection::UP, SwipeDirection::DOWN};

}  // namespace

SolveResult Solve(const ValueBoard& start, std::span<const std::optional<BlockType>> targetKinds,
                  const MergeLookup& merges, std::span<const TutorialStep> tutorial, const SolveOptions& options) {
    const BoardLayout& layout = start.Layout();
    const auto ranked = TilesByRank(start);
    const std::span<const uint8_t> gameByRank(ranked.begin(), ranked.size());
    auto wins = [&](const ValueBoard& b) { return MatchesByRank(b, gameByRank, targetKinds); };

    SolveResult result;
    if (wins(start)) {
        result.Status = SolveStatus::ALREADY_WON;
        return result;
    }

    StateStore store(layout.Squares());
    ValueBoard::Squares squares{};
    std::optional<uint32_t> winner;

    // The tutorial's moves, layer by layer: every board its steps allow, a no-move swipe included.
    std::vector<uint32_t> layer{store.Add(start, NONE, 0, SwipeDirection::LEFT, false)};
    for (std::size_t s = 0; s < tutorial.size() && !winner && !layer.empty(); ++s) {
        std::vector<uint32_t> next;
        for (uint32_t id : layer) {
            store.Load(id, squares);
            ValueBoard board(layout, squares);
            ++result.StatesExplored;
            for (auto block : board.Blocks()) {
                for (SwipeDirection dir : DIRECTIONS) {
                    if (!TutorialAllows(tutorial[s], board.BlockPosition(block), dir)) continue;
                    auto slide = ResolveSlide(board, block, dir, merges);
                    auto after = Apply(board, block, slide);
                    if (!after) continue;
                    uint32_t child = store.Add(*after, id, block, dir, false);
                    bool known = std::any_of(next.begin(), next.end(), [&](uint32_t n) { return store.SameBoard(n, child); });
                    if (!known) next.push_back(child);
                    if (slide.Outcome != SlideOutcome::NOTHING_MOVED && wins(*after)) {
                        winner = child;
                        break;
                    }
                }
                if (winner) break;
            }
            if (winner) break;
        }
        layer = std::move(next);
    }

    // Then the free search.
    std::vector<uint32_t> queue;
    if (!winner) {
        for (uint32_t id : layer) {
            if (store.Remember(id)) queue.push_back(id);
        }
    }
    for (std::size_t head = 0; head < queue.size() && !winner; ++head) {
        if (store.Size() >= options.MaxStates) {
            result.Status = SolveStatus::GAVE_UP;
            result.StatesSeen = store.Size();
            return result;
        }
        const uint32_t id = queue[head];
        store.Load(id, squares);
        const ValueBoard board(layout, squares);
        ++result.StatesExplored;
        for (auto block : board.Blocks()) {
            for (SwipeDirection dir : DIRECTIONS) {
                auto slide = ResolveSlide(board, block, dir, merges);
                if (slide.Outcome == SlideOutcome::NOTHING_MOVED) continue;
                auto after = Apply(board, block, slide);
                if (!after) continue;
                uint32_t child = store.Add(*after, id, block, dir, true);
                if (child == NONE) continue;
                if (wins(*after)) {
                    winner = child;
                    break;
                }
                queue.push_back(child);
            }
            if (winner) break;
        }
    }
    result.StatesSeen = store.Size();
    if (!winner) return result;

    result.Status = SolveStatus::SOLVED;
    for (uint32_t n = *winner; store.Parent(n) != NONE; n = store.Parent(n)) {
        auto [block, dir] = store.Move(n);
        result.Moves.push_back({layout.Position(block), dir});
    }
    std::reverse(result.Moves.begin(), result.Moves.end());
    return result;
}
