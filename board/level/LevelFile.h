// The level file (content/scenes/Level_NN.scene), written for people: JSON around boards drawn
// as rows of characters.
//
//   {
//     "Width": 4, "Height": 3, "TargetGridOffset": 2.0,
//     "Legend": {"r": "HOSSOMAKI_RICE", "s": "HOSSOMAKI_SALMON", "N": "NIGIRI_RICE_HORIZONTAL"},
//     "GameBoard":   ["r..s",      top row (highest z) first; '.' a free tile, '#' a hole,
//                     ".#..",      a legend character a cell of a block
//                     "NN.."],
//     "TargetBoard": [...],        same size, same characters
//     "GamePieces": [{"Kind": "NIGIRI_RICE_VERTICAL", "X": 3, "Z": 0}],   optional, explicit blocks
//     "TargetPieces": [...],
//     "Tutorial": [{"Positions": [[3, 2]], "Direction": "LEFT"}],         optional
//     "Colors": {"GameBoard":   {"Primary": [r,g,b,a], "Secondary": [...], "Bottom": [...]},
//                "TargetBoard": {...}},
//     "Dressing": {"GameBoard": ["BoardBottom", "BoardShadow"],
//                  "TargetBoard": ["BoardBottom", "BoardShadow", "BoardPhoto"]},
//     "Solution": [[3, 2, "left"], [0, 0, "up"]],                        optional
//     "Par": 2,                                                          optional
//     "Notes": "what the level is about, in the designer's words",      optional
//     "Tip": "a short line shown at the level's start"                    optional
//   }
//
// Pieces. Reading the drawing top row first, left to right, the first character of a block not
// yet claimed starts a piece of the legend's kind: the template cell that comes first in that
// reading order lands on it, and every other template cell must hold the same character and be
// unclaimed, or the drawing does not match the template's shape. So "NNNN" is two horizontal
// nigiri; two pieces that would be read otherwise take two legend characters of the same kind.
// Pieces listed explicitly name their anchor in board cells (x from the left, z from the bottom)
// and lie on free tiles.
//
// Loading checks everything and returns one error "<file>: <place>: <what>" or the whole level.
#pragma once

#include <filesystem>
#include <string_view>

#include "board/level/Level.h"
#include "board/level/LoadResult.h"
#include "board/level/TemplateFile.h"

inline constexpr char LEVEL_FREE_TILE = '.';
inline constexpr char LEVEL_HOLE = '#';

LoadResult<Level> ParseLevel(std::string_view text, std::string_view fileName, const BlockTemplates& templates);
LoadResult<Level> LoadLevelFile(const std::filesystem::path& file, const BlockTemplates& templates);
