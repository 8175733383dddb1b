// The solver's store of boards: every board the search made as a key (BoardKey.h) in one
// array, with compact parent links to read a path back, and an open-addressing set of the keys
// themselves, so a lookup touches one slot's memory and nothing else. Internal to the solver.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "board/rules/BoardKey.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace SolverDetail {

// Asks the system to back a large table with large pages where it can: a lookup lands anywhere
// in the table, and with small pages most lookups would also miss the address cache.
inline void AdviseLargePages(void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t LARGE = std::uintptr_t{1} << 21;
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + LARGE - 1) & ~(LARGE - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(LARGE - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

inline constexpr uint32_t NONE = 0xFFFFFFFFu;
inline constexpr std::size_t MEMO_ENTRIES_MAX = std::size_t{1} << 23;  // remembered slides' edges: 32 MB at most

// A table of words filled with `fill`, whose memory is put on large pages where the system
// allows before any of it is touched (pages already touched stay small).
class LargeTable {
public:
    LargeTable() = default;
    LargeTable(std::size_t size, uint64_t fill) : _words(new uint64_t[size]), _size(size) {
        AdviseLargePages(_words.get(), size * sizeof(uint64_t));
        std::fill_n(_words.get(), size, fill);
    }
    uint64_t& operator[](std::size_t i) { return _words[i]; }
    const uint64_t& operator[](std::size_t i) const { return _words[i]; }
    uint64_t* data() { return _words.get(); }
    const uint64_t* data() const { return _words.get(); }
    std::size_t size() const { return _size; }
    void swap(LargeTable& other) noexcept {
        _words.swap(other._words);
        std::swap(_size, other._size);
    }

private:
    std::unique_ptr<uint64_t[]> _words;
    std::size_t _size = 0;
};

// Every board the search made, in the order it made them, and the set of those it has seen.
// A node is its board's key, its parent's id and the swipe that led from the parent to it.
// `Keys` is PackedKeys or RawKeys; the set holds each key as the words Keys::ToSlot makes.
// With `findIds` the set also answers which node a known board is (FindOrAdd); without, it
// only tells new boards from known ones.
template <class Keys>
class StateStore {
public:
    using Key = typename Keys::Key;

    explicit StateStore(const Keys& keys, bool findIds = false) : _codec(keys), _words(keys.SlotWords()), _findIds(findIds) {
        Rehash(12);
    }

    std::size_t Size() const { return _links.size(); }

    // A new node for `key`, without putting it in the set (the tutorial's layers).
    uint32_t Add(const Key& key, uint32_t parent, uint8_t block, SwipeDirection dir) {
        auto id = static_cast<uint32_t>(_links.size());
        _keys.push_back(key);
        _links.push_back({parent, block, dir});
        return id;
    }

    // A new node for `key` (whose Keys::Hash is `hash`), put in the set; NONE, adding nothing,
    // when the set knows the board.
    uint32_t AddIfNew(const Key& key, uint64_t hash, uint32_t parent, uint8_t block, SwipeDirection dir) {
        Slot slot;
        _codec.ToSlot(key, slot.data());
        const std::size_t i = Probe(slot, hash);
        if (!IsEmpty(i)) return NONE;
        return Insert(i, slot, key, parent, block, dir);
    }

    // The node of `key`: the one the set knows, or a new one put in it, with `added` saying which.
    uint32_t FindOrAdd(const Key& key, uint64_t hash, uint32_t parent, uint8_t block, SwipeDirection dir, bool& added) {
        assert(_findIds && "FindOrAdd needs a store made with findIds");
        Slot slot;
        _codec.ToSlot(key, slot.data());
        const std::size_t i = Probe(slot, hash);
        added = IsEmpty(i);
        if (!added) return _ids[i];
        return Insert(i, slot, key, parent, block, dir);
    }

    // Puts an existing node into the set (after the tutorial layers); false when known.
    bool Remember(uint32_t id) {
        Slot slot;
        _codec.ToSlot(_keys[id], slot.data());
        const std::size_t i = Probe(slot, Keys::Hash(_keys[id]));
        if (!IsEmpty(i)) return false;
        Place(i, slot, id);
        return true;
    }

    // Hints that a board of this hash is about to be looked up. Always inlined: the compiler
    // takes a function that only prefetches for one without effects and drops its calls.
    [[gnu::always_inline]] void Prefetch(uint64_t hash) const {
#if defined(__GNUC__)
        __builtin_prefetch(&_slots[(hash >> _shift) * _words]);
        if (_findIds) __builtin_prefetch(&_ids[hash >> _shift]);
#else
        (void)hash;
#endif
    }

    const Key& KeyOf(uint32_t id) const { return _keys[id]; }
    bool SameBoard(uint32_t a, uint32_t b) const { return _keys[a] == _keys[b]; }
    uint32_t Parent(uint32_t id) const { return _links[id].Parent; }
    std::pair<uint8_t, SwipeDirection> Move(uint32_t id) const { return {_links[id].Block, _links[id].Direction}; }

private:
    struct Link {
        uint32_t Parent;
        uint8_t Block;
        SwipeDirection Direction;
    };
    using Slot = std::array<uint64_t, Keys::SLOT_WORDS_MAX>;

    bool IsEmpty(std::size_t i) const { return _slots[i * _words] == EMPTY_WORD; }

    // The slot holding the key, or the empty slot where it would go. The home slot is the
    // hash's top bits.
    std::size_t Probe(const Slot& key, uint64_t hash) const {
        for (std::size_t i = hash >> _shift;; i = (i + 1) & _mask) {
            const uint64_t* s = &_slots[i * _words];
            if (s[0] == EMPTY_WORD) return i;
            bool same = s[0] == key[0];
            for (std::size_t w = 1; w < _words; ++w) same &= s[w] == key[w];
            if (same) return i;
        }
    }

    uint32_t Insert(std::size_t i, const Slot& slot, const Key& key, uint32_t parent, uint8_t block, SwipeDirection dir) {
        const uint32_t id = Add(key, parent, block, dir);
        Place(i, slot, id);
        return id;
    }

    void Place(std::size_t i, const Slot& slot, uint32_t id) {
        Copy(slot.data(), i);
        if (_findIds) _ids[i] = id;
        if (++_used * 2 > _mask + 1) Rehash(_bits + 1);
    }

    // A slot's words into slot `i`; one word is stored without a call to the library's copy.
    void Copy(const uint64_t* from, std::size_t i) {
        if (_words == 1) {
            _slots[i] = from[0];
        } else {
            std::copy(from, from + _words, _slots.data() + i * _words);
        }
    }

    void Rehash(unsigned bits) {
        assert(bits < 64 && "the table's size fits a word");
        LargeTable old((std::size_t{1} << bits) * _words, EMPTY_WORD);
        old.swap(_slots);
        std::vector<uint32_t> oldIds;
        if (_findIds) {
            oldIds.assign(std::size_t{1} << bits, NONE);
            oldIds.swap(_ids);
        }
        _bits = bits;
        _shift = 64 - bits;
        _mask = (std::size_t{1} << bits) - 1;
        for (std::size_t j = 0; j * _words < old.size(); ++j) {
            const uint64_t* from = &old[j * _words];
            if (from[0] == EMPTY_WORD) continue;
            std::size_t i = Keys::Hash(_codec.FromSlot(from)) >> _shift;
            while (!IsEmpty(i)) i = (i + 1) & _mask;
            Copy(from, i);
            if (_findIds) _ids[i] = oldIds[j];
        }
    }

    const Keys& _codec;
    std::size_t _words;
    bool _findIds;
    std::vector<Key> _keys;  // by node id
    std::vector<Link> _links;
    LargeTable _slots;  // `_words` words a slot
    std::vector<uint32_t> _ids;    // by slot, with findIds
    std::size_t _used = 0;
    std::size_t _mask = 0;  // slots - 1
    unsigned _bits = 0;
    unsigned _shift = 64;
};

}  // namespace SolverDetail
