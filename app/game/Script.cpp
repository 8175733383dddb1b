// Parsing of playtest scripts; every error names its line.
#include "app/game/Script.h"

#include <cmath>
#include <limits>
#include <sstream>

#include "platform/ads_sdk/AdsTypes.h"
#include "platform/storage/EchoText.h"

namespace {

// The whole word has to be the number: strtod stops at the first character it can't use, so "1.5s"
// leaves `end` short of the word's end and is refused. Words such as "nan" and "inf", and
// overflowing ones such as 1e999, do parse but fail the isfinite test.
std::optional<double> Number(const std::string& s) {
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

// A number that a float can hold: board points and pixels are floats.
std::optional<double> FloatNumber(const std::string& s) {
    // The range is checked while the value is still a double, because ParseScript narrows it with
    // a plain cast. 1e39, for example, is a finite double but lies past the largest float, about
    // 3.4e38.
    auto d = Number(s);
    if (d && std::fabs(*d) > std::numeric_limits<float>::max()) return std::nullopt;
    return d;
}

// The longest `wait` and `drag`: an hour of game time, far past any playtest (which --max-seconds
// stops sooner), and short enough that the frame count of a drag stays small.
constexpr double MAX_SCRIPT_SECONDS = 3600;

// A number of seconds within [0, MAX_SCRIPT_SECONDS].
std::optional<double> Seconds(const std::string& s) {
    auto d = Number(s);
    // Both ends are allowed: 0 and 3600 pass, -1 and 3600.5 don't.
    if (!d || *d < 0 || *d > MAX_SCRIPT_SECONDS) return std::nullopt;
    return d;
}

// The cast to int makes the text read "from 0 to 3600"; to_string on the double would add six
// decimals.
const std::string SECONDS_RANGE = "from 0 to " + std::to_string(static_cast<int>(MAX_SCRIPT_SECONDS));

std::optional<GameState> ParseState(const std::string& s) {
    // Counting up from 0 relies on the states having consecutive values with LEVEL_FAILED the
    // last. A state added after it would not be found here. The match is exact, case included.
    for (int i = 0; i <= static_cast<int>(GameState::LEVEL_FAILED); ++i) {
        auto st = static_cast<GameState>(i);
        if (GameStateName(st) == s) return st;
    }
    return std::nullopt;
}

} // namespace

// Reads the script line by line, and each line yields one command, nothing or the error that ends
// parsing. Callers tell success by an empty `error`; a script of blank lines and comments succeeds
// with no commands.
ParsedScript ParseScript(const std::string& text) {
    ParsedScript out;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        // Counted before blank and comment lines are skipped, so the numbers in messages agree
        // with the script as written.
        ++lineNo;
        // The cut is at the first '#' wherever it stands, even inside a word: "shot a#b.png"
        // becomes "shot a".
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        // Words are split at whitespace and there is no quoting, so a button name or file with a
        // space in it arrives as two words and fails the count check. The carriage return of a
        // Windows line end counts as whitespace and drops out.
        std::istringstream words(raw);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        // The commands already parsed are thrown away, so a script with an error on its last line
        // runs none of its earlier ones.
        auto fail = [&](const std::string& what) {
            out.error = "line " + std::to_string(lineNo) + ": " + what;
            out.commands.clear();
            return out;
        };
        ScriptCommand c;
        c.line = lineNo;
        const std::string& verb = w[0];
        // `w` has at least the verb here, so the unsigned subtraction can't wrap. Each branch
        // checks `argc` before it reads the arguments by index.
        auto argc = w.size() - 1;
        if (verb == "wait") {
            if (argc != 1) return fail("wait takes one number of seconds");
            auto s = Seconds(w[1]);
            if (!s) return fail("wait needs a number of seconds " + SECONDS_RANGE + ", got " + Engine::Storage::Quoted(w[1], '\''));
            c.kind = ScriptCommand::Kind::Wait;
            c.seconds = *s;
        } else if (verb == "until") {
            if (argc != 1) return fail("until takes one state name");
            auto st = ParseState(w[1]);
            if (!st) return fail("unknown state " + Engine::Storage::Quoted(w[1], '\'') + " (LOADING, WAITING_INPUT, MOVING, LEVEL_COMPLETED, LEVEL_FAILED)");
            c.kind = ScriptCommand::Kind::Until;
            c.state = *st;
        } else if (verb == "swipe") {
            if (argc != 3) return fail("swipe takes X Z DIR");
            auto x = FloatNumber(w[1]);
            auto z = FloatNumber(w[2]);
            auto d = ParseSwipeDirection(w[3]);
            if (!x || !z) return fail("swipe needs numbers for X and Z");
            if (!d) return fail("unknown direction " + Engine::Storage::Quoted(w[3], '\'') + " (left, right, up, down)");
            c.kind = ScriptCommand::Kind::Swipe;
            c.x = static_cast<float>(*x);
            c.z = static_cast<float>(*z);
            c.direction = *d;
        } else if (verb == "drag") {
            if (argc != 5) return fail("drag takes X1 Y1 X2 Y2 S");
            std::optional<double> v[5];
            for (int i = 0; i < 5; ++i) {
                // The first four are pixels kept as floats, the fifth a duration kept as a double.
                // It is read with Number here and its range is tested below, so "drag 0 0 9 9 x"
                // is told it needs five numbers, while "drag 0 0 9 9 5000" is told the range.
                v[i] = i < 4 ? FloatNumber(w[static_cast<size_t>(i) + 1]) : Number(w[static_cast<size_t>(i) + 1]);
                if (!v[i]) return fail("drag needs five numbers, got " + Engine::Storage::Quoted(w[static_cast<size_t>(i) + 1], '\''));
            }
            if (!Seconds(w[5])) return fail("drag needs a duration in seconds " + SECONDS_RANGE + ", got " + Engine::Storage::Quoted(w[5], '\''));
            c.kind = ScriptCommand::Kind::Drag;
            c.x1 = static_cast<float>(*v[0]), c.y1 = static_cast<float>(*v[1]);
            c.x2 = static_cast<float>(*v[2]), c.y2 = static_cast<float>(*v[3]);
            c.seconds = *v[4];
        } else if (verb == "tap" || verb == "shot" || verb == "key") {
            if (argc != 1)
                return fail(verb + " takes one " + (verb == "tap" ? "button name" : verb == "key" ? "key name" : "file"));
            c.kind = verb == "tap" ? ScriptCommand::Kind::Tap
                     : verb == "key" ? ScriptCommand::Kind::Key
                                     : ScriptCommand::Kind::Shot;
            c.text = w[1];
        } else if (verb == "ad") {
            // Set before the form is known, which does no harm: each rejected form returns through
            // `fail` before the command is stored.
            c.kind = ScriptCommand::Kind::Ad;
            if (argc == 1 && (w[1] == "close" || w[1] == "click" || w[1] == "reward" || w[1] == "wait")) {
                c.text = w[1];
            } else if (argc >= 3 && w[1] == "next") {
                // At least three arguments are certain here, so w[2] and w[3] exist; "ad next
                // banner" has two and falls through to the usage message.
                c.text = "next";
                c.format = w[2];
                c.answer = w[3];
                if (!Engine::Ads::ParseFormat(c.format))
                    return fail("unknown ad format " + Engine::Storage::Quoted(c.format, '\'') +
                                " (banner, interstitial, rewarded, rewarded_interstitial, app_open)");
                if (c.answer != "fill" && c.answer != "nofill" && c.answer != "failshow")
                    return fail("unknown ad answer " + Engine::Storage::Quoted(c.answer, '\'') + " (fill, nofill [CODE], failshow)");
                // Without a fourth argument `code` keeps the default from ScriptCommand, 3.
                if (argc == 4) {
                    auto code = Number(w[4]);
                    // The floor test refuses 2.5, and the limit of a million keeps the cast to int
                    // below well within range. "fill 3" stops at the first test, as only nofill
                    // carries a code.
                    if (c.answer != "nofill" || !code || *code != std::floor(*code) || std::fabs(*code) > 1e6)
                        return fail("only 'nofill' takes an error code, a whole number");
                    c.code = static_cast<int>(*code);
                } else if (argc > 4) {
                    return fail("ad next takes FORMAT ANSWER [CODE]");
                }
            } else {
                return fail("ad takes close, click, reward, wait or next FORMAT ANSWER [CODE]");
            }
        } else if (verb == "network") {
            if (argc != 1 || (w[1] != "off" && w[1] != "on")) return fail("network takes off or on");
            c.kind = ScriptCommand::Kind::Network;
            c.on = w[1] == "on";
        } else if (verb == "pause" || verb == "resume" || verb == "quit") {
            if (argc != 0) return fail(verb + " takes no arguments");
            c.kind = verb == "pause" ? ScriptCommand::Kind::Pause
                     : verb == "resume" ? ScriptCommand::Kind::Resume
                                        : ScriptCommand::Kind::Quit;
        } else {
            return fail("unknown command " + Engine::Storage::Quoted(verb, '\''));
        }
        out.commands.push_back(c);
    }
    return out;
}
