// Parsing of the game's command line.
#include "app/game/Options.h"

#include "game/GameName.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

#include "board/level/DailyOrderLevel.h"
#include "composition/ExampleScenes.h"
#include "platform/storage/EchoText.h"

namespace {

// A finite number: "nan" and "inf" are not values any option can use.
bool ParseDouble(const std::string& s, double& out) {
    // strtod stops at the first character it can't use, so end must reach the end of the text:
    // "1.5" passes, "1.5s" leaves end on the 's' and fails. The empty check is needed because on
    // empty text end already equals the end of the string.
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out);
}

bool ParseInt(const std::string& s, int& out) {
    // from_chars skips no leading space and takes no plus sign. A number beyond int's range sets
    // ec, and in "12px" p stops at the 'p', so both are refused. On an error code out keeps its
    // old value.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

bool ParseSize(const std::string& s, int& w, int& h) {
    // Splits at the first 'x': "1080x2400" gives 1080 and 2400. With "1080x" the second part is
    // empty and ParseInt refuses it. Each side must lie from 1 to 16384. w and h may already be
    // written when this returns false, so the caller must drop them.
    auto x = s.find('x');
    if (x == std::string::npos) return false;
    return ParseInt(s.substr(0, x), w) && ParseInt(s.substr(x + 1), h) && w > 0 && h > 0 && w <= 16384 &&
           h <= 16384;
}

bool ParseRect(const std::string& s, Engine::Rect& r) {
    // The parts are collected as doubles and narrowed to float only after each has been checked
    // against float's range. A part that is no number, such as the empty one in "0,,1080,2200",
    // ends the parse at once.
    std::vector<double> v;
    std::stringstream ss(s);
    std::string part;
    while (std::getline(ss, part, ',')) {
        double d;
        // Past a float's range the conversion below would be undefined.
        if (!ParseDouble(part, d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
        v.push_back(d);
    }
    // The order is x, y, width, height. The corner may be at zero but not below it, and an area
    // without width or height is refused. Whether it fits the screen is checked in
    // ParseGameOptions, where the screen size is known.
    if (v.size() != 4 || v[2] <= 0 || v[3] <= 0 || v[0] < 0 || v[1] < 0) return false;
    r = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]), static_cast<float>(v[3])};
    return true;
}

} // namespace

// The defaults and time limits in this text are written by hand. They must be kept equal to
// GameOptions (120 seconds, 1080x2400) and to PlaytestDriver's UNTIL_TIMEOUT (30 s) and
// TAP_TIMEOUT (5 s). The example names come from ExampleOptionList, so they follow the list by
// themselves.
std::string GameUsage(const std::string& program) {
    return "Usage: " + program + " [options]\n" + std::string(GAME_NAME) +
           ", a sushi puzzle. Opens a window unless --headless or --screenshot is given.\n"
           "\n"
           "  --headless          run the whole game with no window, driven by a script\n"
           "  --script FILE       headless (required): the playtest script ('-' reads standard input)\n"
           "  --trace FILE        write a JSON-lines trace of what happens ('-' for standard output)\n"
           "  --max-seconds S     headless: stop after S seconds of game time (default 120)\n"
           "  --screenshot FILE   render the first playable frame to a PNG without a display\n"
           "  --data-dir DIR      folder for the save file and preferences (headless and\n"
           "                      --screenshot without it: a fresh temporary folder)\n"
           "  --content DIR       content folder (default: the shipped content)\n"
           "  --screen WxH        screen size in pixels (default 1080x2400)\n"
           "  --safe-area X,Y,W,H safe area in pixels from the lower-left corner\n"
           "  --scale F           window scale (default: fit the desktop)\n"
           "  --frames N          window: close after N frames (smoke tests, start-up timing)\n"
           "  --dev               development build: level menu and frame-rate display\n"
           "  --example NAME      start on a kit example screen (" + ExampleOptionList() + ")\n"
           "  --daily YYYY-MM-DD  start on the daily order of that date, taken as today too\n"
           "  --help              show this help\n"
           "\n"
           "Script lines (headless), one per line; '#' starts a comment:\n"
           "  wait S                 advance S seconds\n"
           "  until STATE            advance until the game state is STATE (30 s at most)\n"
           "  swipe X Z DIR          swipe the block at world (X, 0, Z): left, right, up or down\n"
           "  drag X1 Y1 X2 Y2 S     a raw pointer drag in pixels (lower-left origin) over S seconds\n"
           "  dragw X0 Z0 X1 Z1 S    a raw pointer drag between world points over S seconds\n"
           "  tap NAME               press a button once it is shown and uncovered (5 s at most)\n"
           "  key NAME               press a key (Tab, Left, Right, Up, Down, PageUp, PageDown, Home, End, Return, H, U, R, ...)\n"
           "  shot FILE              draw the current frame to a PNG\n"
           "  ad wait                advance until a full-screen ad shows (30 s at most)\n"
           "  ad close|click|reward  close, click or reward the showing ad (close: or come back\n"
           "                         from a banner's landing page)\n"
           "  ad click banner        click the banner shown: its landing page opens\n"
           "  ad next FORMAT ANSWER  the next load of FORMAT (banner, interstitial, rewarded,\n"
           "                         rewarded_interstitial, app_open): fill, nofill [CODE], failshow\n"
           "  network off|on         the device loses or regains its network\n"
           "  pause | resume         the app goes to the background (game time stops) and back\n"
           "  quit                   stop here\n"
           "Exit status: 0 the script ran to its end, 1 an 'until' timed out or the time ran out,\n"
           "2 a bad argument, script line or content file.\n";
}

// Reads the arguments from left to right and returns at the first bad one with no options and a
// message, so a caller never gets half-filled options. When an option is repeated, the last value
// wins. Which options go together is not checked here, apart from the safe area and the screen;
// RunHeadless, for one, asks for the script itself.
ParsedOptions ParseGameOptions(const std::vector<std::string>& args) {
    GameOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // read it as an option. It is taken whatever it looks like, which is how "-" gets through
        // for standard input or output. False means the option came last.
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a bad argument following --help is still reported as
            // an error.
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--dev") {
            o.dev = true;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir) || o.dataDir.empty()) return {std::nullopt, "--data-dir needs a folder"};
        } else if (a == "--content") {
            if (!value(o.contentDir) || o.contentDir.empty()) return {std::nullopt, "--content needs a folder"};
        } else if (a == "--script") {
            if (!value(o.script) || o.script.empty()) return {std::nullopt, "--script needs a file or '-'"};
        } else if (a == "--trace") {
            if (!value(o.trace) || o.trace.empty()) return {std::nullopt, "--trace needs a file or '-'"};
        } else if (a == "--screenshot") {
            if (!value(o.screenshot) || o.screenshot.empty()) return {std::nullopt, "--screenshot needs a file"};
        } else if (a == "--screen") {
            // If the value is missing, v is still empty and the short circuit skips the parse. The
            // half-written size does not matter, because the return discards o.
            if (!value(v) || !ParseSize(v, o.width, o.height))
                return {std::nullopt, "--screen needs WxH in pixels, e.g. 1080x2400 (got " + Engine::Storage::Quoted(v, '\'') + ")"};
        } else if (a == "--safe-area") {
            Engine::Rect r;
            if (!value(v) || !ParseRect(v, r))
                return {std::nullopt, "--safe-area needs X,Y,W,H in pixels (got " + Engine::Storage::Quoted(v, '\'') + ")"};
            o.safeArea = r;
        } else if (a == "--scale") {
            double d;
            // d has a value only once ParseDouble has run, so the range tests must come after it.
            // 8 itself is accepted.
            if (!value(v) || !ParseDouble(v, d) || d <= 0 || d > 8)
                return {std::nullopt, "--scale needs a number above 0 and at most 8 (got " + Engine::Storage::Quoted(v, '\'') + ")"};
            o.scale = static_cast<float>(d);
        } else if (a == "--frames") {
            int n = 0;
            // The field is a long long but the value is read as an int, so a count above int's
            // range is refused. Zero is refused too, as it stands for running until the window is
            // closed.
            if (!value(v) || !ParseInt(v, n) || n <= 0)
                return {std::nullopt, "--frames needs a positive number of frames (got " + Engine::Storage::Quoted(v, '\'') + ")"};
            o.frames = n;
        } else if (a == "--example") {
            // The name is looked up here so that a misspelt one stops at the command line with the
            // list of valid names, before anything starts.
            if (!value(o.example) || !FindExampleByOption(o.example))
                return {std::nullopt, "--example needs the name of an example screen: " + ExampleOptionList() +
                                          " (got " + Engine::Storage::Quoted(o.example, '\'') + ")"};
        } else if (a == "--daily") {
            // Only the text is kept. HeadlessConfig parses it again with the same function, so a
            // date accepted here is read the same way there.
            if (!value(o.daily) || !ParseCalendarDate(o.daily))
                return {std::nullopt, "--daily needs a date as YYYY-MM-DD, e.g. 2026-12-25 (got " + Engine::Storage::Quoted(o.daily, '\'') + ")"};
        } else if (a == "--max-seconds") {
            // Parsed straight into the option, whose default of 120 stays when --max-seconds is
            // not given.
            if (!value(v) || !ParseDouble(v, o.maxSeconds) || o.maxSeconds <= 0)
                return {std::nullopt, "--max-seconds needs a positive number of seconds (got " + Engine::Storage::Quoted(v, '\'') + ")"};
        } else {
            return {std::nullopt, "unknown option " + Engine::Storage::Quoted(a, '\'') + " (try --help)"};
        }
    }
    // Done after the loop because --screen may come after --safe-area; checking earlier would
    // compare with the default size.
    if (o.safeArea) {
        const Engine::Rect& r = *o.safeArea;
        // The half pixel leaves room for fractional values and float rounding. On a 1080x2400
        // screen, 0,100,1080,2200 ends at 1080 and 2300 and fits, while 0,300,1080,2200 ends at
        // 2500, above 2400.5, and is refused.
        if (r.x + r.width > static_cast<float>(o.width) + 0.5f || r.y + r.height > static_cast<float>(o.height) + 0.5f)
            return {std::nullopt, "--safe-area must lie within the screen"};
    }
    // An empty error goes with filled options; each failure above returns the reverse.
    return {o, {}};
}
