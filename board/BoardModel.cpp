// Tile links, merging of blocks and the editing aid of the board model.
#include "board/BoardModel.h"

#include <algorithm>
#include <cmath>

// Keeps a board's list of cells, and the links between cells and tiles, in step while blocks are
// loaded, merged or restored. Awake, MergeBlocks and RestorePieces first bring the lists up to
// date and then call Refresh, which works out the links again from world positions. SetTile writes
// both ends of a link, but given null it clears only the cell's end.
void BlockChild::SetTile(::Tile* tile) {
    _tile = tile;
    if (tile) tile->SetBlockChild(this);
}

void Tile::SetColor(Engine::Color color) {
    if (auto* s = _sprite.Get()) s->color = color;
}

// Works on the local position and sets the height to 0: x = 2.5 becomes 2, while 3.5 becomes 4.
void Block::SnapToGrid() {
    Engine::Vector3 p = transform().LocalPosition();
    // nearbyint rounds halves to even under the default rounding mode.
    transform().SetLocalPosition({std::nearbyint(p.x), 0.0f, std::nearbyint(p.z)});
}

void Board::SetContainers(Engine::GameObject* tiles, Engine::GameObject* blocks) {
    _tiles = tiles;
    _blocks = blocks;
}

// A type outside 0 to BLOCK_TYPE_COUNT - 1 is ignored.
void Board::SetTemplate(BlockType type, Engine::ObjectTemplate tmpl) {
    auto i = static_cast<int32_t>(type);
    if (i >= 0 && i < BLOCK_TYPE_COUNT) _templates[static_cast<size_t>(i)] = std::move(tmpl);
}

void Board::Awake() {
    _blocksList.clear();
    _blocksChildrenList.clear();
    if (auto* blocks = _blocks.Get()) _blocksList = blocks->GetComponentsInChildren<::Block>();
    for (::Block* b : _blocksList) {
        for (::BlockChild* c : b->BlocksChildren()) _blocksChildrenList.push_back(c);
    }
    Refresh();
}

void Board::Refresh() {
    // Tiles are emptied first, or one whose cell has moved away or been removed would go on
    // pointing at it.
    for (::Tile* t : _tilesList) t->SetBlockChild(nullptr);
    for (::BlockChild* cell : _blocksChildrenList) {
        Engine::Vector3 p = cell->transform().Position();
        auto it = std::find_if(_tilesList.begin(), _tilesList.end(), [&](::Tile* t) {
            Engine::Vector3 q = t->transform().Position();
            // The match is exact and ignores height, so a cell at x = 2.001 finds no tile at x =
            // 2.
            return q.x == p.x && q.z == p.z;
        });
        // A cell off every tile breaks the level's invariants; the loader refuses such levels,
        // so here it simply stays unlinked.
        if (it != _tilesList.end()) cell->SetTile(*it);
    }
}

const Engine::ObjectTemplate& Board::GetTemplateToSpawn(BlockType type) const {
    auto i = static_cast<int32_t>(type);
    // An out-of-range type falls back to this kind, which keeps the index inside the array.
    if (i < 0 || i >= BLOCK_TYPE_COUNT) i = static_cast<int32_t>(BlockType::NIGIRI_RICE_HORIZONTAL);
    return _templates[static_cast<size_t>(i)];
}

Engine::GameObject* Board::MergeBlocks(BlockType type, ::Block* first, ::Block* second) {
    Engine::Transform* parent = _blocks ? &_blocks->transform() : nullptr;
    Engine::GameObject* copy = Engine::Instantiate(GetTemplateToSpawn(type), {0, 0, 0}, {0, 0, 0}, parent);
    // Leaves before anything has changed, so both source blocks stay on the board.
    if (!copy) return nullptr;
    // The merged block takes the second block's place, so the order of the arguments matters.
    copy->transform().SetPosition(second->transform().Position());

    auto removeCells = [this](::Block* b) {
        for (::BlockChild* c : b->BlocksChildren()) {
            auto it = std::find(_blocksChildrenList.begin(), _blocksChildrenList.end(), c);
            if (it != _blocksChildrenList.end()) _blocksChildrenList.erase(it);
        }
    };
    // The old cells leave the list before their blocks are destroyed, so Refresh can't link tiles
    // to them.
    removeCells(first);
    removeCells(second);
    if (auto* block = copy->GetComponent<::Block>()) {
        for (::BlockChild* c : block->BlocksChildren()) _blocksChildrenList.push_back(c);
    }
    runtime().Destroy(&first->gameObject());
    runtime().Destroy(&second->gameObject());
    Refresh();
    return copy;
}

void Board::RestorePieces(const BoardSnapshot& pieces) {
    // The cells list is kept up to date through merges (the blocks list is not).
    for (::BlockChild* c : _blocksChildrenList) {
        if (::Block* b = c->Block()) runtime().Destroy(&b->gameObject());
    }
    _blocksList.clear();
    _blocksChildrenList.clear();
    Engine::Transform* parent = _blocks ? &_blocks->transform() : nullptr;
    for (const PieceState& piece : pieces) {
        Engine::GameObject* copy = Engine::Instantiate(GetTemplateToSpawn(piece.Kind), {0, 0, 0}, {0, 0, 0}, parent);
        // A piece that can't be created is left out and the rest are still restored.
        if (!copy) continue;
        copy->transform().SetPosition(piece.Position);
        if (auto* block = copy->GetComponent<::Block>()) {
            _blocksList.push_back(block);
            for (::BlockChild* c : block->BlocksChildren()) _blocksChildrenList.push_back(c);
        }
    }
    Refresh();
}
