// JSON reading helpers shared by the template, merge table and level loaders.
#include "board/level/JsonFile.h"

#include "platform/storage/FileRead.h"
#include "platform/storage/JsonParse.h"

#include <cmath>
#include <sstream>

// Reads files and JSON values and reports failures in two ways. ReadTextFile and ParseJson return
// a LoadResult holding a finished error line, while the typed readers below them throw DataError
// with the place and the problem. Callers build that place step by step with Join and Index as
// they descend. File names and member names go through Printable or Quoted before they enter a
// message.
LoadResult<std::string> ReadTextFile(const std::filesystem::path& file) {
    std::string text, error;
    if (!Engine::Storage::ReadRegularFile(file, Engine::Storage::MAX_CONTENT_BYTES, text, error)) {
        std::string name = Engine::Storage::Printable(file.string());
        // Cuts the file name and two more characters off the front of the error, since the name is
        // written again below. The std::min keeps substr from throwing when the error is shorter
        // than that.
        std::string why = error.substr(std::min(error.size(), name.size() + 2));
        return LoadResult<std::string>::Fail(name + ": cannot read the file (" + why + ")");
    }
    return LoadResult<std::string>::Ok(std::move(text));
}

LoadResult<nlohmann::json> ParseJson(std::string_view text, std::string_view fileName) {
    nlohmann::json doc;
    Engine::Storage::JsonParseProblem problem;
    if (Engine::Storage::ParseJsonChecked(text, doc, problem)) return LoadResult<nlohmann::json>::Ok(std::move(doc));
    std::ostringstream out;
    out << Engine::Storage::Printable(fileName);
    // A line of 0 means the problem has no position, so none is printed.
    if (problem.line > 0) out << ": line " << problem.line << ", column " << problem.column;
    out << ": malformed JSON (" << problem.reason << ")";
    if (!problem.place.empty()) out << " in " << problem.place;
    return LoadResult<nlohmann::json>::Fail(out.str());
}

static std::string TypeName(const nlohmann::json& v) { return v.type_name(); }

// The returned reference points into `object`, which must stay alive and unchanged while it is
// used.
const nlohmann::json& Member(const nlohmann::json& object, std::string_view key, const std::string& place) {
    auto it = object.find(key);
    if (it == object.end()) throw DataError{place, "missing member " + Engine::Storage::Quoted(key)};
    return *it;
}

// Null means the key is absent; a member whose value is JSON null still gives a pointer.
const nlohmann::json* OptionalMember(const nlohmann::json& object, std::string_view key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

void ExpectObject(const nlohmann::json& v, const std::string& place) {
    if (!v.is_object()) throw DataError{place, "expected an object, found " + TypeName(v)};
}

void ExpectArray(const nlohmann::json& v, const std::string& place) {
    if (!v.is_array()) throw DataError{place, "expected a list, found " + TypeName(v)};
}

int ReadInt(const nlohmann::json& v, const std::string& place) {
    if (v.is_number_integer()) {
        auto i = v.get<int64_t>();
        if (i >= -1000000 && i <= 1000000) return static_cast<int>(i);
        throw DataError{place, "number out of range"};
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        // A whole number written as a float is accepted: 3.0 reads as 3 and 1e3 as 1000, while 2.5
        // falls through to the error. The range is tested before the cast because converting a
        // double that does not fit an int is undefined.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) <= 1000000) return static_cast<int>(d);
    }
    throw DataError{place, "expected a whole number, found " + (v.is_number() ? v.dump() : TypeName(v))};
}

float ReadFloat(const nlohmann::json& v, const std::string& place) {
    if (!v.is_number()) throw DataError{place, "expected a number, found " + TypeName(v)};
    double d = v.get<double>();
    // Checked on the double, before narrowing, so the cast to float can lose precision but not
    // overflow.
    if (!std::isfinite(d) || std::fabs(d) > 1e6) throw DataError{place, "number out of range"};
    return static_cast<float>(d);
}

std::string ReadString(const nlohmann::json& v, const std::string& place) {
    if (!v.is_string()) throw DataError{place, "expected a text, found " + TypeName(v)};
    return v.get<std::string>();
}

void ExpectOnlyMembers(const nlohmann::json& object, std::initializer_list<std::string_view> known, const std::string& place) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool ok = false;
        // Names must match exactly, including case. The first unknown one is reported, with the
        // place of the object that holds it.
        for (std::string_view k : known) ok = ok || it.key() == k;
        if (!ok) throw DataError{place, "unknown member " + Engine::Storage::Quoted(it.key())};
    }
}

std::string Join(const std::string& place, std::string_view member) {
    std::string name = Engine::Storage::Printable(member);
    // An empty place is the document's root, so a top-level name gets no leading dot.
    return place.empty() ? name : place + "." + name;
}

// Indices count from zero: Templates[3] is the fourth element.
std::string Index(const std::string& place, std::size_t i) { return place + "[" + std::to_string(i) + "]"; }
