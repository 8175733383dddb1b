// PNG encoding through libpng (stb_image_write in the browser build; both compressed and lossless),
// and the checksums PNG and zlib use.
#include "platform/draw/PngWriter.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#ifndef __wasi__
#include <png.h>
#endif

namespace Engine::Png {

namespace {

// Each entry is the effect of one byte on the checksum, from eight shift steps on the reflected
// polynomial. Entry 128 shifts down to 1 in seven steps, and the eighth makes it 0xEDB88320. The
// static local is built on the first call and shared afterwards.
const std::array<uint32_t, 256>& CrcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

} // namespace

// Long input can be summed in pieces by passing the last result back as `crc`: the inversion on
// entry undoes the one on return. Empty input gives `crc` back unchanged.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc) {
    const auto& table = CrcTable();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

uint32_t Adler32(const uint8_t* data, size_t size, uint32_t adler) {
    // The running value packs two sums: `a` adds the bytes, `b` adds every value `a` takes. From
    // the default 1, the single byte 97 gives a = 98 and b = 98, so 0x00620062.
    uint32_t a = adler & 0xFFFF, b = adler >> 16;
    constexpr uint32_t MOD = 65521;
    while (size > 0) {
        size_t n = size < 5552 ? size : 5552;  // largest run before b can overflow
        size -= n;
        while (n--) {
            a += *data++;
            b += a;
        }
        // One reduction a run gives the same remainders as one a byte, since neither sum has
        // wrapped, and leaves both small enough for 16 bits each.
        a %= MOD;
        b %= MOD;
    }
    return (b << 16) | a;
}

#ifndef __wasi__
std::vector<uint8_t> Encode(const uint8_t* rgba, int width, int height, int stride) {
    // libpng's simplified writer: 8-bit RGBA, compressed with its default filters and level.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer given, libpng only reports the bytes needed, which sizes the vector for the
    // real write below.
    if (!png_image_write_get_memory_size(image, size, 0, rgba, stride, nullptr)) {
        png_image_free(&image);
        return {};
    }
    std::vector<uint8_t> png(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgba, stride, nullptr)) {
        png_image_free(&image);
        return {};
    }
    // The write sets `size` to the bytes it produced, so any spare tail is cut off.
    png.resize(size);
    return png;
}
#else
// The browser build has no libpng; stb's writer (Debian's libstb-dev, header-only, as the text
// rasteriser is) compresses the same 8-bit RGBA with per-row filters and its own deflate.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

std::vector<uint8_t> Encode(const uint8_t* rgba, int width, int height, int stride) {
    std::vector<uint8_t> png;
    stbi_write_png_compression_level = 9;
    // It captures nothing, so it converts to the plain function pointer stb takes; the vector
    // arrives through `context`.
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<uint8_t>*>(context);
        const auto* bytes = static_cast<const uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(append, &png, width, height, 4, rgba, stride)) return {};
    return png;
}
#endif

bool Write(const std::string& path, const uint8_t* rgba, int width, int height, int stride) {
    std::vector<uint8_t> png = Encode(rgba, width, height, stride);
    // Nothing on disk has been touched yet, so an existing file at `path` survives a failed
    // encode.
    if (png.empty()) return false;
    std::string temp = path + ".part";
    {
        // The inner scope closes the stream, flushing it, before the rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (!ec) return true;
    // `ec` is reused here, so the outcome of the clean-up is ignored and the failed rename is
    // still reported.
    std::filesystem::remove(temp, ec);
    return false;
}

} // namespace Engine::Png
