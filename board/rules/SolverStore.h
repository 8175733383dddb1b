// The solver's store of boards: every board the search made as a key (BoardKey.h) in one
// array, with compact parent links to read a path back, and an open-addressing set of the keys
// themselves, so a lookup touches one slot's memory and nothing else. Internal to the solver.
#pragma once

#include <cassert>
#include <cstdint>
#include <utility>
#include <vector>

#include "board/rules/BoardKey.h"

namespace SolverDetail {

inline constexpr uint32_t NONE = 0xFFFFFFFFu;
inline constexpr std::size_t MEMO_NODES_MAX = std::size_t{1} << 21;  // remembered slides: some 40 MB at most

// Every board the search made, in the order it made them, and the set of those it has seen.
// A node is its board's key, its parent's id and the swipe that led from the parent to it.
// `Keys` is PackedKeys or RawKeys. With `findIds` the set also answers which node a known
// board is (FindOrAdd); without, it only tells new boards from known ones.
template <class Keys>
class StateStore {
public:
    using Key = typename Keys::Key;

    explicit StateStore(bool findIds = false) : _findIds(findIds) { Rehash(12); }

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
        const std::size_t i = Probe(key, hash);
        if (!(_slots[i] == Keys::EMPTY)) return NONE;
        return Insert(i, key, parent, block, dir);
    }

    // The node of `key`: the one the set knows, or a new one put in it, with `added` saying which.
    uint32_t FindOrAdd(const Key& key, uint64_t hash, uint32_t parent, uint8_t block, SwipeDirection dir, bool& added) {
        assert(_findIds && "FindOrAdd needs a store made with findIds");
        const std::size_t i = Probe(key, hash);
        added = _slots[i] == Keys::EMPTY;
        if (!added) return _ids[i];
        return Insert(i, key, parent, block, dir);
    }

    // Puts an existing node into the set (after the tutorial layers); false when known.
    bool Remember(uint32_t id) {
        const Key key = _keys[id];
        const std::size_t i = Probe(key, Keys::Hash(key));
        if (!(_slots[i] == Keys::EMPTY)) return false;
        Place(i, key, id);
        return true;
    }

    // Hints that a board of this hash is about to be looked up.
    void Prefetch(uint64_t hash) const {
#if defined(__GNUC__)
        __builtin_prefetch(&_slots[hash >> _shift]);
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

    // The slot holding the key, or the empty slot where it would go. The home slot is the
    // hash's top bits.
    std::size_t Probe(const Key& key, uint64_t hash) const {
        const std::size_t mask = _slots.size() - 1;
        for (std::size_t i = hash >> _shift;; i = (i + 1) & mask) {
            const Key& s = _slots[i];
            if (s == key || s == Keys::EMPTY) return i;
        }
    }

    uint32_t Insert(std::size_t slot, const Key& key, uint32_t parent, uint8_t block, SwipeDirection dir) {
        const uint32_t id = Add(key, parent, block, dir);
        Place(slot, key, id);
        return id;
    }

    void Place(std::size_t slot, const Key& key, uint32_t id) {
        _slots[slot] = key;
        if (_findIds) _ids[slot] = id;
        if (++_used * 2 > _slots.size()) Rehash(_bits + 1);
    }

    void Rehash(unsigned bits) {
        assert(bits < 64 && "the table's size fits a word");
        std::vector<Key> old(std::size_t{1} << bits, Keys::EMPTY);
        old.swap(_slots);
        std::vector<uint32_t> oldIds;
        if (_findIds) {
            oldIds.assign(_slots.size(), NONE);
            oldIds.swap(_ids);
        }
        _bits = bits;
        _shift = 64 - bits;
        const std::size_t mask = _slots.size() - 1;
        for (std::size_t j = 0; j < old.size(); ++j) {
            if (old[j] == Keys::EMPTY) continue;
            std::size_t i = Keys::Hash(old[j]) >> _shift;
            while (!(_slots[i] == Keys::EMPTY)) i = (i + 1) & mask;
            _slots[i] = old[j];
            if (_findIds) _ids[i] = oldIds[j];
        }
    }

    bool _findIds;
    std::vector<Key> _keys;  // by node id
    std::vector<Link> _links;
    std::vector<Key> _slots;
    std::vector<uint32_t> _ids;  // by slot, with findIds
    std::size_t _used = 0;
    unsigned _bits = 0;
    unsigned _shift = 64;
};

}  // namespace SolverDetail
