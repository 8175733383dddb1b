// Fuzzes the game's command line (arguments separated by NUL bytes): accepted options hold
// usable values; a rejected command line says what is wrong.
#include <cmath>

#include "app/game/Options.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Quiet();
    std::string_view input = Fuzz::Text(data, size);
    std::vector<std::string> args;
    size_t start = 0;
    // An empty argument between two NULs is kept: "a", NUL, NUL, "b" gives "a", "" and "b". A NUL
    // at the very end adds nothing, since start then equals the size, and empty input gives no
    // arguments.
    while (start < input.size()) {
        size_t end = input.find('\0', start);
        if (end == std::string_view::npos) end = input.size();
        args.emplace_back(input.substr(start, end - start));
        start = end + 1;
    }
    ParsedOptions parsed = ParseGameOptions(args);
    if (!parsed.options) {
        FUZZ_CHECK(!parsed.error.empty(), "a rejected command line without a reason");
        return 0;
    }
    const GameOptions& o = *parsed.options;
    FUZZ_CHECK(o.width > 0 && o.height > 0, "an empty screen");
    // Infinity would pass the comparison with 0, so finiteness is tested on its own.
    FUZZ_CHECK(std::isfinite(o.maxSeconds) && o.maxSeconds > 0, "a time limit that is not a positive number");
    FUZZ_CHECK(o.frames >= 0, "a negative frame count");
    if (o.scale) FUZZ_CHECK(std::isfinite(*o.scale) && *o.scale > 0, "a scale that is not a positive number");
    // The position may be negative or zero as long as it is finite; the size must be above zero
    // too.
    if (o.safeArea) {
        const Engine::Rect& r = *o.safeArea;
        for (float v : {r.x, r.y, r.width, r.height}) FUZZ_CHECK(std::isfinite(v), "a safe area that is not finite");
        FUZZ_CHECK(r.width > 0 && r.height > 0, "an empty safe area");
    }
    return 0;
}
