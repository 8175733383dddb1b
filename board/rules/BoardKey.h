// How the solver keeps a board in its store: a key it hashes and compares as whole words, made
// from the board's bytes, turned back into them, and made for a child straight from its parent's
// key and the squares a swipe writes. Internal to the solver.
//
// Two encodings share one contract, so the search is written once over either:
//   PackedKeys  two words: the anchor squares as a bit mask, and each anchor's kind in five bits
//               in square order. Every block has its kind's shape, so that is the whole board.
//               Holds boards of at most PACKED_BLOCKS_MAX blocks whose bytes are the ones Place
//               writes; a search never adds a block (a merge makes one of two), so a start board
//               that fits keeps fitting.
//   RawKeys     the bytes themselves, for every other board.
#pragma once

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "board/rules/ValueBoard.h"

namespace SolverDetail {

using Bytes = ValueBoard::Squares;
// A change as the slide memo gives it: a written square and its final byte.
using SquareWrite = std::pair<uint8_t, uint8_t>;

// A swipe's change as blocks: the blocks it takes off the board, named by their anchors (one
// for a slide, two for a merge; highest square first), and the one it puts on, by anchor and
// kind. Every change that applies puts exactly one block.
struct BlockChange {
    std::array<uint8_t, 2> Taken{};
    uint8_t TakenCount = 0;
    uint8_t Put = 0;
    uint8_t PutKind = 0;
};

// The BlockChange of writing `writes` on a board whose bytes are `board`.
inline BlockChange BlocksChanged(const BoardLayout& layout, const Bytes& board, const SquareWrite* writes, std::size_t count) {
    BlockChange c;
    // Writes come in square order; the taken anchors are kept highest first.
    for (std::size_t i = count; i-- > 0;) {
        const auto [s, b] = writes[i];
        if (layout.IsAnchorByte(board[s]) && c.TakenCount < c.Taken.size()) c.Taken[c.TakenCount++] = s;
        if (layout.IsAnchorByte(b)) {
            c.Put = s;
            c.PutKind = static_cast<uint8_t>((b & 31) - 1);
        }
    }
    return c;
}

// The first word of a set slot that holds no key (a key's hash never is): zero, so a table
// fresh from the system, whose pages it hands out cleared, needs no filling before use.
inline constexpr uint64_t EMPTY_WORD = 0;

// A 64-bit mixer (the finaliser of splitmix64): every input bit moves about half the output
// bits, so the table's index can be taken from the top bits.
inline uint64_t Mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The number of set bits. Without the processor's own instruction the compiler calls a library
// routine for std::popcount, which costs more than the few shifts and adds done in place.
inline unsigned CountBits(uint64_t x) {
#if defined(__POPCNT__) || !(defined(__x86_64__) || defined(__i386__))
    return static_cast<unsigned>(std::popcount(x));
#else
    x -= (x >> 1) & 0x5555555555555555ull;
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<unsigned>((x * 0x0101010101010101ull) >> 56);
#endif
}

class PackedKeys {
public:
    static constexpr std::size_t PACKED_BLOCKS_MAX = 12;  // five bits each in one word
    // A child's key follows from the blocks a swipe takes and puts alone (Child reads no writes),
    // and the key lists every block's anchor and kind.
    static constexpr bool BY_BLOCKS = true;
    static constexpr std::size_t BLOCKS_MAX = PACKED_BLOCKS_MAX;
    struct Key {
        uint64_t Anchors;
        uint64_t Kinds;
        bool operator==(const Key&) const = default;
    };
    // A key as words in the store: one when the anchors and the kinds fit a word together (most
    // boards: the store then takes half the memory), else two.
    static constexpr std::size_t SLOT_WORDS_MAX = 2;
    std::size_t SlotWords() const { return _oneWord ? 1 : 2; }
    void ToWords(const Key& key, uint64_t* words) const {
        if (_oneWord) {
            words[0] = key.Anchors | key.Kinds << _layout->Squares();
        } else {
            words[0] = key.Kinds;
            words[1] = key.Anchors;
        }
    }
    Key FromWords(const uint64_t* words) const {
        if (!_oneWord) return {words[1], words[0]};
        const int squares = _layout->Squares();  // under 64 when keys take one word
        return {words[0] & ((uint64_t{1} << squares) - 1), words[0] >> squares};
    }

    // The key's hash: every bit of the key moves about half of its bits, so its top bits pick a
    // slot. Mix can be undone (it maps distinct words to distinct words), so the hash, with the
    // key's words after the first, gives the key back: it stands for the first word in the set's
    // slots (ToSlot), a slot compares as the whole key, and the set orders slots by it. The top
    // bit, which a key's first word leaves clear, is set before mixing, so no hash is
    // EMPTY_WORD; a two-word key mixes its anchors into its kinds' word.
    uint64_t Hash(const Key& key) const {
        if (_oneWord) return Mix(key.Anchors | key.Kinds << _layout->Squares() | IN_USE);
        return Mix((key.Kinds | IN_USE) ^ (Mix(key.Anchors) & ~IN_USE));
    }
    void ToSlot(const Key& key, uint64_t hash, uint64_t* slot) const {
        slot[0] = hash;
        if (!_oneWord) slot[1] = key.Anchors;
    }

    // `start` is the board a search begins from; its boards never have more blocks.
    PackedKeys(const BoardLayout& layout, const Bytes& start) : _layout(&layout) {
        std::size_t blocks = 0;
        for (int s = 0; s < _layout->Squares(); ++s) blocks += _layout->IsAnchorByte(start[static_cast<size_t>(s)]);
        _oneWord = static_cast<std::size_t>(_layout->Squares()) + 5 * blocks < 64;
    }

    // Whether `board` has a packed key that gives its bytes back.
    bool Fits(const Bytes& board) const {
        std::size_t blocks = 0;
        for (int s = 0; s < _layout->Squares(); ++s) blocks += _layout->IsAnchorByte(board[static_cast<size_t>(s)]);
        if (blocks > PACKED_BLOCKS_MAX) return false;
        Bytes back{};
        Decode(Encode(board), back);
        return back == board;
    }

    Key Encode(const Bytes& board) const {
        Key key{0, 0};
        unsigned rank = 0;
        for (int s = 0; s < _layout->Squares(); ++s) {
            const uint8_t b = board[static_cast<size_t>(s)];
            if (!_layout->IsAnchorByte(b)) continue;
            key.Anchors |= uint64_t{1} << s;
            key.Kinds |= static_cast<uint64_t>((b & 31) - 1) << (5 * rank++);
        }
        return key;
    }

    void Decode(const Key& key, Bytes& out) const {
        out.fill(0);
        uint64_t kinds = key.Kinds;
        for (uint64_t m = key.Anchors; m; m &= m - 1) {
            const int anchor = std::countr_zero(m);
            const int kind = static_cast<int>(kinds & 31);
            kinds >>= 5;
            const std::size_t cells = _layout->CellCount(kind);
            for (std::size_t i = 0; i < cells; ++i) {
                out[static_cast<size_t>(anchor + _layout->Delta(kind, static_cast<int>(i)))] =
                    static_cast<uint8_t>((kind + 1) | (static_cast<int>(i) << 5));
            }
        }
    }

    // A board being expanded: its key, and the rank of each square among its anchors (how many
    // lie on lower squares), which places a changed block's kind in its children's keys. The
    // ranks are made eight squares at a time: the anchors of the groups below, spread over the
    // eight bytes, plus a table's ranks within the group.
    struct Parent {
        Key Board;
        std::array<uint8_t, VALUE_BOARD_MAX_SQUARES> Below;
    };

    void Expand(const Key& key, Bytes& out, Parent& parent) const {
        Decode(key, out);
        Rank(key, parent);
    }

    // The parent's key and ranks alone, without its bytes.
    void Rank(const Key& key, Parent& parent) const {
        parent.Board = key;
        uint64_t before = 0;
        for (std::size_t g = 0; g * 8 < static_cast<std::size_t>(_layout->Squares()); ++g) {
            const auto group = static_cast<uint8_t>(key.Anchors >> (8 * g));
            const uint64_t ranks = RANKS_IN_GROUP[group] + before * 0x0101010101010101ull;
            std::memcpy(parent.Below.data() + 8 * g, &ranks, 8);
            before += (RANKS_IN_GROUP[group] >> 56) + (group >> 7);
        }
    }

    // The anchors of the board being expanded, as a mask of squares.
    static uint64_t Anchors(const Parent& parent, const Bytes&) { return parent.Board.Anchors; }

    // The key after a slide along a row, whose change takes one block and puts it back further
    // along: every square its anchor passes is free, so no anchor lies between where it was and
    // where it stops, and its rank among the anchors, with every kind, stays as it was.
    static Key SlidAlongRow(const Parent& parent, const BlockChange& change) {
        return {(parent.Board.Anchors & ~(uint64_t{1} << change.Taken[0])) | uint64_t{1} << change.Put, parent.Board.Kinds};
    }

    // The key after `change`: the taken blocks' kinds leave it (highest rank first, so the lower
    // ranks hold), then the put block's joins at its rank among the anchors that stay. A slide
    // that keeps its block's rank, as most do, puts back the kind it took where it was.
    static Key Child(const Parent& parent, const BlockChange& change, const SquareWrite*, std::size_t) {
        uint64_t anchors = parent.Board.Anchors;
        uint64_t kinds = parent.Board.Kinds;
        const uint8_t put = change.Put;
        unsigned rank = parent.Below[put];
        for (std::size_t i = 0; i < change.TakenCount; ++i) {
            const uint8_t t = change.Taken[i];
            const uint64_t low = (uint64_t{1} << (5 * parent.Below[t])) - 1;
            kinds = (kinds & low) | ((kinds >> 5) & ~low);
            anchors &= ~(uint64_t{1} << t);
            rank -= t < put;
        }
        const uint64_t low = (uint64_t{1} << (5 * rank)) - 1;
        kinds = (kinds & low) | ((kinds & ~low) << 5) | (static_cast<uint64_t>(change.PutKind) << (5 * rank));
        anchors |= uint64_t{1} << put;
        return {anchors, kinds};
    }

private:
    static constexpr uint64_t IN_USE = uint64_t{1} << 63;
    // For each eight squares' anchors, the rank of each square within them, byte by byte.
    static constexpr std::array<uint64_t, 256> RANKS_IN_GROUP = [] {
        std::array<uint64_t, 256> ranks{};
        for (unsigned m = 0; m < 256; ++m) {
            for (unsigned i = 0, below = 0; i < 8; below += m >> i & 1, ++i) ranks[m] |= static_cast<uint64_t>(below) << (8 * i);
        }
        return ranks;
    }();

    const BoardLayout* _layout;
    bool _oneWord = false;
};

class RawKeys {
public:
    using Key = Bytes;
    // A child's key needs the squares a swipe writes.
    static constexpr bool BY_BLOCKS = false;
    static constexpr std::size_t BLOCKS_MAX = 1;

    // The bytes as words in the store.
    static constexpr std::size_t SLOT_WORDS_MAX = sizeof(Key) / 8;
    static std::size_t SlotWords() { return SLOT_WORDS_MAX; }
    static void ToWords(const Key& key, uint64_t* words) { std::memcpy(words, key.data(), sizeof(Key)); }
    static Key FromWords(const uint64_t* words) {
        Key key;
        std::memcpy(key.data(), words, sizeof(Key));
        return key;
    }

    // As PackedKeys::Hash: the first word, with the others mixed in, mixed; with the others it
    // gives the key back. It is never EMPTY_WORD: no square holds a byte whose kind field is 31,
    // so with the first square's kind field flipped (and nothing else mixed into those bits) the
    // word mixed is never zero.
    static uint64_t Hash(const Key& key) {
        uint64_t words[SLOT_WORDS_MAX];
        std::memcpy(words, key.data(), sizeof(Key));
        uint64_t rest = 0;
        for (std::size_t i = 1; i < SLOT_WORDS_MAX; ++i) rest = Mix(rest ^ words[i]);
        return Mix(words[0] ^ (rest & ~uint64_t{31}) ^ 31);
    }
    static void ToSlot(const Key& key, uint64_t hash, uint64_t* slot) {
        std::memcpy(slot, key.data(), sizeof(Key));
        slot[0] = hash;
    }

    RawKeys(const BoardLayout& layout, const Bytes&) : _layout(&layout) {}

    static Key Encode(const Bytes& board) { return board; }
    static void Decode(const Key& key, Bytes& out) { out = key; }

    struct Parent {
        Key Board;
    };
    static void Expand(const Key& key, Bytes& out, Parent& parent) {
        out = key;
        parent.Board = key;
    }
    uint64_t Anchors(const Parent&, const Bytes& board) const {
        uint64_t anchors = 0;
        for (int s = 0; s < _layout->Squares(); ++s) anchors |= uint64_t{_layout->IsAnchorByte(board[static_cast<size_t>(s)])} << s;
        return anchors;
    }

    static Key Child(const Parent& parent, const BlockChange&, const SquareWrite* writes, std::size_t count) {
        Key child = parent.Board;
        for (std::size_t i = 0; i < count; ++i) child[writes[i].first] = writes[i].second;
        return child;
    }

private:
    const BoardLayout* _layout;
};

}  // namespace SolverDetail
