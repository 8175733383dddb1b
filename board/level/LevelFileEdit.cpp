// A small scan of the top-level members of a JSON object, enough to find and replace two of them.
#include "board/level/LevelFileEdit.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

struct Member {
    std::string key;
    std::size_t keyStart;    // the opening quote of the key
    std::size_t valueEnd;    // one past the value's last character
};

// Skips a JSON string starting at `i` (its opening quote); returns one past the closing quote.
std::size_t SkipString(std::string_view t, std::size_t i) {
    for (++i; i < t.size(); ++i) {
        if (t[i] == '\\') ++i;
        else if (t[i] == '"') return i + 1;
    }
    return t.size();
}

// The top-level members in order, and the place of the object's closing brace. The text has
// been parsed as JSON already, so it is well formed.
std::vector<Member> TopMembers(std::string_view t, std::size_t& closing) {
    std::vector<Member> members;
    int depth = 0;
    closing = std::string_view::npos;
    std::optional<Member> open;
    for (std::size_t i = 0; i < t.size();) {
        char c = t[i];
        if (c == '"') {
            std::size_t end = SkipString(t, i);
            if (depth == 1 && !open) {
                open = Member{std::string(t.substr(i + 1, end - i - 2)), i, 0};
            }
            i = end;
            continue;
        }
        if (c == '{' || c == '[') ++depth;
        if (c == '}' || c == ']') {
            if (depth == 1 && c == '}') {
                if (open) {
                    std::size_t e = i;
                    while (e > open->keyStart && std::isspace(static_cast<unsigned char>(t[e - 1]))) --e;
                    open->valueEnd = e;
                    members.push_back(*open);
                }
                closing = i;
                return members;
            }
            --depth;
        }
        if (c == ',' && depth == 1 && open) {
            std::size_t e = i;
            while (e > open->keyStart && std::isspace(static_cast<unsigned char>(t[e - 1]))) --e;
            open->valueEnd = e;
            members.push_back(*open);
            open.reset();
        }
        ++i;
    }
    return members;
}

std::string Number(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

std::string LowerName(SwipeDirection d) {
    std::string name(SwipeDirectionName(d));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

} // namespace

LevelFileEdit WithSolution(std::string_view text, std::span<const SolverMove> moves) {
    if (!nlohmann::json::accept(text)) return {std::nullopt, "the file is not JSON"};
    if (nlohmann::json::parse(text).type() != nlohmann::json::value_t::object) return {std::nullopt, "the file holds no object"};
    std::size_t closing = 0;
    std::vector<Member> members = TopMembers(text, closing);
    if (closing == std::string_view::npos) return {std::nullopt, "the object has no end"};

    // The shipped files' layout: two-space members, one swipe per line.
    std::string solution = "[";
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const SolverMove& m = moves[i];
        solution += (i ? ",\n    [" : "\n    [") + Number(m.Block.x) + ", " + Number(m.Block.z) + ", \"" +
                    LowerName(m.Direction) + "\"]";
    }
    solution += moves.empty() ? "]" : "\n  ]";
    const std::string values[] = {solution, std::to_string(moves.size())};
    const char* keys[] = {"Solution", "Par"};

    std::string out(text);
    // Replace from the back, so earlier places stay valid; members the file lacks are added last.
    std::vector<std::string> missing;
    for (int k = 0; k < 2; ++k) {
        bool found = false;
        for (const Member& m : members) found = found || m.key == keys[k];
        if (!found) missing.push_back("\"" + std::string(keys[k]) + "\": " + values[k]);
    }
    if (!missing.empty()) {
        std::size_t end = closing;
        while (end > 0 && std::isspace(static_cast<unsigned char>(out[end - 1]))) --end;
        std::string add;
        for (const std::string& m : missing) add += (members.empty() && add.empty() ? "\n  " : ",\n  ") + m;
        out.insert(end, add);
    }
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        for (int k = 0; k < 2; ++k) {
            if (it->key != keys[k]) continue;
            std::string replacement = "\"" + std::string(keys[k]) + "\": " + values[k];
            out.replace(it->keyStart, it->valueEnd - it->keyStart, replacement);
        }
    }
    return {out, std::nullopt};
}

std::optional<std::string> ReplaceFileText(const std::string& file, const std::string& text) {
    namespace fs = std::filesystem;
    fs::path target(file);
    fs::path temp = target;
    temp += ".tmp";
    {
        std::ofstream o(temp, std::ios::binary | std::ios::trunc);
        o << text;
        o.flush();
        if (!o) {
            std::error_code ec;
            fs::remove(temp, ec);
            return file + ": could not write " + temp.string();
        }
    }
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        return file + ": could not replace the file: " + ec.message();
    }
    return std::nullopt;
}
