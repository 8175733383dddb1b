// The small board interface the swipe rules are written against, shared by the live grid
// (scene objects with float world positions) and the solver's compact value board.
#pragma once

#include <concepts>
#include <cstddef>
#include <optional>

#include "board/BlockType.h"

// A point on the board plane: world x and world z. Every tile of one board lies at the same
// height, so the rules never look at y.
struct BoardPoint {
    float x = 0;
    float z = 0;
    constexpr bool operator==(const BoardPoint&) const = default;
    constexpr BoardPoint operator+(BoardPoint o) const { return {x + o.x, z + o.z}; }
};

// Contract of a board the rules can read. Handles (CellId, BlockId, TileId) are small regular
// values (default-constructible, copyable, compared with ==), e.g. pointers into a scene or
// indices into an array; they stay valid for the duration of one call into the rules, which
// never change the board. A block has at most BLOCK_MAX_CELLS (8) cells.
//
//   cells   CellCount(), CellAt(i)          every block cell, in the board's BlocksChildrenList order
//           CellPosition(c)                 the cell's world (x, z)
//           BlockOf(c), TileOf(c)           the block owning the cell; the tile it is linked to
//   blocks  Kind(k), BlockPosition(k)       the block's kind and its own world (x, z)
//           BlockCellCount(k), BlockCellAt  the block's cells in its BlocksChildren order
//   tiles   TileCount(), TileAt(i)          every tile, in the board's TilesList order
//           TilePosition(t), CellOnTile(t)  the tile's world (x, z); the cell linked to it, if any
//
// Optionally a board may offer FindTileAt(point) -> std::optional<TileId>, a faster lookup
// that must return what GetTileAtPosition's scan of TilesList returns (a board whose tiles sit
// at distinct whole coordinates can answer from a grid).
template <class B>
concept SwipeBoard =
    std::regular<typename B::CellId> && std::regular<typename B::BlockId> && std::regular<typename B::TileId> &&
    requires(const B& b, const typename B::CellId c, const typename B::BlockId k,
             const typename B::TileId t, std::size_t i) {
        { b.CellCount() } -> std::convertible_to<std::size_t>;
        { b.CellAt(i) } -> std::same_as<typename B::CellId>;
        { b.CellPosition(c) } -> std::same_as<BoardPoint>;
        { b.BlockOf(c) } -> std::same_as<typename B::BlockId>;
        { b.TileOf(c) } -> std::same_as<typename B::TileId>;
        { b.Kind(k) } -> std::same_as<BlockType>;
        { b.BlockPosition(k) } -> std::same_as<BoardPoint>;
        { b.BlockCellCount(k) } -> std::convertible_to<std::size_t>;
        { b.BlockCellAt(k, i) } -> std::same_as<typename B::CellId>;
        { b.TileCount() } -> std::convertible_to<std::size_t>;
        { b.TileAt(i) } -> std::same_as<typename B::TileId>;
        { b.TilePosition(t) } -> std::same_as<BoardPoint>;
        { b.CellOnTile(t) } -> std::same_as<std::optional<typename B::CellId>>;
    };
