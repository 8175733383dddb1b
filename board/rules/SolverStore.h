// The solver's store of boards: every board the search made as a key (BoardKey.h) in one
// array, with compact parent links to read a path back, and an open-addressing set of the keys
// themselves, so a lookup touches one slot's memory and nothing else. Internal to the solver.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <memory>
#include <new>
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

// A table of words, all zero, whose memory is put on large pages where the system allows
// before any of it is touched. A large one is mapped straight from the system, whose pages come
// cleared, so it is not filled by hand: its pages are first touched where keys go in.
class LargeTable {
public:
    LargeTable() = default;
    explicit LargeTable(std::size_t size) : _size(size) {
#if defined(__linux__)
        const std::size_t bytes = size * sizeof(uint64_t);
        if (bytes >= LARGE_PAGE) {
            _mapped = bytes + LARGE_PAGE;  // room to start on a large page's boundary
            void* map = mmap(nullptr, _mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (map == MAP_FAILED) throw std::bad_alloc();
            _map = map;
            const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(map) + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1);
            _data = reinterpret_cast<uint64_t*>(start);
            AdviseLargePages(_data, bytes);
            return;
        }
#endif
        _owned.reset(new uint64_t[size]());
        _data = _owned.get();
    }
    ~LargeTable() { Unmap(); }
    LargeTable(const LargeTable&) = delete;
    LargeTable& operator=(const LargeTable&) = delete;

    uint64_t& operator[](std::size_t i) { return _data[i]; }
    const uint64_t& operator[](std::size_t i) const { return _data[i]; }
    uint64_t* data() { return _data; }
    const uint64_t* data() const { return _data; }
    std::size_t size() const { return _size; }
    void swap(LargeTable& other) noexcept {
        _owned.swap(other._owned);
        std::swap(_data, other._data);
        std::swap(_size, other._size);
        std::swap(_map, other._map);
        std::swap(_mapped, other._mapped);
    }

private:
    static constexpr std::size_t LARGE_PAGE = std::size_t{1} << 21;
    void Unmap() {
#if defined(__linux__)
        if (_map) munmap(_map, _mapped);
#endif
    }

    std::unique_ptr<uint64_t[]> _owned;  // a small table's words
    uint64_t* _data = nullptr;
    std::size_t _size = 0;
    void* _map = nullptr;  // a large table's mapping, and its length
    std::size_t _mapped = 0;
};

// Every board the search made, in the order it made them, and the set of those it has seen.
// A node is its board's key, its parent's id and the swipe that led from the parent to it.
// `Keys` is PackedKeys or RawKeys. The set is an open-addressing table of slots (Keys::ToSlot:
// the key's hash, then its words after the first), kept in increasing order of the hash: each
// key lies at or after its home slot (the hash's top bits) with no empty slot in between, and
// the table does not wrap around but ends in spare slots, the last always empty. A lookup stops
// at the first slot whose hash is not smaller, and growing merges the slots in order into a
// table twice the size in one pass, with no lookups.
// With `findIds` the set also answers which node a known board is (FindOrAdd); without, it
// only tells new boards from known ones.
template <class Keys>
class StateStore {
public:
    using Key = typename Keys::Key;

    explicit StateStore(const Keys& keys, bool findIds = false) : _codec(keys), _words(keys.SlotWords()), _findIds(findIds) {
        Rehash(12, SPARE_SLOTS);
    }

    std::size_t Size() const { return _links.size(); }

    // A new node for `key`, without putting it in the set (the tutorial's layers).
    uint32_t Add(const Key& key, uint32_t parent, uint8_t block, SwipeDirection dir) {
        auto id = static_cast<uint32_t>(_links.size());
        Slot words;
        _codec.ToWords(key, words.data());
        if (_words == 1) {
            _keys.push_back(words[0]);
        } else {
            _keys.insert(_keys.end(), words.begin(), words.begin() + static_cast<std::ptrdiff_t>(_words));
        }
        _links.push_back({parent, block, static_cast<uint8_t>(dir)});
        return id;
    }

    // A new node for `key` (whose Keys::Hash is `hash`), put in the set; NONE, adding nothing,
    // when the set knows the board.
    uint32_t AddIfNew(const Key& key, uint64_t hash, uint32_t parent, uint8_t block, SwipeDirection dir) {
        Slot slot;
        _codec.ToSlot(key, hash, slot.data());
        std::size_t i;
        if (Find(slot, i)) return NONE;
        const uint32_t id = Add(key, parent, block, dir);
        Place(i, slot, id);
        return id;
    }

    // The node of `key`: the one the set knows, or a new one put in it, with `added` saying which.
    uint32_t FindOrAdd(const Key& key, uint64_t hash, uint32_t parent, uint8_t block, SwipeDirection dir, bool& added) {
        assert(_findIds && "FindOrAdd needs a store made with findIds");
        Slot slot;
        _codec.ToSlot(key, hash, slot.data());
        std::size_t i;
        added = !Find(slot, i);
        if (!added) return _ids[i];
        const uint32_t id = Add(key, parent, block, dir);
        Place(i, slot, id);
        return id;
    }

    // Puts an existing node into the set (after the tutorial layers); false when known.
    bool Remember(uint32_t id) {
        const Key key = KeyOf(id);
        Slot slot;
        _codec.ToSlot(key, _codec.Hash(key), slot.data());
        std::size_t i;
        if (Find(slot, i)) return false;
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

    Key KeyOf(uint32_t id) const { return _codec.FromWords(&_keys[id * _words]); }
    bool SameBoard(uint32_t a, uint32_t b) const {
        return std::equal(&_keys[a * _words], &_keys[a * _words] + _words, &_keys[b * _words]);
    }
    uint32_t Parent(uint32_t id) const { return _links[id].Parent; }
    std::pair<uint8_t, SwipeDirection> Move(uint32_t id) const {
        return {_links[id].Block, static_cast<SwipeDirection>(_links[id].Direction)};
    }

private:
    // Eight bytes: the direction is kept in a byte, not in its enumeration's four.
    struct Link {
        uint32_t Parent;
        uint8_t Block;
        uint8_t Direction;
    };
    static_assert(sizeof(Link) == 8, "a node's link packs into one word");
    using Slot = std::array<uint64_t, Keys::SLOT_WORDS_MAX>;
    // Slots past the last home, where the keys homed near the end go on, to begin with; doubled
    // whenever they run out (only keys of hashes that crowd the last homes fill them).
    static constexpr std::size_t SPARE_SLOTS = 64;

    bool IsEmpty(std::size_t i) const { return _slots[i * _words] == EMPTY_WORD; }

    // Whether the set holds the key of `slot`; `at` is its slot, else the slot where it goes.
    // Keys of a smaller hash are passed over (an empty slot's hash, zero, wraps round to the
    // largest when one is taken, so one comparison stops at it too).
    bool Find(const Slot& slot, std::size_t& at) const {
        const uint64_t hash = slot[0];
        std::size_t i = hash >> _shift;
        if (_words == 1) {
            while (_slots[i] - 1 < hash - 1) ++i;
            at = i;
            return _slots[i] == hash;
        }
        for (;; ++i) {
            const uint64_t* s = &_slots[i * _words];
            if (s[0] - 1 < hash - 1) continue;
            if (s[0] != hash) break;
            if (std::equal(s + 1, s + _words, slot.data() + 1)) {
                at = i;
                return true;
            }
        }
        at = i;
        return false;
    }

    // Puts `slot`, of node `id`, on slot `i` where Find said it goes, moving the keys from there
    // to the next empty slot up by one; first gives the table more spare slots when that would
    // take its last one.
    void Place(std::size_t i, const Slot& slot, uint32_t id) {
        std::size_t empty = i;
        while (!IsEmpty(empty)) ++empty;
        if (empty + 1 >= _slotCount) {
            Rehash(_bits, 2 * (_slotCount - (std::size_t{1} << _bits)));
            const bool known = Find(slot, i);
            assert(!known && "a key placed is new to the set");
            (void)known;
            Place(i, slot, id);
            return;
        }
        if (_words == 1) {
            // Most runs move no key or one: a loop, not a call to the library's copy.
            for (std::size_t j = empty; j > i; --j) _slots[j] = _slots[j - 1];
            _slots[i] = slot[0];
        } else {
            std::copy_backward(&_slots[i * _words], &_slots[empty * _words], &_slots[(empty + 1) * _words]);
            std::copy(slot.begin(), slot.begin() + static_cast<std::ptrdiff_t>(_words), &_slots[i * _words]);
        }
        if (_findIds) {
            std::copy_backward(&_ids[i], &_ids[empty], &_ids[empty + 1]);
            _ids[i] = id;
        }
        if (++_used * 2 > (std::size_t{1} << _bits)) Rehash(_bits + 1, _slotCount - (std::size_t{1} << _bits));
    }

    // A table of 2^bits homes and `spare` slots after them (more when the keys need them)
    // holding every key: the old slots in order, each key on its home or just after the one
    // before, whichever is later. Empty slots are copied too, on the slot after the last key,
    // which stays free for the next: that keeps the loop free of a branch that guesses wrong
    // half the time.
    void Rehash(unsigned bits, std::size_t spare) {
        assert(bits < 48 && "the table's size fits a word");
        for (;; spare *= 2) {
            const std::size_t count = (std::size_t{1} << bits) + spare;
            LargeTable fresh(count * _words);
            std::vector<uint32_t> ids(_findIds ? count : 0, NONE);
            const unsigned shift = 64 - bits;
            // Locals, not members, so the compiler keeps them in registers while storing words.
            const std::size_t words = _words;
            const bool findIds = _findIds;
            const uint64_t* from = _slots.data();
            uint64_t* to = fresh.data();
            std::size_t next = 0;  // the slot after the last key placed
            bool fits = true;
            for (std::size_t j = 0; j < _slotCount; ++j, from += words) {
                const uint64_t first = from[0];
                const std::size_t at = std::max<std::size_t>(first >> shift, next);
                // The last slot stays empty. Whether the slot is empty is asked second: the
                // processor cannot guess it, while the end is almost never reached.
                if (at + 1 >= count && first != EMPTY_WORD) {
                    fits = false;
                    break;
                }
                if (words == 1) {
                    to[at] = first;
                } else {
                    std::copy(from, from + words, to + at * words);
                }
                if (findIds) ids[at] = _ids[j];
                next = first != EMPTY_WORD ? at + 1 : next;
            }
            if (!fits) continue;
            fresh.swap(_slots);
            _ids.swap(ids);
            _bits = bits;
            _shift = shift;
            _slotCount = count;
            return;
        }
    }

    const Keys& _codec;
    std::size_t _words;
    bool _findIds;
    std::vector<uint64_t> _keys;  // by node id: its key's words (Keys::ToWords), `_words` each
    std::vector<Link> _links;
    LargeTable _slots;  // `_words` words a slot
    std::vector<uint32_t> _ids;    // by slot, with findIds
    std::size_t _used = 0;
    std::size_t _slotCount = 0;  // homes and spare slots
    unsigned _bits = 0;
    unsigned _shift = 64;
};

}  // namespace SolverDetail
