// Text for a build without a glyph rasteriser: nothing is drawn, and the rest of the frame is.
#include "platform/draw/FontSearch.h"
#include "platform/draw/TextRaster.h"

#include "platform/engine/Log.h"

namespace Engine {

std::string FindDejaVuFont(bool) { return {}; }

} // namespace Engine

namespace Engine::Frame {

TextRaster::TextRaster() { Log::Error("Text: this build has no text rasteriser; text is not drawn"); }

TextRaster::~TextRaster() = default;

bool TextRaster::Render(const std::string&, int, bool, int, int, std::vector<uint32_t>&, int&, int&) { return false; }

std::string TextRaster::FindFont(bool) { return {}; }

TTF_Font* TextRaster::Font(int, bool) { return nullptr; }

} // namespace Engine::Frame
