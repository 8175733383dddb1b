// Outside text (a member name, a value, an argument) echoed into an error line: control
// characters are escaped so that one error stays one line of the log and the trace.
//
// Header-only so that loaders in any library can use it without linking the storage module.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace Engine::Storage {

namespace Detail {

// The length of a character that breaks or rewrites a line at `i`, 0 for any other byte: the C0
// controls and DEL, and in UTF-8 the C1 controls (U+0080..U+009F, NEL among them) and the line
// and paragraph separators U+2028 and U+2029.
inline size_t ControlLength(std::string_view text, size_t i) {
    auto byte = [&](size_t at) { return at < text.size() ? static_cast<unsigned char>(text[at]) : 0u; };
    unsigned char c = byte(i);
    if (c < 0x20 || c == 0x7F) return 1;
    if (c == 0xC2 && byte(i + 1) >= 0x80 && byte(i + 1) <= 0x9F) return 2;
    if (c == 0xE2 && byte(i + 1) == 0x80 && (byte(i + 2) == 0xA8 || byte(i + 2) == 0xA9)) return 3;
    return 0;
}

inline bool HasControl(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i)
        if (ControlLength(text, i) != 0) return true;
    return false;
}

// `text` with each control character written as an escape: \n, \r, \t, else \u followed by four
// hexadecimal digits of its code point.
inline std::string EscapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size();) {
        size_t length = ControlLength(text, i);
        if (length == 0) {
            out += text[i++];
            continue;
        }
        unsigned code = static_cast<unsigned char>(text[i]);
        if (length == 2) code = static_cast<unsigned char>(text[i + 1]);
        if (length == 3) code = 0x2000u + (static_cast<unsigned char>(text[i + 2]) - 0x80u);
        switch (code) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", code);
            out += escape;
        }
        }
        i += length;
    }
    return out;
}

} // namespace Detail

// `text` between `quote` marks, its control characters escaped: "a\nb" for a name holding a line
// break. For texts that error lines already quote.
inline std::string Quoted(std::string_view text, char quote = '"') {
    return quote + Detail::EscapeControls(text) + quote;
}

// `text` as it is when it holds no control character, else Quoted: for names that error lines
// write without quotes (a member path such as Particles[0].Amount).
inline std::string Printable(std::string_view text) {
    return Detail::HasControl(text) ? Quoted(text) : std::string(text);
}

} // namespace Engine::Storage
