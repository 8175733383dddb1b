// Where the DejaVu fonts are on this machine (fonts-dejavu-core), found at run time.
#pragma once

#include <string>

namespace Engine {

// The path of DejaVuSans.ttf (or the bold face), searched in $SUSHI_FONT_DIR and the usual
// system font folders; empty when there is none.
std::string FindDejaVuFont(bool bold);

} // namespace Engine
