// The swipe rules' board interface over a live Board and its scene objects.
#pragma once

#include <optional>

#include "board/BoardModel.h"
#include "board/rules/SwipeBoard.h"

// Adapts a Board of scene objects to the SwipeBoard concept, so that rules written against the
// concept can run on it. Ids are plain pointers to the scene objects and each call reads their
// current state, with nothing cached. It holds the Board by reference, so the Board must outlive
// it, and an id is good only while its object exists.
class LiveBoard {
public:
    using CellId = BlockChild*;
    using BlockId = Block*;
    using TileId = Tile*;

    explicit LiveBoard(const Board& board) : _board(board) {}

    std::size_t CellCount() const { return _board.BlocksChildrenList().size(); }
    // The index is not checked; i must be below CellCount().
    CellId CellAt(std::size_t i) const { return _board.BlocksChildrenList()[i]; }
    BoardPoint CellPosition(CellId c) const { return PointOf(c->transform()); }
    BlockId BlockOf(CellId c) const { return c->Block(); }
    TileId TileOf(CellId c) const { return c->Tile(); }
    BlockType Kind(BlockId b) const { return b->Type(); }
    BoardPoint BlockPosition(BlockId b) const { return PointOf(b->transform()); }
    std::size_t BlockCellCount(BlockId b) const { return b->BlocksChildren().size(); }
    CellId BlockCellAt(BlockId b, std::size_t i) const { return b->BlocksChildren()[i]; }
    std::size_t TileCount() const { return _board.TilesList().size(); }
    TileId TileAt(std::size_t i) const { return _board.TilesList()[i]; }
    BoardPoint TilePosition(TileId t) const { return PointOf(t->transform()); }
    std::optional<CellId> CellOnTile(TileId t) const {
        // A tile without a cell gives nullopt, so a returned id is not null.
        if (BlockChild* c = t->BlockChild()) return c;
        return std::nullopt;
    }

private:
    static BoardPoint PointOf(const Engine::Transform& t) {
        Engine::Vector3 p = t.Position();
        // Board points use world x and z; the height is dropped.
        return {p.x, p.z};
    }
    const Board& _board;
};

// Stops the build here if a change makes the class miss part of the concept.
static_assert(SwipeBoard<LiveBoard>);
