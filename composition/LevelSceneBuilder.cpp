// Level scene objects from level data.
#include "composition/LevelSceneBuilder.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "board/BoardModel.h"
#include "board/GridManager.h"
#include "board/Tags.h"
#include "game/BoardRows.h"
#include "presentation/dressing/BoardDressing.h"

namespace {

using Engine::GameObject;
using Engine::Runtime;

// Derives a picture name from the kind's own name, so NIGIRI_RICE_HORIZONTAL gives
// "nigiri_rice_horizontal". A kind without a name falls back on that same picture.
std::string SpriteNameOf(BlockType kind) {
    std::string name(BlockTypeName(kind).value_or("NIGIRI_RICE_HORIZONTAL"));
    // The parameter is an unsigned char because std::tolower is undefined for negative values,
    // which a plain char may hold.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

// Builds one board, and serves the game board and the target board alike. Everything below
// `boardObject` is placed in local units of one per square, so square (2,3) sits at (2,0,3) from
// the board's origin wherever the board stands.
Board* BuildBoard(Runtime& r, GameObject* parent, const std::string& name, Engine::Vector3 origin, const Level& level,
                  const LevelBoard& data, const BoardColors& colors, const BoardDressing& dressing,
                  const BlockTemplates& templates) {
    GameObject* boardObject = r.CreateObject(name, parent);
    boardObject->transform().SetLocalPosition(origin);
    GameObject* tiles = r.CreateObject("Tiles", boardObject);
    GameObject* blocks = r.CreateObject("Blocks", boardObject);
    auto* board = boardObject->AddComponent<Board>();
    board->SetContainers(tiles, blocks);
    // Covers every kind, not only those the level starts with, because a merge may produce a kind
    // that is not on the board yet. It relies on the BlockType values running from 0 without gaps.
    for (int k = 0; k < BLOCK_TYPE_COUNT; ++k) {
        auto kind = static_cast<BlockType>(k);
        board->SetTemplate(kind, MakeBlockTemplate(kind, templates));
    }
    for (const GridSquare& square : data.Tiles) {
        GameObject* t = r.CreateObject("Tile " + std::to_string(square.x) + "," + std::to_string(square.z), tiles);
        t->transform().SetLocalPosition({static_cast<float>(square.x), 0, static_cast<float>(square.z)});
        auto* sprite = t->AddComponent<Engine::SpriteRenderer>();
        // Makes a checkerboard: (0,0) has sum 0 and is light, (1,0) has sum 1 and is dark, (1,1)
        // has sum 2 and is light again.
        sprite->sprite = (square.x + square.z) % 2 == 0 ? TILE_LIGHT_SPRITE : TILE_DARK_SPRITE;
        sprite->sortingOrder = 0;
        auto* tile = t->AddComponent<Tile>();
        tile->SetSprite(sprite);
        tile->SetColor(colors.TileColor(square.x, square.z));
        board->AddTile(tile);
    }
    if (dressing.Bottom) AddBoardBottom(r, boardObject, level.Width, level.Height, colors.Bottom);
    if (dressing.Shadow) AddBoardShadow(r, boardObject, level.Width);
    if (dressing.Photo) {
        AddBoardPhoto(r, boardObject, level.Width, level.Height);
        // A hole in the order would be white on the white photo: mark it as a shaded, empty square.
        for (int z = 0; z < level.Height; ++z) {
            for (int x = 0; x < level.Width; ++x) {
                // Only squares missing from the level's tile list go on to get a mark: a 3 by 3
                // board with 8 tiles gets exactly one.
                if (std::find(data.Tiles.begin(), data.Tiles.end(), GridSquare{x, z}) != data.Tiles.end()) continue;
                GameObject* hole = r.CreateObject("Hole " + std::to_string(x) + "," + std::to_string(z), boardObject);
                hole->transform().SetLocalPosition({static_cast<float>(x), 0, static_cast<float>(z)});
                auto* mark = hole->AddComponent<Engine::SpriteRenderer>();
                mark->color = {0.55f, 0.47f, 0.40f, 0.55f};
                // Leaves a margin of 0.09 on each side of the square, so neighbouring holes stay
                // apart.
                mark->size = {0.82f, 0.82f};
                // The same order as the tiles, which cannot clash because a hole and a tile never
                // share a square.
                mark->sortingOrder = 0;
            }
        }
    }
    for (const LevelPiece& piece : data.Pieces) {
        GameObject* b = Engine::Instantiate(MakeBlockTemplate(piece.Kind, templates), {}, {}, &blocks->transform());
        // Placed after it has been parented, so the numbers count from the board and not from the
        // world. If no object came back the piece is left out and the rest are still built.
        if (b) b->transform().SetLocalPosition({static_cast<float>(piece.X), 0, static_cast<float>(piece.Z)});
    }
    return board;
}

} // namespace

// Creates no objects itself: it returns a name and a recipe that builds a fresh block each time it
// is run. The recipe holds its own copies of the shape, sprite and name, so it stays usable after
// `templates` is gone.
Engine::ObjectTemplate MakeBlockTemplate(BlockType kind, const BlockTemplates& templates) {
    BlockShape shape = templates.Shape(kind);
    // A sprite named in the template file wins; the name derived from the kind is only the
    // fallback.
    std::string sprite = templates.Sprite(kind).empty() ? SpriteNameOf(kind) : templates.Sprite(kind);
    std::string name(BlockTypeName(kind).value_or("BLOCK"));
    return {name, [kind, shape, sprite, name](Runtime& r) {
                GameObject* root = r.CreateObject(name);
                auto* block = root->AddComponent<Block>();
                block->SetType(kind);
                // The bounds start at 0, so the block's own origin always counts as covered, even
                // if no cell is listed there.
                int minX = 0, maxX = 0, minZ = 0, maxZ = 0;
                for (const CellOffset& c : shape.Cells) {
                    GameObject* cellObject = r.CreateObject("Cell", root);
                    cellObject->transform().SetLocalPosition({static_cast<float>(c.dx), 0, static_cast<float>(c.dz)});
                    auto* child = cellObject->AddComponent<BlockChild>();
                    // The link goes both ways: the cell knows its block, and the block lists its
                    // cells.
                    child->SetBlock(block);
                    block->AddChild(child);
                    minX = std::min(minX, c.dx), maxX = std::max(maxX, c.dx);
                    minZ = std::min(minZ, c.dz), maxZ = std::max(maxZ, c.dz);
                }
                GameObject* picture = r.CreateObject("Sprite", root);
                // Centres the picture over the covered cells: for cells (0,0) and (1,0) the middle
                // is x 0.5, z 0. The 0.1 lifts it off the board plane.
                picture->transform().SetLocalPosition(
                    {(minX + maxX) * 0.5f, 0.1f, (minZ + maxZ) * 0.5f});
                auto* renderer = picture->AddComponent<Engine::SpriteRenderer>();
                renderer->sprite = sprite;
                // The bounds are inclusive, hence the + 1: x from 0 to 1 is two cells wide.
                renderer->size = {static_cast<float>(maxX - minX + 1), static_cast<float>(maxZ - minZ + 1)};
                renderer->sortingOrder = 10;
                return root;
            }};
}

// Both boards and the arrow are built before GridManager is added, because its layout carries
// pointers to them. All of them hang under the tagged grid object, which is also what the caller
// gets back.
GameObject* BuildLevelScene(Runtime& r, const Level& level, const BlockTemplates& templates) {
    GameObject* gridObject = r.CreateObject("Grid");
    gridObject->SetTag(Tags::GRID);
    Board* game = BuildBoard(r, gridObject, "GameBoard", {level.GameOrigin().x, 0, level.GameOrigin().z}, level,
                             level.Game, level.GameColors, level.GameDressing, templates);
    Board* target = BuildBoard(r, gridObject, "TargetBoard", {level.TargetOrigin().x, 0, level.TargetOrigin().z}, level,
                               level.Target, level.TargetColors, level.TargetDressing, templates);

    // The grid tilts the arrow 90 degrees about x to lay it flat, as a standing picture would
    // need; our sprites already lie on the board plane, so the picture undoes that tilt.
    GameObject* arrow = r.CreateObject("TutorialArrow", gridObject);
    // The picture is a child of its own so that its fixed tilt and offset survive while the grid
    // turns and places the parent arrow.
    GameObject* arrowPicture = r.CreateObject("Picture", arrow);
    arrowPicture->transform().SetLocalEulerAngles({-90, 0, 0});
    // Beside the piece, on the side it is to go, so that the arrow never hides it: the arrow's
    // local +y is the swipe direction once the grid has laid it flat and turned it.
    arrowPicture->transform().SetLocalPosition({0, 0.95f, 0});
    auto* arrowSprite = arrowPicture->AddComponent<Engine::SpriteRenderer>();
    arrowSprite->sprite = "tutorial_arrow";
    // Above the piece pictures at 10 and below the finger trail at 100.
    arrowSprite->sortingOrder = 50;

    auto* grid = gridObject->AddComponent<GridManager>();
    GridManager::Layout layout;
    layout.width = level.Width;
    layout.height = level.Height;
    layout.targetGridOffset = level.TargetGridOffset;
    layout.tutorialSteps = level.Tutorial;
    layout.gameBoard = game;
    layout.targetBoard = target;
    layout.tutorialArrow = arrow;
    // Copies the shapes into an object the layout shares ownership of, so the grid does not depend
    // on how long `templates` lives.
    layout.shapes = std::make_shared<const BlockShapes>(templates.Shapes);
    layout.par = level.Par;
    layout.lesson = level.Lesson;
    // The layout is moved in and must not be read after this line; the legend below comes from
    // `level` itself.
    grid->SetLayout(std::move(layout));
    gridObject->AddComponent<LevelLegend>()->SetLegend(level.Legend);
    return gridObject;
}
