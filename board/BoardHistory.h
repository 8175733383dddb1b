// The board's pieces as values (kind and place of every block, in board order), kept before each
// swipe that changed the board so that the grid can take swipes back or start the level over.
#pragma once

#include <cstddef>
#include <vector>

#include "board/BlockType.h"
#include "platform/engine/Math.h"

class Board;

struct PieceState {
    BlockType Kind = BlockType::HOSSOMAKI_RICE;
    Engine::Vector3 Position;  // the block's own world position (its anchor cell)
    bool operator==(const PieceState&) const = default;
};

// Every block of a board, in the order its cells first appear in BlocksChildrenList, which is
// also the order a restored board lists them in.
using BoardSnapshot = std::vector<PieceState>;

BoardSnapshot TakeSnapshot(const Board& board);

// The boards before each board-changing swipe, oldest first, and the board as the level loaded.
class BoardHistory {
public:
    void Reset(BoardSnapshot start) {
        _start = std::move(start);
        _undo.clear();
    }
    void Push(BoardSnapshot before) { _undo.push_back(std::move(before)); }
    // The board before the last change, taken off the history; the start when it is empty.
    BoardSnapshot Pop() {
        if (_undo.empty()) return _start;
        BoardSnapshot last = std::move(_undo.back());
        _undo.pop_back();
        return last;
    }
    void Clear() { _undo.clear(); }
    std::size_t Depth() const { return _undo.size(); }
    const BoardSnapshot& Start() const { return _start; }

private:
    BoardSnapshot _start;
    std::vector<BoardSnapshot> _undo;
};
