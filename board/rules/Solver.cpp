// The breadth-first level solver: boards kept as packed words in one arena, deduplicated by an
// open-addressing hash set, with compact parent links to read the winning path back; the
// rules' slide answers remembered by the squares they read, so most swipes cost a short walk.
#include "board/rules/Solver.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

constexpr uint32_t NONE = 0xFFFFFFFFu;
constexpr std::size_t WORDS_MAX = VALUE_BOARD_MAX_SQUARES / 8;
constexpr std::size_t MEMO_NODES_MAX = std::size_t{1} << 21;  // remembered slides: some 40 MB at most

// A board's bytes are hashed and compared as 64-bit words, as many as cover the layout's
// squares (the bytes past them are zero on every board).
using Bytes = ValueBoard::Squares;

uint64_t WordAt(const uint8_t* bytes, std::size_t i) {
    uint64_t w;
    std::memcpy(&w, bytes + i * 8, 8);
    return w;
}

// Every board the search made, in the order it made them, and the set of those it has seen.
// A node is its board's words, its parent's id and the swipe that led from the parent to it.
class StateStore {
public:
    explicit StateStore(int squares) : _words((static_cast<std::size_t>(squares) + 7) / 8) { Rehash(1u << 12); }

    std::size_t Size() const { return _links.size(); }

    // A new node for `board`, without putting it in the set (the tutorial's layers).
    uint32_t Add(const Bytes& board, uint32_t parent, uint8_t block, SwipeDirection dir) {
        auto id = static_cast<uint32_t>(_links.size());
        _arena.Append(board.data(), _words);
        _links.push_back({parent, block, dir});
        return id;
    }

    // A new node for `board` (whose TagOf is `tag`), put in the set; NONE, adding nothing, when
    // the set knows the board.
    uint32_t AddIfNew(const Bytes& board, uint32_t tag, uint32_t parent, uint8_t block, SwipeDirection dir) {
        std::size_t i = Probe(board.data(), tag);
        if (_slots[i].Id != NONE) return NONE;
        const uint32_t id = Add(board, parent, block, dir);
        _slots[i] = {id, tag};
        Grown();
        return id;
    }

    // Puts an existing node into the set (after the tutorial layers); false when known.
    bool Remember(uint32_t id) {
        const uint8_t* words = Words(id);
        const uint32_t tag = Tag(words);
        std::size_t i = Probe(words, tag);
        if (_slots[i].Id != NONE) return false;
        _slots[i] = {id, tag};
        Grown();
        return true;
    }

    uint32_t TagOf(const Bytes& board) const { return Tag(board.data()); }

    // Hints that a board of this tag is about to be looked up: first its home slot, then, once
    // that has arrived, the board of the node found there.
    void PrefetchHome(uint32_t tag) const { Prefetch(&_slots[tag & (_slots.size() - 1)]); }
    void PrefetchBoard(uint32_t tag) const {
        const Slot& s = _slots[tag & (_slots.size() - 1)];
        if (s.Id != NONE && s.Tag == tag) Prefetch(Words(s.Id));
    }

    void Load(uint32_t id, Bytes& out) const {
        const uint8_t* words = Words(id);
        for (std::size_t i = 0; i < _words; ++i) std::memcpy(out.data() + i * 8, words + i * 8, 8);
    }
    bool SameBoard(uint32_t a, uint32_t b) const { return Equal(Words(a), Words(b)); }
    uint32_t Parent(uint32_t id) const { return _links[id].Parent; }
    std::pair<uint8_t, SwipeDirection> Move(uint32_t id) const { return {_links[id].Block, _links[id].Direction}; }

private:
    struct Link {
        uint32_t Parent;
        uint8_t Block;
        SwipeDirection Direction;
    };
    // A set entry: the node and 32 bits of its board's hash, whose low bits are its home slot
    // and which mostly tells two boards apart without reading the arena.
    struct Slot {
        uint32_t Id;
        uint32_t Tag;
    };

    static void Prefetch(const void* p) {
#if defined(__GNUC__)
        __builtin_prefetch(p);
#else
        (void)p;
#endif
    }

    const uint8_t* Words(uint32_t id) const { return _arena.data() + static_cast<std::size_t>(id) * _words * 8; }

    bool Equal(const uint8_t* a, const uint8_t* b) const {
        uint64_t diff = 0;
        for (std::size_t i = 0; i < _words; ++i) diff |= WordAt(a, i) ^ WordAt(b, i);
        return diff == 0;
    }

    uint32_t Tag(const uint8_t* words) const {
        uint64_t h = 0x243F6A8885A308D3ull;
        for (std::size_t i = 0; i < _words; ++i) {
            h = (h ^ WordAt(words, i)) * 0x9E3779B97F4A7C15ull;
            h ^= h >> 29;
        }
        h *= 0xBF58476D1CE4E5B9ull;
        return static_cast<uint32_t>(h >> 32);
    }

    // The slot holding the board, or the empty slot where it would go.
    std::size_t Probe(const uint8_t* words, uint32_t tag) const {
        const std::size_t mask = _slots.size() - 1;
        for (std::size_t i = tag & mask;; i = (i + 1) & mask) {
            const Slot& s = _slots[i];
            if (s.Id == NONE || (s.Tag == tag && Equal(Words(s.Id), words))) return i;
        }
    }

    void Grown() {
        if (++_used * 2 > _slots.size()) Rehash(_slots.size() * 2);
    }

    // The tags alone place every entry again: a slot's home is its tag's low bits.
    void Rehash(std::size_t capacity) {
        assert(capacity <= (std::size_t{1} << 32) && "the tag gives at most 32 bits of home slot");
        std::vector<Slot> old;
        old.swap(_slots);
        _slots.assign(capacity, {NONE, 0});
        const std::size_t mask = capacity - 1;
        for (const Slot& s : old) {
            if (s.Id == NONE) continue;
            std::size_t i = s.Tag & mask;
            while (_slots[i].Id != NONE) i = (i + 1) & mask;
            _slots[i] = s;
        }
    }

    // The nodes' boards back to back, a whole number of words each: a plain growing buffer, as
    // appending a few words to a std::vector costs more than the rest of adding a node.
    class Arena {
    public:
        const uint8_t* data() const { return _data.get(); }
        void Append(const uint8_t* bytes, std::size_t words) {
            const std::size_t n = words * 8;
            if (_size + n > _capacity) {
                const std::size_t capacity = std::max<std::size_t>(2 * _capacity, 8192);
                auto grown = std::make_unique_for_overwrite<uint8_t[]>(capacity);
                if (_size) std::memcpy(grown.get(), _data.get(), _size);
                _data = std::move(grown);
                _capacity = capacity;
            }
            for (std::size_t i = 0; i < words; ++i) std::memcpy(_data.get() + _size + i * 8, bytes + i * 8, 8);
            _size += n;
        }

    private:
        std::unique_ptr<uint8_t[]> _data;
        std::size_t _size = 0;
        std::size_t _capacity = 0;
    };

    std::size_t _words;
    Arena _arena;
    std::vector<Link> _links;
    std::vector<Slot> _slots;
    std::size_t _used = 0;
};

// The win check against bytes: the target's kind + 1 (0 for empty) on the square of each game
// tile rank the target has, compared with the kind field of the square's byte (every cell of
// a block carries its block's kind). Squares the target does not rank are masked out.
class WinCheck {
public:
    WinCheck(std::span<const uint8_t> gameByRank, std::span<const std::optional<BlockType>> targetKinds) {
        std::array<uint8_t, VALUE_BOARD_MAX_SQUARES> want{};
        std::array<uint8_t, VALUE_BOARD_MAX_SQUARES> mask{};
        _possible = gameByRank.size() >= targetKinds.size();
        for (std::size_t i = 0; i < targetKinds.size() && _possible; ++i) {
            const auto& k = targetKinds[i];
            if (k && (static_cast<int>(*k) < 0 || static_cast<int>(*k) >= BLOCK_TYPE_COUNT)) {
                _possible = false;  // no block on the game board is of a kind outside the enumeration
                break;
            }
            want[gameByRank[i]] = k ? static_cast<uint8_t>(static_cast<int>(*k) + 1) : uint8_t{0};
            mask[gameByRank[i]] = 31;
        }
        for (std::size_t i = 0; i < WORDS_MAX; ++i) {
            _want[i] = WordAt(want.data(), i);
            _mask[i] = WordAt(mask.data(), i);
        }
    }

    bool Wins(const Bytes& board) const {
        if (!_possible) return false;
        uint64_t diff = 0;
        for (std::size_t i = 0; i < WORDS_MAX; ++i) diff |= (WordAt(board.data(), i) & _mask[i]) ^ _want[i];
        return diff == 0;
    }

private:
    std::array<uint64_t, WORDS_MAX> _want{};
    std::array<uint64_t, WORDS_MAX> _mask{};
    bool _possible = true;
};

constexpr SwipeDirection DIRECTIONS[] = {SwipeDirection::LEFT, SwipeDirection::RIGHT, SwipeDirection::UP, SwipeDirection::DOWN};

// The value board seen through the rules, noting each square whose byte they read. Every
// accessor of ValueBoard reads at most the byte of the square it is handed (the layout never
// changes during a search), so the noted squares' bytes are all a slide's result depends on.
class TracingBoard {
public:
    using CellId = ValueBoard::CellId;
    using BlockId = ValueBoard::BlockId;
    using TileId = ValueBoard::TileId;

    TracingBoard(const ValueBoard& board, FixedList<uint8_t, VALUE_BOARD_MAX_SQUARES>& order) : _board(board), _order(order) {}

    std::size_t CellCount() const {
        NoteAll();
        return _board.CellCount();
    }
    CellId CellAt(std::size_t i) const {
        NoteAll();
        return _board.CellAt(i);
    }
    BoardPoint CellPosition(CellId c) const { return _board.CellPosition(c); }
    BlockId BlockOf(CellId c) const { return _board.BlockOf(Note(c)); }
    TileId TileOf(CellId c) const { return _board.TileOf(c); }
    BlockType Kind(BlockId k) const { return _board.Kind(Note(k)); }
    BoardPoint BlockPosition(BlockId k) const { return _board.BlockPosition(k); }
    std::size_t BlockCellCount(BlockId k) const { return _board.BlockCellCount(Note(k)); }
    CellId BlockCellAt(BlockId k, std::size_t i) const { return _board.BlockCellAt(Note(k), i); }
    std::size_t TileCount() const { return _board.TileCount(); }
    TileId TileAt(std::size_t i) const { return _board.TileAt(i); }
    BoardPoint TilePosition(TileId t) const { return _board.TilePosition(t); }
    std::optional<CellId> CellOnTile(TileId t) const { return _board.CellOnTile(Note(t)); }
    std::optional<TileId> FindTileAt(BoardPoint p) const { return _board.FindTileAt(p); }

private:
    uint8_t Note(uint8_t square) const {
        const uint64_t bit = uint64_t{1} << (square & 63);
        if (!(_seen & bit)) {
            _seen |= bit;
            _order.push_back(square);
        }
        return square;
    }
    void NoteAll() const {
        for (int s = 0; s < _board.Layout().Squares(); ++s) Note(static_cast<uint8_t>(s));
    }

    const ValueBoard& _board;
    FixedList<uint8_t, VALUE_BOARD_MAX_SQUARES>& _order;
    mutable uint64_t _seen = 0;
};
static_assert(SwipeBoard<TracingBoard>);

// ResolveSlide's answers, remembered for the search's whole run. A slide reads squares in an
// order that depends only on the bytes read so far, so its answers form a tree per swiped block
// and direction: each node names the next square read, each edge one byte found there, each
// leaf the result. A board walks the tree by its own bytes; where no edge fits, the rules are run
// (noting what they read) and the path is added. The rules stay the one shared copy.
class SlideMemo {
public:
    SlideMemo(const MergeLookup& merges, std::size_t maxNodes) : _merges(merges), _maxNodes(maxNodes) {
        _roots.fill(NONE);
        _edges.assign(1u << 12, {NONE, NONE});
    }

    const SlideResult<ValueBoard>& Slide(const ValueBoard& board, ValueBoard::BlockId block, SwipeDirection dir) {
        const auto& bytes = board.Bytes();
        uint32_t n = _roots[RootIndex(block, dir)];
        while (n != NONE) {
            const uint8_t square = SquareOf(n);
            const Inline& first = _first[n >> 8];
            if (square == LEAF) return _results[first.Child];
            const uint8_t v = bytes[square];
            n = first.Value == v ? first.Child : _edges[FindEdge(EdgeKey(n, v))].Child;
        }
        return Learn(board, block, dir);
    }

private:
    static constexpr uint8_t LEAF = 0xFF;
    // A node is named by its number times 256 plus the square it reads next (LEAF for a leaf),
    // so a walk needs no node record until it reaches a leaf.
    static uint8_t SquareOf(uint32_t node) { return static_cast<uint8_t>(node & 0xFF); }
    // A node's first edge, kept with the node (most nodes have one); for a leaf, Child is the
    // result's index.
    struct Inline {
        uint32_t Child;
        uint16_t Value;  // the byte, or NO_VALUE
    };
    static constexpr uint16_t NO_VALUE = 0x100;
    // The other edges of every node in one open-addressing table, keyed by node and byte.
    struct Edge {
        uint32_t Key;  // the node's number * 256 + the byte, NONE for an empty slot
        uint32_t Child;
    };

    static std::size_t RootIndex(ValueBoard::BlockId block, SwipeDirection dir) {
        return static_cast<std::size_t>(block) * 4 + static_cast<std::size_t>(dir);
    }
    static uint32_t EdgeKey(uint32_t node, uint8_t value) { return (node & ~uint32_t{0xFF}) | value; }

    // The slot holding `key`, or the empty slot where it would go (whose Child is NONE).
    std::size_t FindEdge(uint32_t key) const {
        const std::size_t mask = _edges.size() - 1;
        for (std::size_t i = (key * 0x9E3779B1u) >> 8 & mask;; i = (i + 1) & mask) {
            if (_edges[i].Key == key || _edges[i].Key == NONE) return i;
        }
    }

    uint32_t* AddEdge(uint32_t key) {
        if ((_edgeCount + 1) * 2 > _edges.size()) {
            std::vector<Edge> old(_edges.size() * 2, {NONE, NONE});
            old.swap(_edges);
            for (const Edge& e : old) {
                if (e.Key != NONE) _edges[FindEdge(e.Key)] = e;
            }
        }
        ++_edgeCount;
        Edge& e = _edges[FindEdge(key)];
        e.Key = key;
        return &e.Child;
    }

    uint32_t NewNode(uint8_t square) {
        _first.push_back({NONE, NO_VALUE});
        return static_cast<uint32_t>(_first.size() - 1) << 8 | square;
    }

    const SlideResult<ValueBoard>& Learn(const ValueBoard& board, ValueBoard::BlockId block, SwipeDirection dir) {
        FixedList<uint8_t, VALUE_BOARD_MAX_SQUARES> order;
        const SlideResult<TracingBoard> traced = ResolveSlide(TracingBoard(board, order), block, dir, _merges);
        _scratch.Outcome = traced.Outcome;
        _scratch.NextTiles = traced.NextTiles;
        _scratch.Merge.reset();
        if (traced.Merge) _scratch.Merge = MergeHit<ValueBoard>{traced.Merge->Result, traced.Merge->PossibleTile, traced.Merge->Other};
        if (_first.size() + order.size() + 1 > _maxNodes) return _scratch;

        // Follow the known part of the path, then grow the rest of it.
        const auto& bytes = board.Bytes();
        uint32_t n = _roots[RootIndex(block, dir)];
        if (n == NONE) n = _roots[RootIndex(block, dir)] = NewNode(order.empty() ? LEAF : order[0]);
        for (std::size_t j = 0;; ++j) {
            const uint8_t square = j < order.size() ? order[j] : LEAF;
            if (SquareOf(n) != square) {
                assert(false && "a slide reads the same squares while it finds the same bytes");
                return _scratch;
            }
            if (square == LEAF) {
                _first[n >> 8].Child = static_cast<uint32_t>(_results.size());
                _results.push_back(_scratch);
                return _results.back();
            }
            const uint8_t v = bytes[square];
            Inline& first = _first[n >> 8];
            if (first.Value == v) {
                n = first.Child;
                continue;
            }
            const uint32_t key = EdgeKey(n, v);
            uint32_t child = first.Value == NO_VALUE ? NONE : _edges[FindEdge(key)].Child;
            if (child == NONE) {
                child = NewNode(j + 1 < order.size() ? order[j + 1] : LEAF);
                Inline& slot = _first[n >> 8];  // NewNode may have moved it
                if (slot.Value == NO_VALUE) {
                    slot = {child, v};
                } else {
                    *AddEdge(key) = child;
                }
            }
            n = child;
        }
    }

    const MergeLookup& _merges;
    std::size_t _maxNodes;
    std::array<uint32_t, VALUE_BOARD_MAX_SQUARES * 4> _roots;
    std::vector<Inline> _first;  // by node number
    std::vector<Edge> _edges;
    std::size_t _edgeCount = 0;
    std::vector<SlideResult<ValueBoard>> _results;
    SlideResult<ValueBoard> _scratch;
};

}  // namespace

SolveResult Solve(const ValueBoard& start, std::span<const std::optional<BlockType>> targetKinds,
                  const MergeLookup& merges, std::span<const TutorialStep> tutorial, const SolveOptions& options) {
    const BoardLayout& layout = start.Layout();
    const auto ranked = TilesByRank(start);
    const std::span<const uint8_t> gameByRank(ranked.begin(), ranked.size());
    const WinCheck winCheck(gameByRank, targetKinds);
    auto wins = [&](const Bytes& board) {
        const bool won = winCheck.Wins(board);
        assert(won == MatchesByRank(ValueBoard(layout, board), gameByRank, targetKinds) &&
               "the byte win check agrees with the rules' win check");
        return won;
    };

    SolveResult result;
    if (wins(start.Bytes())) {
        result.Status = SolveStatus::ALREADY_WON;
        return result;
    }

    StateStore store(layout.Squares());
    Bytes squares{};
    Bytes after{};
    std::optional<uint32_t> winner;

    // The tutorial's moves, layer by layer: every board its steps allow, a no-move swipe included.
    std::vector<uint32_t> layer{store.Add(start.Bytes(), NONE, 0, SwipeDirection::LEFT)};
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
                    if (!ApplyTo(board, block, slide, after)) continue;
                    uint32_t child = store.Add(after, id, block, dir);
                    bool known = std::any_of(next.begin(), next.end(), [&](uint32_t n) { return store.SameBoard(n, child); });
                    if (!known) next.push_back(child);
                    if (slide.Outcome != SlideOutcome::NOTHING_MOVED && wins(after)) {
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
    SlideMemo memo(merges, MEMO_NODES_MAX);
    struct Child {
        Bytes Board;
        uint32_t Tag;
        uint8_t Block;
        SwipeDirection Direction;
    };
    std::vector<Child> children(VALUE_BOARD_MAX_SQUARES * 4);  // a board has at most one block per square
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
        // Every board one swipe away first, so the set's memory for all of them is fetched at
        // once; then they are taken in swipe order, as one at a time would.
        std::size_t childCount = 0;
        for (auto block : board.Blocks()) {
            for (SwipeDirection dir : DIRECTIONS) {
                const auto& slide = memo.Slide(board, block, dir);
                if (slide.Outcome == SlideOutcome::NOTHING_MOVED) continue;
                Child& c = children[childCount];
                if (!ApplyTo(board, block, slide, c.Board)) continue;
                ++childCount;
                c.Tag = store.TagOf(c.Board);
                c.Block = block;
                c.Direction = dir;
                store.PrefetchHome(c.Tag);
            }
        }
        for (std::size_t i = 0; i < childCount; ++i) store.PrefetchBoard(children[i].Tag);
        for (std::size_t i = 0; i < childCount; ++i) {
            const Child& c = children[i];
            uint32_t child = store.AddIfNew(c.Board, c.Tag, id, c.Block, c.Direction);
            if (child == NONE) continue;
            if (wins(c.Board)) {
                winner = child;
                break;
            }
            queue.push_back(child);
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
