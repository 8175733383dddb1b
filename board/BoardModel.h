// The board model: tiles (cells of a board), blocks (pieces), their cells, and the board that
// links block cells to the tiles under them and replaces two blocks by a merged one.
#pragma once

#include <array>
#include <vector>

#include "board/BlockType.h"
#include "board/BoardHistory.h"
#include "platform/engine/Engine.h"

class Block;
class Tile;

// One cell of a block. Its tile link is set by Board::Refresh.
class BlockChild : public Engine::Component {
public:
    ::Block* Block() const { return _block.Get(); }
    ::Tile* Tile() const { return _tile.Get(); }
    void SetBlock(::Block* block) { _block = block; }
    void SetTile(::Tile* tile);

private:
    Engine::Ref<::Block> _block;
    Engine::Ref<::Tile> _tile;
};

// One cell of a board; holds the block cell lying on it, if any.
class Tile : public Engine::Component {
public:
    ::BlockChild* BlockChild() const { return _blockChild.Get(); }
    void SetBlockChild(::BlockChild* blockChild) { _blockChild = blockChild; }
    // Tints the tile's picture; used when levels are laid out, not while playing.
    void SetColor(Engine::Color color);
    void SetSprite(Engine::SpriteRenderer* sprite) { _sprite = sprite; }

private:
    Engine::Ref<Engine::SpriteRenderer> _sprite;
    Engine::Ref<::BlockChild> _blockChild;
};

// A piece: its kind and its cells. Its own position is that of one of its cells (the anchor).
class Block : public Engine::Component {
public:
    BlockType Type() const { return _blockType; }
    void SetType(BlockType type) { _blockType = type; }
    const std::vector<::BlockChild*>& BlocksChildren() const { return _blocksChildren; }
    void AddChild(::BlockChild* child) { _blocksChildren.push_back(child); }
    // Editing aid: rounds the local position to whole x and z (halves to even) and y to 0.
    void SnapToGrid();

private:
    BlockType _blockType = BlockType::HOSSOMAKI_RICE;
    std::vector<::BlockChild*> _blocksChildren;
};

class Board : public Engine::Component {
public:
    // Contents as the level builds them; the links are made when the board wakes.
    void SetContainers(Engine::GameObject* tiles, Engine::GameObject* blocks);
    void AddTile(::Tile* tile) { _tilesList.push_back(tile); }
    void SetTemplate(BlockType type, Engine::ObjectTemplate tmpl);

    void Awake() override;

    Engine::GameObject* Tiles() const { return _tiles.Get(); }
    Engine::GameObject* Blocks() const { return _blocks.Get(); }
    const std::vector<::Tile*>& TilesList() const { return _tilesList; }
    const std::vector<::Block*>& BlocksList() const { return _blocksList; }
    const std::vector<::BlockChild*>& BlocksChildrenList() const { return _blocksChildrenList; }

    // Rebuilds every tile link from the cells' world positions (exact x and z).
    void Refresh();
    // Replaces two blocks by one new block of `type` standing where `second` stood, and
    // returns it. The old blocks are destroyed at the end of the frame.
    Engine::GameObject* MergeBlocks(BlockType type, ::Block* first, ::Block* second);
    // Replaces every block by new ones of the snapshot's kinds at its places, listed in its
    // order, and relinks the tiles. The old blocks are destroyed at the end of the frame.
    void RestorePieces(const BoardSnapshot& pieces);

private:
    const Engine::ObjectTemplate& GetTemplateToSpawn(BlockType type) const;

    // A designer-facing field the running game never reads.
    [[maybe_unused]] BlockType _objectToSpawn = BlockType::HOSSOMAKI_RICE;
    std::array<Engine::ObjectTemplate, BLOCK_TYPE_COUNT> _templates;
    Engine::Ref<Engine::GameObject> _tiles;
    Engine::Ref<Engine::GameObject> _blocks;
    std::vector<::Tile*> _tilesList;
    std::vector<::Block*> _blocksList;
    std::vector<::BlockChild*> _blocksChildrenList;
};
