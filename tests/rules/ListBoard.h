// A board kept as lists with float positions and tile links, the way the live grid keeps its
// scene objects: the reference the value board is checked against, and the board for tests of
// list order (picking ties, TilesList order in the win check).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "board/rules/BlockShapes.h"
#include "board/rules/SwipeBoard.h"
#include "board/rules/SwipeRules.h"

class ListBoard {
public:
    using CellId = int;
    using BlockId = int;
    using TileId = int;

    struct TileRec { BoardPoint p; int cell = -1; };
    struct CellRec { BoardPoint offset; int block = -1; int tile = -1; };
    struct BlockRec { BlockType kind; BoardPoint p; std::vector<int> cells; bool alive = true; };

    explicit ListBoard(BoardPoint origin = {}) : _origin(origin) {}

    // Tiles for every square of a width x height grid, in z-then-x order.
    void AddTiles(int width, int height) {
        for (int z = 0; z < height; ++z)
            for (int x = 0; x < width; ++x) AddTile(x, z);
    }
    TileId AddTile(float x, float z) {
        _tiles.push_back({{_origin.x + x, _origin.z + z}, -1});
        return static_cast<int>(_tiles.size()) - 1;
    }
    // A block with its own position at board-local (x, z) and cells at the shape's offsets,
    // appended to the children list; call Refresh() after the last one.
    BlockId AddBlock(BlockType kind, float x, float z, const BlockShape& shape) {
        BlockRec b{kind, {_origin.x + x, _origin.z + z}, {}};
        int id = static_cast<int>(_blocks.size());
        for (const CellOffset& o : shape.Cells) {
            _cells.push_back({{static_cast<float>(o.dx), static_cast<float>(o.dz)}, id, -1});
            b.cells.push_back(static_cast<int>(_cells.size()) - 1);
            _children.push_back(b.cells.back());
        }
        _blocks.push_back(b);
        return id;
    }
    void Refresh() {
        for (auto& t : _tiles) t.cell = -1;
        for (int c : _children) {
            BoardPoint p = CellPosition(c);
            for (int t = 0; t < static_cast<int>(_tiles.size()); ++t) {
                if (_tiles[t].p.x == p.x && _tiles[t].p.z == p.z) {
                    _cells[c].tile = t;
                    _tiles[t].cell = c;
                    break;
                }
            }
        }
    }
    // What the grid does with a resolved slide: move the block, or merge as MergeBlocks does.
    // (A template only because the result type needs the finished class.)
    template <class Slide>
    void Carry(BlockId block, const Slide& slide, const BlockShapes& shapes);

    // SwipeBoard
    std::size_t CellCount() const { return _children.size(); }
    CellId CellAt(std::size_t i) const { return _children[i]; }
    BoardPoint CellPosition(CellId c) const { return _blocks[_cells[c].block].p + _cells[c].offset; }
    BlockId BlockOf(CellId c) const { return _cells[c].block; }
    TileId TileOf(CellId c) const { return _cells[c].tile; }
    BlockType Kind(BlockId k) const { return _blocks[k].kind; }
    BoardPoint BlockPosition(BlockId k) const { return _blocks[k].p; }
    std::size_t BlockCellCount(BlockId k) const { return _blocks[k].cells.size(); }
    CellId BlockCellAt(BlockId k, std::size_t i) const { return _blocks[k].cells[i]; }
    std::size_t TileCount() const { return _tiles.size(); }
    TileId TileAt(std::size_t i) const { return static_cast<int>(i); }
    BoardPoint TilePosition(TileId t) const { return _tiles[t].p; }
    std::optional<CellId> CellOnTile(TileId t) const {
        if (_tiles[t].cell < 0) return std::nullopt;
        return _tiles[t].cell;
    }

    const std::vector<BlockRec>& BlockRecords() const { return _blocks; }
    BoardPoint Origin() const { return _origin; }

private:
    BlockId AddBlockAt(BlockType kind, BoardPoint world, const BlockShape& shape) {
        BlockRec b{kind, world, {}};
        int id = static_cast<int>(_blocks.size());
        for (const CellOffset& o : shape.Cells) {
            _cells.push_back({{static_cast<float>(o.dx), static_cast<float>(o.dz)}, id, -1});
            b.cells.push_back(static_cast<int>(_cells.size()) - 1);
        }
        _blocks.push_back(b);
        return id;
    }

    BoardPoint _origin;
    std::vector<TileRec> _tiles;
    std::vector<CellRec> _cells;
    std::vector<BlockRec> _blocks;
    std::vector<int> _children;
};
static_assert(SwipeBoard<ListBoard>);

template <class Slide>
void ListBoard::Carry(BlockId block, const Slide& slide, const BlockShapes& shapes) {
    if (slide.Merge) {
        BlockId other = slide.Merge->Other;
        BoardPoint at = _blocks[other].p;
        BlockId made = AddBlockAt(slide.Merge->Result, at, shapes[static_cast<size_t>(slide.Merge->Result)]);
        for (int id : {block, other}) {
            for (int c : _blocks[id].cells) std::erase(_children, c);
            _blocks[id].alive = false;
        }
        for (int c : _blocks[made].cells) _children.push_back(c);
        Refresh();
        return;
    }
    if (slide.Outcome != SlideOutcome::MOVED) return;
    // The anchor is the first cell at the block's own position; the block goes where it goes.
    BlockRec& b = _blocks[block];
    for (std::size_t i = 0; i < b.cells.size(); ++i) {
        if (_cells[b.cells[i]].offset == BoardPoint{0, 0}) {
            b.p = _tiles[slide.NextTiles[i]].p;
            break;
        }
    }
    Refresh();
}

