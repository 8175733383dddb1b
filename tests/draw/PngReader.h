// Reads PNGs back for tests, through libpng where the build has it, so pixels written can be
// compared with pixels read.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/draw/PngWriter.h"

#ifdef SUSHI_WITH_LIBPNG
#include <png.h>
#endif

namespace Engine::test {

struct DecodedPng {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // The pixel at (x, y) from the lower-left corner.
    const uint8_t* AtScreen(int x, int y) const {
        return &rgba[(static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    }
};

inline uint32_t ReadU32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// The strict reader of the stored-deflate files the writer makes without libpng: checks the
// signature, every chunk's CRC and the zlib Adler-32.
inline std::optional<DecodedPng> DecodeStoredPng(const std::vector<uint8_t>& png, std::string& error) {
    static const uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < 8 || !std::equal(SIGNATURE, SIGNATURE + 8, png.begin())) {
        error = "bad signature";
        return std::nullopt;
    }
    DecodedPng out;
    std::vector<uint8_t> z;
    bool ended = false;
    for (size_t pos = 8; pos + 12 <= png.size() && !ended;) {
        uint32_t len = ReadU32(&png[pos]);
        if (pos + 12 + len > png.size()) {
            error = "truncated chunk";
            return std::nullopt;
        }
        std::string type(png.begin() + static_cast<ptrdiff_t>(pos + 4), png.begin() + static_cast<ptrdiff_t>(pos + 8));
        const uint8_t* data = &png[pos + 8];
        if (Png::Crc32(&png[pos + 4], len + 4) != ReadU32(data + len)) {
            error = "CRC mismatch in " + type;
            return std::nullopt;
        }
        if (type == "IHDR") {
            out.width = static_cast<int>(ReadU32(data));
            out.height = static_cast<int>(ReadU32(data + 4));
            if (data[8] != 8 || data[9] != 6) {
                error = "not 8-bit RGBA";
                return std::nullopt;
            }
        } else if (type == "IDAT") {
            z.insert(z.end(), data, data + len);
        } else if (type == "IEND") {
            ended = true;
        }
        pos += 12 + len;
    }
    if (!ended || z.size() < 6) {
        error = "no IEND or no data";
        return std::nullopt;
    }
    std::vector<uint8_t> raw;
    size_t p = 2;
    for (bool last = false; !last;) {
        if (p + 5 > z.size() || (z[p] & 0x06) != 0) {
            error = "not a stored block";
            return std::nullopt;
        }
        last = (z[p] & 1) != 0;
        uint16_t n = static_cast<uint16_t>(z[p + 1] | (z[p + 2] << 8));
        uint16_t nn = static_cast<uint16_t>(z[p + 3] | (z[p + 4] << 8));
        if (static_cast<uint16_t>(~n) != nn || p + 5 + n > z.size()) {
            error = "bad stored block length";
            return std::nullopt;
        }
        raw.insert(raw.end(), z.begin() + static_cast<ptrdiff_t>(p + 5), z.begin() + static_cast<ptrdiff_t>(p + 5 + n));
        p += 5 + n;
    }
    if (p + 4 > z.size() || Png::Adler32(raw.data(), raw.size()) != ReadU32(&z[p])) {
        error = "Adler-32 mismatch";
        return std::nullopt;
    }
    size_t row = static_cast<size_t>(out.width) * 4;
    if (raw.size() != (row + 1) * static_cast<size_t>(out.height)) {
        error = "wrong data size";
        return std::nullopt;
    }
    for (int y = 0; y < out.height; ++y) {
        const uint8_t* line = &raw[static_cast<size_t>(y) * (row + 1)];
        if (line[0] != 0) {
            error = "unexpected filter";
            return std::nullopt;
        }
        out.rgba.insert(out.rgba.end(), line + 1, line + 1 + row);
    }
    return out;
}

// Decodes any PNG through libpng into 8-bit RGBA, top row first; libpng checks the signature,
// every critical chunk's CRC and the zlib stream. The error is libpng's message.
inline std::optional<DecodedPng> DecodePng(const std::vector<uint8_t>& png, std::string& error) {
#ifndef SUSHI_WITH_LIBPNG
    return DecodeStoredPng(png, error);
#else
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
        error = image.message;
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    DecodedPng out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        error = image.message;
        png_image_free(&image);
        return std::nullopt;
    }
    return out;
#endif
}

inline std::optional<DecodedPng> ReadPng(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return DecodePng(bytes, error);
}

} // namespace Engine::test
