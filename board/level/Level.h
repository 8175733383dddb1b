// A level as loaded from its file: the grid, both boards, tutorial, tile colours, dressing and
// the stored solution.
//
// World coordinates. The game board stands at the scene origin: the cell in column c (0 = left)
// of drawn row r (0 = top) lies at world (x, z) = (c, Height - 1 - r), so the bottom-left cell is
// (0, 0). The target board lies beyond it in +z, as the camera framing expects (both boards and
// the gap are 2 * Height + TargetGridOffset high): its board object stands at
// (0, 0, Height + TargetGridOffset) and its cells at local (c, Height - 1 - r). Tutorial
// positions and solution swipes are world points on the game board.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "board/BlockType.h"
#include "board/SwipeDirection.h"
#include "board/rules/SwipeBoard.h"
#include "board/rules/TutorialStep.h"
#include "board/rules/ValueBoard.h"
#include "platform/engine/Math.h"

// One block: its kind and its anchor (the block's own position) in board cells. Its cells are
// its kind's template cells from there.
struct LevelPiece {
    BlockType Kind = BlockType::HOSSOMAKI_RICE;
    int X = 0;
    int Z = 0;
    bool operator==(const LevelPiece&) const = default;
};

struct LevelBoard {
    // The squares that have a tile, in TilesList order: z ascending, then x ascending.
    std::vector<GridSquare> Tiles;
    // The blocks in BlocksList order: drawn pieces in reading order of their first cell (top row
    // first, left to right), then the explicitly listed pieces in their order.
    std::vector<LevelPiece> Pieces;
};

// Checkered tiles: a tile at (x, z) with x + z even takes Primary, odd Secondary; Bottom colours
// the board's underlay.
struct BoardColors {
    Engine::Color Primary;
    Engine::Color Secondary;
    Engine::Color Bottom;
    Engine::Color TileColor(int x, int z) const { return (x + z) % 2 == 0 ? Primary : Secondary; }
};

// Which dressing components a board carries; each is laid out for the board's size (the
// caption of the photo is written at run time from the level index).
struct BoardDressing {
    bool Bottom = false;  // BoardBottom, coloured with BoardColors::Bottom
    bool Shadow = false;  // BoardShadow
    bool Photo = false;   // BoardPhoto
};

// One swipe of a solution: the world point pressed on the game board and the direction.
struct LevelSwipe {
    float X = 0;
    float Z = 0;
    SwipeDirection Direction = SwipeDirection::LEFT;
};

struct Level {
    std::string File;
    int Width = 6;
    int Height = 6;
    float TargetGridOffset = 2.0f;
    LevelBoard Game;
    LevelBoard Target;
    std::vector<TutorialStep> Tutorial;
    BoardColors GameColors;
    BoardColors TargetColors;
    BoardDressing GameDressing;
    BoardDressing TargetDressing;
    std::vector<LevelSwipe> Solution;  // empty when the file stores none
    std::optional<int> Par;
    std::string Notes;   // the designer's words about the level, empty when the file has none
    std::string Tip;     // a short line the game shows at the level's start, empty when none
    // The line the game shows at the level's start: set from the level order (AssignLessons).
    std::string Lesson;
    // The drawing's characters and the kinds they stand for.
    std::map<char, BlockType> Legend;

    BoardPoint GameOrigin() const { return {0, 0}; }
    BoardPoint TargetOrigin() const { return {0, static_cast<float>(Height) + TargetGridOffset}; }
};
