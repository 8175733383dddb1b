// A list that keeps up to N elements inline and only goes to the heap past that, so the
// per-swipe working sets of the rules (a block's cells, a board's tiles) cost no allocation.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <vector>

template <class T, std::size_t N>
class SmallList {
public:
    SmallList() = default;
    SmallList(const SmallList& o) : _heap(o._heap), _size(o._size) { CopyInline(o); }
    SmallList& operator=(const SmallList& o) {
        if (this != &o) {
            _heap = o._heap;
            _size = o._size;
            CopyInline(o);
        }
        return *this;
    }

    void push_back(const T& value) {
        if (_size < N) {
            _inline[_size++] = value;
        } else {
            Grow(value);
        }
    }

    void clear() {
        _size = 0;
        _heap.clear();
        _data = _inline.data();
    }

    std::size_t size() const { return _size; }
    bool empty() const { return _size == 0; }

    T& operator[](std::size_t i) {
        assert(i < _size && "SmallList index out of range");
        return _data[i];
    }
    const T& operator[](std::size_t i) const {
        assert(i < _size && "SmallList index out of range");
        return _data[i];
    }

    T* begin() { return _data; }
    T* end() { return _data + _size; }
    const T* begin() const { return _data; }
    const T* end() const { return _data + _size; }

private:
    void Grow(const T& value) {
        if (_size == N) _heap.assign(_inline.begin(), _inline.end());
        _heap.push_back(value);
        _data = _heap.data();
        ++_size;
    }

    void CopyInline(const SmallList& o) {
        if (_size > N) {
            _data = _heap.data();
        } else {
            _data = _inline.data();
            for (std::size_t i = 0; i < _size; ++i) _inline[i] = o._inline[i];
        }
    }

    std::array<T, N> _inline;  // only the first min(size, N) are ever read
    std::vector<T> _heap;      // all elements once there are more than N
    T* _data = _inline.data();
    std::size_t _size = 0;
};

// A list of at most N elements kept inline, with no heap at all: for sets whose bound the data
// guarantees (a block's cells: templates have at most BLOCK_MAX_CELLS).
template <class T, std::size_t N>
class FixedList {
public:
    void push_back(const T& value) {
        assert(_size < N && "FixedList is full; its bound is a data invariant the loader checks");
        if (_size < N) _items[_size++] = value;
    }
    std::size_t size() const { return _size; }
    bool empty() const { return _size == 0; }
    T& operator[](std::size_t i) { return _items[i]; }
    const T& operator[](std::size_t i) const { return _items[i]; }
    T* begin() { return _items.data(); }
    T* end() { return _items.data() + _size; }
    const T* begin() const { return _items.data(); }
    const T* end() const { return _items.data() + _size; }

private:
    std::array<T, N> _items{};
    std::size_t _size = 0;
};
