// Checked reading of the fields of a JSON object, with error lines that name the file and field.
//
// Header-only so that data loaders in any library can use it without linking the storage module.
//
// Contract: each read leaves the target untouched when the field is absent (so a record keeps its
// default) or wrong (and then adds one error line "<file>: <field>: <problem>"). Finish() adds an
// error for every field of the object that no read asked for, which catches misspelt names.
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/storage/JsonParse.h"
#include "platform/storage/Storage.h"

namespace Engine::Storage {

// "a string", "a number", "an integer", ... as used in error lines.
inline std::string JsonKindName(const nlohmann::json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::object: return "an object";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::string: return "a string";
    case nlohmann::json::value_t::boolean: return "a boolean";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "an integer";
    case nlohmann::json::value_t::number_float: return "a number";
    default: return "an unsupported value";
    }
}

// Edit distance, for suggesting the intended field name.
inline size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t above = row[j];
            size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + cost});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Parses `text`, the content of `file`. On failure `error` gets one line naming the file, the
// line and the column, and the member when known:
// "<file>: line 3, column 14: malformed JSON: <reason> (in Particles[0].Amount)".
inline bool ParseJsonText(std::string_view text, const std::string& file, nlohmann::json& out, std::string& error) {
    JsonParseProblem problem;
    if (ParseJsonChecked(text, out, problem)) return true;
    error = Printable(file);
    if (problem.line > 0) error += ": line " + std::to_string(problem.line) + ", column " + std::to_string(problem.column);
    error += ": malformed JSON: " + problem.reason;
    if (!problem.place.empty()) error += " (in " + problem.place + ")";
    return false;
}

class JsonFields {
public:
    // `object` must be a JSON object; `place` prefixes field names, e.g. "Merge[2]" gives
    // "Merge[2].Result".
    JsonFields(std::string file, const nlohmann::json& object, std::vector<std::string>& errors,
               std::string place = "")
        : _file(std::move(file)), _object(object), _errors(errors), _place(std::move(place)) {}

    const std::string& File() const { return _file; }

    // The full name of a field as written in error lines (quoted and escaped when it holds a
    // control character).
    std::string FieldName(std::string_view field) const {
        return Printable(_place.empty() ? std::string(field) : _place + "." + std::string(field));
    }

    void Error(std::string_view field, std::string_view problem) {
        _errors.push_back(Printable(_file) + ": " + FieldName(field) + ": " + std::string(problem));
    }

    // The field's value, marking the name as known; null when absent.
    const nlohmann::json* Take(std::string_view field) {
        _known.insert(std::string(field));
        auto it = _object.find(field);
        return it == _object.end() ? nullptr : &*it;
    }

    // Each returns true when the field was present, valid and stored.
    bool Float(std::string_view field, float& out) {
        double value = 0;
        if (!Number(field, value)) return false;
        return StoreFloat(field, value, out);
    }

    bool Double(std::string_view field, double& out) { return Number(field, out); }

    // A non-negative length of time in seconds.
    bool Duration(std::string_view field, float& out) {
        double value = 0;
        if (!Number(field, value)) return false;
        if (value < 0) {
            Error(field, "a duration must not be negative, got " + Format(value));
            return false;
        }
        return StoreFloat(field, value, out);
    }

    bool Int32(std::string_view field, int32_t& out) {
        const nlohmann::json* value = Take(field);
        if (value == nullptr) return false;
        return ToInt32(*value, field, out);
    }

    bool Int64(std::string_view field, int64_t& out) {
        const nlohmann::json* value = Take(field);
        if (value == nullptr) return false;
        if (!value->is_number_integer() ||
            (value->is_number_unsigned() &&
             value->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))) {
            Error(field, "expected an integer, got " + JsonKindName(*value));
            return false;
        }
        out = value->get<int64_t>();
        return true;
    }

    bool Bool(std::string_view field, bool& out) {
        const nlohmann::json* value = Take(field);
        if (value == nullptr) return false;
        if (!value->is_boolean()) {
            Error(field, "expected a boolean, got " + JsonKindName(*value));
            return false;
        }
        out = value->get<bool>();
        return true;
    }

    bool String(std::string_view field, std::string& out) {
        const nlohmann::json* value = Take(field);
        if (value == nullptr) return false;
        if (!value->is_string()) {
            Error(field, "expected a string, got " + JsonKindName(*value));
            return false;
        }
        out = value->get<std::string>();
        return true;
    }

    // A text shown on screen or used as a name: at most `most` bytes, or
    // "<field>: must be at most N bytes long, got M".
    bool StringUpTo(std::string_view field, size_t most, std::string& out) {
        std::string value;
        if (!String(field, value)) return false;
        if (value.size() > most) {
            Error(field, "must be at most " + std::to_string(most) + " bytes long, got " + std::to_string(value.size()));
            return false;
        }
        out = std::move(value);
        return true;
    }

    bool Int32List(std::string_view field, std::vector<int32_t>& out) {
        const nlohmann::json* value = Take(field);
        if (value == nullptr) return false;
        if (!value->is_array()) {
            Error(field, "expected an array, got " + JsonKindName(*value));
            return false;
        }
        std::vector<int32_t> list;
        for (size_t i = 0; i < value->size(); ++i) {
            int32_t item = 0;
            if (!ToInt32((*value)[i], std::string(field) + "[" + std::to_string(i) + "]", item)) return false;
            list.push_back(item);
        }
        out = std::move(list);
        return true;
    }

    // Range-held reads: a value outside [least, most] gives "<field>: must be from A to B, got X"
    // and leaves the target untouched. Each returns true when the value was stored.
    template <class V>
    bool InRange(std::string_view field, V value, V least, V most) {
        if (value >= least && value <= most) return true;
        Error(field, "must be from " + Shortest(least) + " to " + Shortest(most) + ", got " + Shortest(value));
        return false;
    }
    bool FloatIn(std::string_view field, float least, float most, float& out) {
        return ReadIn(&JsonFields::Float, field, least, most, out);
    }
    bool DurationIn(std::string_view field, float least, float most, float& out) {
        return ReadIn(&JsonFields::Duration, field, least, most, out);
    }
    bool Int32In(std::string_view field, int32_t least, int32_t most, int32_t& out) {
        return ReadIn(&JsonFields::Int32, field, least, most, out);
    }

    // The shortest text that reads back as the same number: 0.71f gives "0.71", not 0.709999...
    template <class V>
    static std::string Shortest(V value) {
        char text[40];
        auto end = std::to_chars(text, text + sizeof text, value).ptr;
        return std::string(text, end);
    }

    // An error for each field no read asked for, with the nearest known name as a hint.
    void Finish() {
        for (auto it = _object.begin(); it != _object.end(); ++it) {
            if (_known.count(it.key()) != 0) continue;
            std::string problem = "unknown field";
            std::string best;
            size_t bestDistance = 4;
            for (const std::string& known : _known) {
                size_t distance = EditDistance(it.key(), known);
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = known;
                }
            }
            if (!best.empty()) problem += " (did you mean " + best + "?)";
            Error(it.key(), problem);
        }
    }

    // A number as a designer would write it: whole numbers without a fraction.
    static std::string Format(double value) {
        if (std::trunc(value) == value && std::fabs(value) < 1e15) {
            return std::to_string(static_cast<long long>(value));
        }
        nlohmann::json number = value;
        return number.dump();
    }

private:
    template <class V>
    bool ReadIn(bool (JsonFields::*read)(std::string_view, V&), std::string_view field, V least, V most, V& out) {
        V value{};
        if (!(this->*read)(field, value) || !InRange(field, value, least, most)) return false;
        out = value;
        return true;
    }

    bool StoreFloat(std::string_view field, double value, float& out) {
        if (std::fabs(value) > std::numeric_limits<float>::max()) {
            Error(field, "the number is out of range");
            return false;
        }
        out = static_cast<float>(value);
        return true;
    }

    bool Number(std::string_view field, double& out) {
        const nlohmann::json* value = Take(field);
        if (value == nullptr) return false;
        if (!value->is_number()) {
            Error(field, "expected a number, got " + JsonKindName(*value));
            return false;
        }
        out = value->get<double>();
        return true;
    }

    bool ToInt32(const nlohmann::json& value, std::string_view field, int32_t& out) {
        if (!value.is_number_integer()) {
            Error(field, "expected an integer, got " + JsonKindName(value));
            return false;
        }
        bool inRange = value.is_number_unsigned()
                           ? value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                           : value.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                                 value.get<int64_t>() <= std::numeric_limits<int32_t>::max();
        if (!inRange) {
            Error(field, "the integer is out of range for 32 bits");
            return false;
        }
        out = static_cast<int32_t>(value.get<int64_t>());
        return true;
    }

    std::string _file;
    const nlohmann::json& _object;
    std::vector<std::string>& _errors;
    std::string _place;
    std::set<std::string, std::less<>> _known;
};

// Loads a record from a file whose top level is an object: `read(fields, errors, record)` takes
// the fields it knows into the record and may add errors of its own; an unknown field, a wrong
// value or a file that is not an object fails the load with every error, each naming its place.
template <class T, class Read>
Result<T> LoadFieldsFile(const std::filesystem::path& file, Read read) {
    auto data = ReadJsonObject(file);
    if (!data) return Result<T>::Fail(data.Error());
    T record;
    std::vector<std::string> errors;
    JsonFields fields(file.string(), data.Value(), errors);
    read(fields, errors, record);
    fields.Finish();
    if (!errors.empty()) return Result<T>::Fail(errors);
    return record;
}

} // namespace Engine::Storage
