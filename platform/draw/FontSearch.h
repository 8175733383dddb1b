// Where the game's fonts are: shipped in content/fonts (subset by scripts/subset-fonts.sh),
// never searched in the system's font folders, so every front-end draws the same glyphs.
#pragma once

#include <string>

namespace Engine {

// The path of the shipped DejaVuSans.ttf (or its bold face): in $SUSHI_FONT_DIR when that is
// set, else in the build's content/fonts folder. The file may be missing; the reader says so.
std::string ShippedFontPath(bool bold);

} // namespace Engine
