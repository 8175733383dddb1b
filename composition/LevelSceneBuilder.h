// Builds a level scene's objects from a loaded level: the grid, both boards with their tiles
// and blocks, the tutorial arrow, and the block templates the merges copy.
#pragma once

#include "board/level/Level.h"
#include "board/level/TemplateFile.h"
#include "platform/engine/Engine.h"

// The template of one kind of block: a Block with one BlockChild per template cell, and a
// child carrying the piece's picture over all its cells.
Engine::ObjectTemplate MakeBlockTemplate(BlockType kind, const BlockTemplates& templates);

// Sprite names of the tiles and the board dressing.
inline constexpr const char* TILE_LIGHT_SPRITE = "tile_light";
inline constexpr const char* TILE_DARK_SPRITE = "tile_dark";

// Builds into the scene being loaded; returns the grid's object.
Engine::GameObject* BuildLevelScene(Engine::Runtime& runtime, const Level& level, const BlockTemplates& templates);
