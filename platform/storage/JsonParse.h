// Parsing JSON text from outside without ever throwing: syntax errors, numbers too large for a
// double and nesting deeper than any real file come back as one problem with its place.
//
// Header-only so that data loaders in any library can use it without linking the storage module.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/storage/EchoText.h"
namespace Engine::Storage {

// No file of the game nests deeper than a handful of levels; a deeper one is refused before it
// can exhaust the stack of a recursive reader.
inline constexpr int MAX_JSON_DEPTH = 64;

// What stopped a parse. `line` and `column` count from 1 and are 0 when unknown; `place` is the
// member path where it happened ("Particles[0].Amount"), empty at the top.
struct JsonParseProblem {
    size_t line = 0;
    size_t column = 0;
    std::string place;
    std::string reason;
};

namespace Detail {

// Feeds the library's document builder and keeps the member path and the depth on the way.
class CheckedJsonSax {
public:
    using Json = nlohmann::json;

    explicit CheckedJsonSax(Json& out) : _dom(out, false) {}

    bool null() { return Value() && _dom.null(); }
    bool boolean(bool v) { return Value() && _dom.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return Value() && _dom.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return Value() && _dom.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) { return Value() && _dom.number_float(v, s); }
    bool string(Json::string_t& v) { return Value() && _dom.string(v); }
    bool binary(Json::binary_t& v) { return Value() && _dom.binary(v); }
    bool start_object(std::size_t n) { return Value() && Open(false) && _dom.start_object(n); }
    bool key(Json::string_t& k) {
        _frames.back().key = k;
        return _dom.key(k);
    }
    bool end_object() {
        _frames.pop_back();
        return _dom.end_object();
    }
    bool start_array(std::size_t n) { return Value() && Open(true) && _dom.start_array(n); }
    bool end_array() {
        _frames.pop_back();
        return _dom.end_array();
    }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string&, const Exception& e) {
        _position = position;
        Value();  // the value that failed is the next element of an enclosing array
        // The library's text reads "[json.exception...] parse error at ...: <reason>".
        std::string reason = e.what();
        if (auto at = reason.find("] "); at != std::string::npos) reason = reason.substr(at + 2);
        if (auto at = reason.find(": "); reason.rfind("parse error", 0) == 0 && at != std::string::npos)
            reason = reason.substr(at + 2);
        // The reason ends with the text last read, which may hold a control character.
        _reason = Detail::EscapeControls(reason);
        return false;
    }

    size_t Position() const { return _position; }
    const std::string& Reason() const { return _reason; }
    // The member path of the value being read.
    std::string Place() const {
        std::string place;
        for (const Frame& f : _frames) {
            if (f.array) {
                if (f.index > 0) place += "[" + std::to_string(f.index - 1) + "]";
            } else if (!f.key.empty()) {
                place += (place.empty() ? "" : ".") + Printable(f.key);
            }
        }
        return place;
    }

private:
    struct Frame {
        bool array = false;
        size_t index = 0;  // elements seen so far in an array
        std::string key;   // the member being read in an object
    };

    // Counts a value as the next element of the enclosing array.
    bool Value() {
        if (!_frames.empty() && _frames.back().array) ++_frames.back().index;
        return true;
    }
    bool Open(bool array) {
        if (_frames.size() >= static_cast<size_t>(MAX_JSON_DEPTH)) {
            _reason = "nested deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels";
            return false;
        }
        _frames.push_back({array, 0, {}});
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<Json> _dom;
    std::vector<Frame> _frames;
    size_t _position = 0;
    std::string _reason;
};

} // namespace Detail

// Line and column (from 1) of the byte just before `position`, a count of bytes read.
inline void JsonLineAndColumn(std::string_view text, size_t position, size_t& line, size_t& column) {
    size_t end = std::min<size_t>(position == 0 ? 0 : position - 1, text.size());
    line = 1;
    column = 1;
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

// Parses `text` into `out`; on failure fills `problem` and leaves `out` unspecified.
inline bool ParseJsonChecked(std::string_view text, nlohmann::json& out, JsonParseProblem& problem) {
    Detail::CheckedJsonSax sax(out);
    bool parsed = false;
    try {
        parsed = nlohmann::json::sax_parse(text.begin(), text.end(), &sax);
    } catch (const std::exception& e) {
        // Nothing in the library should throw with exceptions off; treat it as a parse failure.
        problem = {0, 0, sax.Place(), e.what()};
        return false;
    }
    if (parsed) return true;
    problem = JsonParseProblem{};
    problem.place = sax.Place();
    problem.reason = sax.Reason().empty() ? "the text is not JSON" : sax.Reason();
    if (sax.Position() > 0) JsonLineAndColumn(text, sax.Position(), problem.line, problem.column);
    return false;
}

} // namespace Engine::Storage
