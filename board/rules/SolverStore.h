// The solver's store of boards: every board the search made, packed as words in one arena,
// deduplicated by an open-addressing hash set, with compact parent links to read a path back.
// Internal to the solver.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "board/rules/ValueBoard.h"

namespace SolverDetail {


inline constexpr uint32_t NONE = 0xFFFFFFFFu;
inline constexpr std::size_t WORDS_MAX = VALUE_BOARD_MAX_SQUARES / 8;
inline constexpr std::size_t MEMO_NODES_MAX = std::size_t{1} << 21;  // remembered slides: some 40 MB at most

// A board's bytes are hashed and compared as 64-bit words, as many as cover the layout's
// squares (the bytes past them are zero on every board).
using Bytes = ValueBoard::Squares;

inline uint64_t WordAt(const uint8_t* bytes, std::size_t i) {
    uint64_t w;
    std::memcpy(&w, bytes + i * 8, 8);
    return w;
}

// Every board the search made, in the order it made them, and the set of those it has seen.
// A node is its board's words, its parent's id and the swipe that led from the parent to it.
class StateStore {
public:
    explicit StateStore(int squares)
        : _squares(static_cast<std::size_t>(squares)), _words((_squares + 7) / 8), _keys(&Keys()) {
        Rehash(1u << 12);
    }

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

    // The node of `board` (whose TagOf is `tag`): the one the set knows, or a new one put in it,
    // with `added` saying which.
    uint32_t FindOrAdd(const Bytes& board, uint32_t tag, uint32_t parent, uint8_t block, SwipeDirection dir, bool& added) {
        std::size_t i = Probe(board.data(), tag);
        added = _slots[i].Id == NONE;
        if (!added) return _slots[i].Id;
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

    // A board's tag is the exclusive or of one random key per square and byte, so the tag of a
    // board one change away follows from its parent's: each written square swaps its key.
    uint32_t TagOf(const Bytes& board) const { return Tag(board.data()); }
    uint32_t TagOfNode(uint32_t id) const { return Tag(Words(id)); }
    uint32_t Rekeyed(uint32_t tag, uint8_t square, uint8_t before, uint8_t after) const {
        return tag ^ (*_keys)[square][before] ^ (*_keys)[square][after];
    }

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

    uint32_t Tag(const uint8_t* bytes) const {
        uint32_t h = 0;
        for (std::size_t i = 0; i < _squares; ++i) h ^= (*_keys)[i][bytes[i]];
        return h;
    }

    using KeyTable = std::array<std::array<uint32_t, 256>, VALUE_BOARD_MAX_SQUARES>;
    static const KeyTable& Keys() {
        static const KeyTable keys = [] {
            KeyTable k{};
            uint64_t x = 0x243F6A8885A308D3ull;
            for (auto& square : k) {
                for (auto& key : square) {  // splitmix64
                    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
                    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
                    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
                    key = static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
                }
            }
            return k;
        }();
        return keys;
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

    std::size_t _squares;
    std::size_t _words;
    const KeyTable* _keys;
    Arena _arena;
    std::vector<Link> _links;
    std::vector<Slot> _slots;
    std::size_t _used = 0;
};

} // namespace SolverDetail
