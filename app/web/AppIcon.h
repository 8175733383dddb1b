// The installed app's icon, drawn by the game's own art: a salmon nigiri on the table's warm
// brown, as a square PNG. Made at build time (web/tools/build-site.mjs runs the module's
// sushi_icon) for the web manifest.
#pragma once

#include <string>

// Writes a size x size icon to `path`. A maskable icon fills the square edge to edge and keeps
// the piece inside the middle 80 % (a launcher may cut it to any shape); the plain one has
// rounded corners. False (with an error line) when the size is unusable or the file can't be
// written.
bool WriteAppIcon(const std::string& path, int size, bool maskable);
