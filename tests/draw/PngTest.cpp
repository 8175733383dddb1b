// The PNG encoder: checksums against known values, and a full decode of what it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/draw/PngWriter.h"
#include "tests/draw/PngReader.h"

#include <filesystem>

#include "app/game/PlaytestDriver.h"
#include "composition/GameBootstrap.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/draw/Offscreen.h"
#include "platform/engine/Engine.h"
#include "tests/support/TempFolder.h"

namespace Engine {
namespace {

TEST(Png, ChecksumsMatchKnownValues) {
    struct Case {
        const char* text;
        uint32_t crc, adler;
    };
    const Case cases[] = {
        {"", 0x00000000u, 0x00000001u},
        {"123456789", 0xCBF43926u, 0x091E01DEu},
        {"Wikipedia", 0xADAAC02Eu, 0x11E60398u},
    };
    for (const Case& c : cases) {
        auto* p = reinterpret_cast<const uint8_t*>(c.text);
        EXPECT_EQ(Png::Crc32(p, std::strlen(c.text)), c.crc) << c.text;
        EXPECT_EQ(Png::Adler32(p, std::strlen(c.text)), c.adler) << c.text;
    }
    // Adler-32 over more than its 5552-byte run, where the sums must be reduced in between.
    std::vector<uint8_t> ff(100000, 0xFF);
    uint32_t a = 1, b = 0;
    for (uint8_t v : ff) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    EXPECT_EQ(Png::Adler32(ff.data(), ff.size()), (b << 16) | a);
}

TEST(Png, RoundTripsThroughADecoder) {
    // Odd sizes and more than one stored block (rows of 301 * 4 + 1 bytes, 97 rows > 65535).
    for (auto [w, h] : {std::pair{1, 1}, std::pair{301, 97}, std::pair{7, 3}}) {
        std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 7 + i / 5);
        std::vector<uint8_t> png = Png::Encode(rgba.data(), w, h, w * 4);
        std::string error;
        auto decoded = test::DecodePng(png, error);
        ASSERT_TRUE(decoded.has_value()) << error;
        EXPECT_EQ(decoded->width, w);
        EXPECT_EQ(decoded->height, h);
        EXPECT_EQ(decoded->rgba, rgba);
    }
}

TEST(Png, DecoderRejectsACorruptedChunk) {
    uint8_t px[4] = {1, 2, 3, 4};
    std::vector<uint8_t> png = Png::Encode(px, 1, 1, 4);
    const std::string idat = "IDAT";
    auto at = std::search(png.begin(), png.end(), idat.begin(), idat.end());
    ASSERT_NE(at, png.end());
    const size_t length = test::ReadU32(&*(at - 4));
    at[4 + static_cast<ptrdiff_t>(length)] ^= 0x5A;  // the IDAT's CRC
    std::string error;
    EXPECT_FALSE(test::DecodePng(png, error).has_value());
    EXPECT_NE(error.find("CRC"), std::string::npos) << error;
}

} // namespace
} // namespace Engine

namespace {

// The game's first playable frame at a phone's 1080x2400, written as a screenshot: a
// compressed file well under a megabyte that reads back to exactly the pixels drawn.
TEST(Png, AScreenshotOfThePhoneScreenIsSmallAndReadsBackExactly) {
    Engine::Log::SetEcho(false);
    TempFolder data("data");
    std::string path = (data.Path() / "shot.png").string();
    Engine::Image32 drawn;
    {
        Engine::Runtime runtime;
        Engine::HeadlessBackend backend(runtime);
        backend.SetScreen(1080, 2400);
        PlaytestDriver driver(runtime, backend);
        ASSERT_TRUE(BootGame(runtime, {SUSHI_CONTENT_DIR, data.Path(), false, true}).Ok());
        driver.Until(GameState::WAITING_INPUT, "until WAITING_INPUT");
        driver.AdvanceSeconds(1.5);
        Engine::OffscreenRenderer offscreen;
        ASSERT_TRUE(offscreen.Screenshot(runtime, path));
        drawn = offscreen.Pixels();
        runtime.Shutdown();
    }
    EXPECT_LT(std::filesystem::file_size(path), 1u << 20);
    std::string error;
    auto read = Engine::test::ReadPng(path, error);
    ASSERT_TRUE(read.has_value()) << error;
    EXPECT_EQ(read->width, 1080);
    EXPECT_EQ(read->height, 2400);
    EXPECT_TRUE(read->rgba == drawn.rgba) << "every pixel as drawn";
}

} // namespace
