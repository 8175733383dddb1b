// The PNG encoder: 8-bit RGBA through libpng, compressed and lossless; and the CRC-32 and
// Adler-32 checksums of PNG chunks and zlib streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Engine::Png {

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0);
uint32_t Adler32(const uint8_t* data, size_t size, uint32_t adler = 1);

// `rgba` holds `height` rows of `width` pixels, `stride` bytes apart, four bytes per pixel, the
// top row first. Empty when libpng fails.
std::vector<uint8_t> Encode(const uint8_t* rgba, int width, int height, int stride);
// Writes the file through a temporary name, so a failed write leaves no half file.
bool Write(const std::string& path, const uint8_t* rgba, int width, int height, int stride);

} // namespace Engine::Png
